// A 20-cell stroke through the session: as a fast hand draws it (the press
// and one move across the row) and cell by cell (a move per cell), with its
// autosave. The argument is the wait of each sync in milliseconds; a wait
// needs the slow-sync shim preloaded, which the benchmarks then set:
//
//   LD_PRELOAD=build/tests/libslowsync.so build/bench/disctrace_bench --benchmark_filter=Stroke
//
// Without the shim only the benchmarks of argument 0 run. Counters per
// stroke: paint_ms, from the press until the last cell is painted; release_ms,
// the release with the autosave it writes; syncs, as the shim counted them.
#include "fakes.h"
#include "picture/pointer.h"
#include "slowsync.h"
#include "session/session.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>

using namespace disctrace;
using disctrace::testing::SilentDialogs;

namespace {

// The program's clock: the autosaves of a stroke are put off by real time.
class SteadyClock : public Clock {
public:
    double secondsSinceMidnight() override { return 0; }
    std::int64_t tickMs() override
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
};

class NoEvents : public EventPump {
public:
    void processEvents(std::int64_t) override {}
};

const CanvasLayout layout = canvasLayout(CellGrid().size(), Disc().marginCells());
double cellX(int col) { return layout.gridLeft + layout.cellSize * col + layout.cellSize / 2; }
const double rowY = layout.gridTop + layout.cellSize * 5 + layout.cellSize / 2;

void stroke(benchmark::State& state, int movesPerStroke)
{
    const testing::SlowSync shim = testing::SlowSync::find();
    const int delayMs = int(state.range(0));
    if (delayMs > 0 && !shim.loaded()) {
        state.SkipWithError("a sync wait needs the slow-sync shim preloaded");
        return;
    }
    if (shim.loaded())
        shim.setDelayMs(delayMs);

    QTemporaryDir dir;
    SilentDialogs dialogs;
    SteadyClock clock;
    NoEvents pump;
    Session session(dir.path().toStdString(), dialogs, clock, pump);
    PointerInput mouse(session);
    session.startUp();

    using Clock = std::chrono::steady_clock;
    double paintMs = 0, releaseMs = 0;
    const long syncsBefore = shim.loaded() ? shim.calls() : 0;
    Qt::MouseButton button = Qt::LeftButton;
    for (auto _ : state) {
        // Blue and white in turn, so that every stroke changes all 20 cells.
        const Clock::time_point start = Clock::now();
        mouse.mousePress(button, cellX(0), rowY);
        for (int k = 1; k <= movesPerStroke; ++k)
            mouse.mouseMove(cellX(19 * k / movesPerStroke), rowY);
        const Clock::time_point painted = Clock::now();
        mouse.mouseRelease();
        const Clock::time_point released = Clock::now();
        paintMs += std::chrono::duration<double, std::milli>(painted - start).count();
        releaseMs += std::chrono::duration<double, std::milli>(released - painted).count();
        button = button == Qt::LeftButton ? Qt::RightButton : Qt::LeftButton;
    }
    const double n = double(state.iterations());
    state.counters["paint_ms"] = paintMs / n;
    state.counters["release_ms"] = releaseMs / n;
    if (shim.loaded()) {
        state.counters["syncs"] = double(shim.calls() - syncsBefore) / n;
        shim.setDelayMs(0);
    }
}

void BM_StrokeFast(benchmark::State& state) { stroke(state, 1); }
BENCHMARK(BM_StrokeFast)->Arg(0)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StrokeCellByCell(benchmark::State& state) { stroke(state, 19); }
BENCHMARK(BM_StrokeCellByCell)->Arg(0)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
