#pragma once
// The slow-sync shim (slowsync.cpp) as a process it was preloaded into sees
// it: how many syncs it slowed, and its wait per sync.
#include <dlfcn.h>

namespace disctrace::testing {

struct SlowSync {
    long (*calls)() = nullptr;
    void (*setDelayMs)(int) = nullptr;

    bool loaded() const { return calls && setDelayMs; }

    static SlowSync find()
    {
        SlowSync s;
        s.calls = reinterpret_cast<long (*)()>(dlsym(RTLD_DEFAULT, "disctrace_slowsync_calls"));
        s.setDelayMs = reinterpret_cast<void (*)(int)>(dlsym(RTLD_DEFAULT, "disctrace_slowsync_set_delay_ms"));
        return s;
    }
};

} // namespace disctrace::testing
