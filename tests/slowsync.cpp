// A slow disk for the program under test: preloaded (LD_PRELOAD), this
// library makes every fsync and fdatasync wait before it syncs, as a slow
// disk or a network home folder does. DISCTRACE_SYNC_DELAY_MS sets the wait
// (20 ms when unset). A test or benchmark that finds these functions in its
// process can count the syncs and change the wait.
#include <dlfcn.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>

extern "C" {
long disctrace_slowsync_calls();
void disctrace_slowsync_set_delay_ms(int ms);
int fsync(int fd);
int fdatasync(int fd);
}

namespace {

std::atomic<long> calls{0};
std::atomic<int> delayMs{-1}; // -1 until read from the environment

int delay()
{
    int ms = delayMs.load();
    if (ms < 0) {
        const char* given = std::getenv("DISCTRACE_SYNC_DELAY_MS");
        ms = given ? std::atoi(given) : 20;
        delayMs.store(ms);
    }
    return ms;
}

void waitAsASlowDisk()
{
    ++calls;
    const int ms = delay();
    timespec left{ms / 1000, (ms % 1000) * 1000000L};
    while (ms > 0 && nanosleep(&left, &left) == -1 && errno == EINTR) {
    }
}

using SyncFunction = int (*)(int);

SyncFunction next(const char* name) { return reinterpret_cast<SyncFunction>(dlsym(RTLD_NEXT, name)); }

} // namespace

long disctrace_slowsync_calls() { return calls.load(); }

void disctrace_slowsync_set_delay_ms(int ms) { delayMs.store(ms < 0 ? 0 : ms); }

int fsync(int fd)
{
    static const SyncFunction real = next("fsync");
    waitAsASlowDisk();
    return real(fd);
}

int fdatasync(int fd)
{
    static const SyncFunction real = next("fdatasync");
    waitAsASlowDisk();
    return real(fd);
}
