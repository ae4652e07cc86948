#pragma once
// The model inside a session, for tests that set up states no command makes
// through the model's own operations.
#include "session/session.h"

namespace disctrace {

struct SessionModel {
    static Tracer& of(Session& session) { return session.tracer_; }
};

} // namespace disctrace
