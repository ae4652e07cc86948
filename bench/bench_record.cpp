// What recording a run costs: the gapped square's run with the record on
// and off, and the long run of the step bound, which also reports the
// record's bytes.
#include "fakes.h"
#include "follower/headless.h"
#include "follower/tracer.h"
#include "grid/observer.h"
#include "worked_images.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

using namespace disctrace;
using namespace disctrace::testing;

namespace {

struct RecordBench {
    SilentDialogs dialogs;
    StillClock clock;
    NoEvents pump;
    Tracer tracer{std::string(), dialogs, clock, pump};

    explicit RecordBench(bool recording)
    {
        tracer.setUpRings();
        tracer.setPauseCaption("0");
        tracer.setRecording(recording);
    }
    // Cell by cell, as a reload paints them: copying a grid over the
    // tracer's would take its observer, and the record with it.
    void draw(const Cells& cells)
    {
        tracer.clearImage();
        for (auto [r, c] : cells)
            tracer.setCell(r * 20 + c, Blue);
    }
};

void runGappedSquare(benchmark::State& state, bool recording)
{
    RecordBench b(recording);
    const Cells cells = gappedSquare();
    for (auto _ : state) {
        b.draw(cells);
        b.tracer.requireStart();
        (void)b.tracer.placeAtStart();
        const RunResult r = b.tracer.run();
        benchmark::DoNotOptimize(r);
    }
    state.counters["frames"] = b.tracer.record().frameCount();
    state.counters["bytes"] = double(b.tracer.record().byteCount());
}

void BM_GappedSquareRecorded(benchmark::State& s) { runGappedSquare(s, true); }
void BM_GappedSquareNotRecorded(benchmark::State& s) { runGappedSquare(s, false); }
BENCHMARK(BM_GappedSquareNotRecorded);
BENCHMARK(BM_GappedSquareRecorded);

// The disc circling the empty image, painting its track, to the step bound.
RunResult circleToTheStepBound(Tracer& tracer)
{
    tracer.clearImage();
    tracer.placeDisc({10, 10}, Heading::facing(East));
    tracer.setStart(7, {9, 11});
    return tracer.run();
}

void stepBound(benchmark::State& state, bool recording)
{
    RecordBench b(recording);
    for (auto _ : state) {
        const RunResult r = circleToTheStepBound(b.tracer);
        benchmark::DoNotOptimize(r);
    }
    state.counters["frames"] = b.tracer.record().frameCount();
    state.counters["bytes"] = double(b.tracer.record().byteCount());
}

void BM_StepBoundRecorded(benchmark::State& s) { stepBound(s, true); }
void BM_StepBoundNotRecorded(benchmark::State& s) { stepBound(s, false); }
BENCHMARK(BM_StepBoundNotRecorded)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepBoundRecorded)->Unit(benchmark::kMicrosecond);

// Playback's cost: rebuilding every frame of the step bound's record, one
// after another, as the window steps through it.
void BM_StepBoundRebuildEachFrame(benchmark::State& state)
{
    RecordBench b(true);
    (void)circleToTheStepBound(b.tracer);
    const RunRecord& record = b.tracer.record();
    for (auto _ : state)
        for (std::int64_t k = 0; k < record.frameCount(); ++k) {
            const RunFrame frame = record.stateAt(k);
            benchmark::DoNotOptimize(frame);
        }
    state.SetItemsProcessed(state.iterations() * record.frameCount());
}
BENCHMARK(BM_StepBoundRebuildEachFrame)->Unit(benchmark::kMillisecond);

// Recording up to the cap on a large grid: steps of 1000 changed cells
// each until the 64 MB are full. The time a step stays flat to the end.
void BM_RecordToTheCapOnALargeGrid(benchmark::State& state)
{
    struct Noted : ImageObserver {
        CellGrid grid{GridSize{2048, 2048}};
        RunRecord record;
        void cellChanged(int index) override { record.noteCell(grid, index); }
    } noted;
    noted.grid.setObserver(&noted);
    Disc disc;
    disc.setUpRings();
    int steps = 0;
    for (auto _ : state) {
        noted.record.begin(noted.grid, disc);
        for (steps = 0; noted.record.isOpen(); ++steps) {
            for (int i = 0; i < 1000; ++i)
                noted.grid.setState((steps * 7919 + i * 13) % noted.grid.cellCount(), steps % 2 ? Blue : Green);
            noted.record.endStep(disc);
        }
    }
    state.counters["steps"] = steps;
    state.counters["us_per_step"] = benchmark::Counter(double(steps) * double(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["bytes"] = double(noted.record.byteCount());
}
BENCHMARK(BM_RecordToTheCapOnALargeGrid)->Unit(benchmark::kMillisecond);

} // namespace
