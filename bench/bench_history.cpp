// Costs of undo and redo: the history's own step, at sizes up to the
// largest, and the whole command as the window runs it, with the image put
// back and autosaved; and what a full history holds.
#include "fakes.h"
#include "picture/pointer.h"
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
    PointerInput mouse(session);
    const CanvasLayout layout = canvasLayout(CellGrid().size(), Disc().marginCells());
    mouse.mousePress(Qt::LeftButton, layout.gridLeft + layout.cellSize / 2, layout.gridTop + layout.cellSize / 2);
    mouse.mouseRelease();
    for (auto _ : state) {
        session.undo();
        session.redo();
    }
}
BENCHMARK(BM_SessionUndoRedo)->Unit(benchmark::kMicrosecond);

// Memory: a full history of one-cell steps, by the history's own count.
void BM_HistoryFull(benchmark::State& state)
{
    std::size_t bytes = 0;
    for (auto _ : state) {
        ImageHistory history;
        EdgeCells image;
        for (std::size_t k = 0; k < ImageHistory::maxSteps; ++k) {
            EdgeCells next = image;
            next.set(int(k % 400), !next.test(int(k % 400)));
            history.record(image, next);
            image = next;
        }
        bytes = history.byteCount();
        benchmark::DoNotOptimize(history);
    }
    state.counters["bytes"] = double(bytes);
    state.counters["bytes_per_step"] = double(bytes) / double(ImageHistory::maxSteps);
}
BENCHMARK(BM_HistoryFull)->Unit(benchmark::kMicrosecond);

// A stroke of 100 cells on an image of side N, a quarter of it blue, as the
// session records it: the image before and after, both whole. Then its
// undo and redo, each an image to put back.
void BM_HistoryStrokeAtSize(benchmark::State& state)
{
    const GridSize size{int(state.range(0)), int(state.range(0))};
    EdgeCells before(size);
    for (int i = 0; i < size.cellCount(); i += 4)
        before.set(i);
    EdgeCells after = before;
    for (int i = 1; i < 101 && i < size.cellCount(); ++i)
        after.set(i * 13 % size.cellCount());
    ImageHistory history;
    for (auto _ : state) {
        history.record(before, after);
        benchmark::DoNotOptimize(history.undo());
        benchmark::DoNotOptimize(history.redo());
    }
    state.counters["bytes"] = double(history.byteCount());
}
BENCHMARK(BM_HistoryStrokeAtSize)->Arg(20)->Arg(128)->Arg(1024)->Arg(4096)->Unit(benchmark::kMicrosecond);

// Clear of the largest image, half of it blue: its step holds a bit per
// cell; the history fills to 64 MB and drops its oldest steps.
void BM_HistoryClearLargest(benchmark::State& state)
{
    const GridSize size{GridSize::maxSide, GridSize::maxSide};
    EdgeCells half(size);
    for (int i = 0; i < size.cellCount(); i += 2)
        half.set(i);
    const EdgeCells empty(size);
    ImageHistory history;
    std::size_t k = 0;
    for (auto _ : state) {
        history.record(k % 2 ? empty : half, k % 2 ? half : empty);
        ++k;
    }
    state.counters["bytes"] = double(history.byteCount());
    state.counters["steps"] = double(history.undoSteps());
}
BENCHMARK(BM_HistoryClearLargest)->Unit(benchmark::kMillisecond);

// New Image at the window's largest size and its undo and redo through the
// session: each puts a 128 x 128 image back and writes the autosave.
void BM_SessionNewImageUndoRedo(benchmark::State& state)
{
    QTemporaryDir dir;
    SilentDialogs dialogs;
    StillClock clock;
    NoEvents pump;
    Session session(dir.path().toStdString(), dialogs, clock, pump);
    session.startUp();
    session.newImage({Session::maxWindowSide, Session::maxWindowSide});
    for (auto _ : state) {
        session.undo();
        session.redo();
    }
}
BENCHMARK(BM_SessionNewImageUndoRedo)->Unit(benchmark::kMicrosecond);

} // namespace
