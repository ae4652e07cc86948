#pragma once
// Time and events for a run with no window: the clock stands still and no
// event ever comes, so only a pause of 0 makes sense.
#include "follower/platform.h"

namespace disctrace {

class StillClock : public Clock {
public:
    double secondsSinceMidnight() override { return 0; }
    std::int64_t tickMs() override { return 0; }
};

class NoEvents : public EventPump {
public:
    void processEvents(std::int64_t) override {}
};

} // namespace disctrace
