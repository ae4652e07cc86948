// Costs of the disc's shape: building the shapes of every radius, and one
// step's walks of the arcs at a few radii, which should grow with the arcs
// and not with the image.
#include "disc/contact.h"
#include "disc/disc.h"
#include "disc/discshape.h"
#include "grid/cellgrid.h"

#include <benchmark/benchmark.h>

using namespace disctrace;

namespace {

void BM_BuildEveryShape(benchmark::State& state)
{
    for (auto _ : state)
        for (int r = DiscShape::minRadius; r <= DiscShape::maxRadius; ++r) {
            DiscShape shape(r);
            benchmark::DoNotOptimize(shape);
        }
}
BENCHMARK(BM_BuildEveryShape)->Unit(benchmark::kMicrosecond);

// The tests and painters of one step as a run calls them, on a disc inside
// an image striped with blue, turning a quarter each step so that every
// heading's arcs are walked.
void BM_StepWalk(benchmark::State& state)
{
    const int radius = int(state.range(0));
    const int side = 4 * radius + 16;
    CellGrid grid(GridSize{side, side});
    for (int i = 0; i < grid.cellCount(); i += 7)
        grid.setState(i, Blue);
    const CellGrid striped = grid;
    Disc disc(radius);
    disc.setUpRings();
    disc.setHeading(Heading::facing(North));
    disc.moveTo({std::int16_t(side / 2), std::int16_t(side / 2)});
    ContactSensor sensor(disc, grid);
    long long steps = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(sensor.frontTouches());
        benchmark::DoNotOptimize(sensor.leftIsClear());
        benchmark::DoNotOptimize(sensor.backTouches());
        sensor.paintFrontGreen();
        sensor.paintLeftGreen();
        sensor.paintSideGreen();
        sensor.whitenUnderFront();
        sensor.whitenUnderLeft();
        benchmark::DoNotOptimize(sensor.bodyOverlapsImage());
        disc.turnRight();
        // The painting wears the stripes away; they come back now and then.
        if (++steps % 1024 == 0) {
            state.PauseTiming();
            grid = striped;
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(steps);
}
BENCHMARK(BM_StepWalk)->Arg(4)->Arg(8)->Arg(32);

} // namespace
