// A run over a large image: 2048 x 2048 cells with a path of a few thousand
// steps. Its cost must follow the steps, not the cells: the run alone, with
// and without the record the window keeps, and a frame of that record
// rebuilt.
#include "fakes.h"
#include "follower/headless.h"
#include "follower/tracer.h"
#include "large_image.h"
#include "timed_runs.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace disctrace;
using namespace disctrace::testing;

namespace {

struct LargeBench {
    SilentDialogs dialogs;
    StillClock clock;
    NoEvents pump;
    Tracer tracer{std::string(), dialogs, clock, pump};
    const ImageRead image = largeImage();

    explicit LargeBench(bool recording)
    {
        tracer.setUpRings();
        tracer.setPauseCaption("0");
        tracer.setRecording(recording);
    }
};

void runAlone(benchmark::State& state, bool recording)
{
    LargeBench b(recording);
    const RunResult r = timedRuns(state, b.tracer, b.image);
    state.counters["steps"] = r.steps;
    state.counters["frames"] = b.tracer.record().frameCount();
    state.counters["bytes"] = double(b.tracer.record().byteCount());
}

void BM_LargeRunNotRecorded(benchmark::State& s) { runAlone(s, false); }
void BM_LargeRunRecorded(benchmark::State& s) { runAlone(s, true); }
BENCHMARK(BM_LargeRunNotRecorded)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeRunRecorded)->Unit(benchmark::kMillisecond);

// The reload alone, for scale: every cell white, then the path blue.
void BM_LargeReload(benchmark::State& state)
{
    LargeBench b(false);
    for (auto _ : state) {
        b.tracer.requireStart();
        benchmark::DoNotOptimize(b.tracer.reloadFrom(b.image));
    }
}
BENCHMARK(BM_LargeReload)->Unit(benchmark::kMillisecond);

// Playback of the large run: a frame in the middle of the record rebuilt.
void BM_LargeRebuildAFrame(benchmark::State& state)
{
    LargeBench b(true);
    b.tracer.requireStart();
    (void)b.tracer.reloadFrom(b.image);
    (void)b.tracer.run();
    const RunRecord& record = b.tracer.record();
    for (auto _ : state) {
        const RunFrame frame = record.stateAt(record.frameCount() / 2);
        benchmark::DoNotOptimize(frame);
    }
}
BENCHMARK(BM_LargeRebuildAFrame)->Unit(benchmark::kMillisecond);

} // namespace
