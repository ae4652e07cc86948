// The contour of a run over a 4096 x 4096 outline: the run with and without
// a collector, and the SVG drawn of it, with its size. The outline is a
// circle of radius 1900 standing on the bottom row, one cell in every 16
// missing, so that the contour has green cells between DarkGreen ones and
// turns in every direction; the disc rolls all round it.
#include "fakes.h"
#include "follower/headless.h"
#include "follower/runcontour.h"
#include "follower/tracer.h"
#include "picture/contourwriters.h"
#include "timed_runs.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

using namespace disctrace;
using namespace disctrace::testing;

namespace {

ImageRead circleOutline()
{
    constexpr int side = 4096;
    constexpr double radius = 1900, centreRow = side - radius, centreCol = side / 2;
    ImageRead read;
    read.opened = true;
    read.size = GridSize{side, side};
    read.cells = EdgeCells(read.size);
    int k = 0;
    for (int row = 0; row < side; ++row)
        for (int col = 0; col < side; ++col) {
            const double d = std::hypot(row + 0.5 - centreRow, col + 0.5 - centreCol);
            if (d <= radius && d > radius - 1.5 && ++k % 16 != 0)
                read.cells.set(row * side + col);
        }
    read.lines = int(read.cells.count());
    return read;
}

struct OutlineBench {
    SilentDialogs dialogs;
    StillClock clock;
    NoEvents pump;
    Tracer tracer{std::string(), dialogs, clock, pump};
    ContourCollector collector;
    const ImageRead image = circleOutline();

    OutlineBench()
    {
        tracer.setUpRings();
        tracer.setPauseCaption("0");
        tracer.setRecording(false);
    }
    RunResult traced()
    {
        tracer.requireStart();
        (void)tracer.reloadFrom(image);
        return tracer.run();
    }
};

void runOutline(benchmark::State& state, bool collecting)
{
    OutlineBench b;
    if (collecting)
        b.tracer.setContourCollector(&b.collector);
    const RunResult r = timedRuns(state, b.tracer, b.image);
    state.counters["steps"] = double(r.steps);
    state.counters["contour"] = double(b.collector.contour().cells.size());
}

void BM_OutlineRun(benchmark::State& s) { runOutline(s, false); }
void BM_OutlineRunCollectingTheContour(benchmark::State& s) { runOutline(s, true); }
BENCHMARK(BM_OutlineRun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutlineRunCollectingTheContour)->Unit(benchmark::kMillisecond);

// The SVG of the run's end, its bytes counted: under 10 MB.
void BM_OutlineSvg(benchmark::State& state)
{
    OutlineBench b;
    b.tracer.setContourCollector(&b.collector);
    (void)b.traced();
    QByteArray svg;
    for (auto _ : state) {
        svg = contourSvg(b.tracer.grid(), b.tracer.disc(), b.collector.contour());
        benchmark::DoNotOptimize(svg);
    }
    state.counters["bytes"] = double(svg.size());
    state.counters["track"] = double(b.collector.contour().track.size());
}
BENCHMARK(BM_OutlineSvg)->Unit(benchmark::kMillisecond);

void BM_OutlineCsvAndJson(benchmark::State& state)
{
    OutlineBench b;
    b.tracer.setContourCollector(&b.collector);
    (void)b.traced();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string csv = contourCsv(b.collector.contour());
        const std::string json = contourJson(b.collector.contour());
        bytes = csv.size() + json.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_OutlineCsvAndJson)->Unit(benchmark::kMillisecond);

} // namespace
