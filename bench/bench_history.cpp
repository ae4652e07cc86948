// Costs of undo and redo: the history's own step, and the whole command as
// the window runs it, with the image put back and autosaved.
#include "fakes.h"
#include "follower/headless.h"
#include "grid/history.h"
#include "session/session.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace disctrace;
using disctrace::testing::SilentDialogs;

namespace {

// A full history of alternating images: an undo and a redo each put 200
// cells back.
void BM_HistoryUndoRedoDrawn(benchmark::State& state)
{
    ImageHistory history;
    EdgeCells a, b;
    for (int i = 0; i < a.cellCount(); ++i)
        (i % 2 ? a : b).set(i);
    for (std::size_t k = 0; k < ImageHistory::maxSteps; ++k)
        history.record(k % 2 ? a : b, k % 2 ? b : a);
    CellGrid grid;
    for (auto _ : state) {
        drawEdgeCells(grid, history.undo()->image);
        drawEdgeCells(grid, history.redo()->image);
        benchmark::DoNotOptimize(grid);
    }
}
BENCHMARK(BM_HistoryUndoRedoDrawn);

// Undo then redo of a stroke through the session: two autosave writes.
void BM_SessionUndoRedo(benchmark::State& state)
{
    QTemporaryDir dir;
    SilentDialogs dialogs;
    StillClock clock;
    NoEvents pump;
    Session session(dir.path().toStdString(), dialogs, clock, pump);
    session.startUp();
    session.mousePress(Qt::LeftButton, CellGrid().gridLeft() + CellGrid().cellSize() / 2,
                       CellGrid().gridTop() + CellGrid().cellSize() / 2);
    session.mouseRelease();
    for (auto _ : state) {
        session.undo();
        session.redo();
    }
}
BENCHMARK(BM_SessionUndoRedo)->Unit(benchmark::kMicrosecond);

// Memory: a full history's steps, each the image before and after and room
// for a change of name.
void BM_HistoryFull(benchmark::State& state)
{
    for (auto _ : state) {
        ImageHistory history;
        EdgeCells image;
        for (std::size_t k = 0; k < ImageHistory::maxSteps; ++k)
            history.record(image, image);
        benchmark::DoNotOptimize(history);
    }
    state.counters["bytes_per_step"] = double(2 * sizeof(EdgeCells) + sizeof(std::optional<NameChange>));
}
BENCHMARK(BM_HistoryFull)->Unit(benchmark::kMicrosecond);

} // namespace
