// A full run at radius 4, 8 and 32 over a 1024 x 1024 picture: the outline
// of a square standing on the bottom border, its top broken by gaps of 6, 14
// and 62 cells, the widest each radius closes. A step walks the arcs, so the
// cost must follow the steps times the radius, not the cells.
#include "fakes.h"
#include "follower/headless.h"
#include "follower/tracer.h"
#include "timed_runs.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace disctrace;
using namespace disctrace::testing;

namespace {

ImageRead gappedSquare()
{
    constexpr GridSize size{1024, 1024};
    constexpr int top = 256, left = 256, right = 767;
    const auto inGap = [](int col) {
        return (col >= 320 && col < 326) || (col >= 448 && col < 462) || (col >= 600 && col < 662);
    };
    ImageRead read;
    read.opened = true;
    read.size = size;
    read.cells = EdgeCells(read.size);
    for (int row = top; row < size.height; ++row)
        for (int col = left; col <= right; ++col) {
            const bool edge = (row == top && !inGap(col)) || col == left || col == right;
            if (edge)
                read.cells.set(row * size.width + col);
        }
    read.lines = int(read.cells.count());
    return read;
}

void BM_FullRunAtRadius(benchmark::State& state)
{
    SilentDialogs dialogs;
    StillClock clock;
    NoEvents pump;
    Tracer tracer{std::string(), dialogs, clock, pump};
    tracer.setUpRings();
    (void)tracer.setRadius(int(state.range(0)));
    tracer.setPauseCaption("0");
    tracer.setRecording(false);
    const ImageRead image = gappedSquare();
    const RunResult r = timedRuns(state, tracer, image);
    state.counters["steps"] = double(r.steps);
    state.SetItemsProcessed(state.iterations() * r.steps);
}
BENCHMARK(BM_FullRunAtRadius)->Arg(4)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

} // namespace
