#pragma once
#include "follower/tracer.h"

#include <benchmark/benchmark.h>

namespace disctrace::testing {

// Times a run from the image each iteration, the reload before it (linear
// in the cells, as reading the picture is) out of the time; the last run's
// result.
inline RunResult timedRuns(benchmark::State& state, Tracer& tracer, const ImageRead& image)
{
    RunResult r;
    for (auto _ : state) {
        state.PauseTiming();
        tracer.requireStart();
        (void)tracer.reloadFrom(image);
        state.ResumeTiming();
        r = tracer.run();
        benchmark::DoNotOptimize(r);
    }
    return r;
}

} // namespace disctrace::testing
