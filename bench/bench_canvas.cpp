// The canvas at 20 x 20 and at 4096 x 4096: a repaint of the whole canvas,
// a scroll step zoomed in, a step of playback after a run and the first step
// back from its end, and a click and an undo with their autosaves (written on
// a thread, as the program writes them), and a large picture half ink
// opened from the folder's list, cleared and the Clear undone; on the
// offscreen platform, painted into an image of the canvas's size.
#include "bench_pictures.h"
#include "fakes.h"
#include "follower/runplayback.h"
#include "window/canvas.h"
#include "window/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

using namespace disctrace;
using namespace disctrace::testing;

namespace {

// A window over a folder of its own, an image of side x side with a blue
// path along the bottom row's first cells, traced once at pause 0.
struct Window {
    QTemporaryDir dir;
    SilentDialogs dialogs;
    FakeClock clock;
    FakePump pump{clock};
    std::unique_ptr<MainWindow> window;
    Canvas* canvas = nullptr;
    QImage target;

    explicit Window(int side)
    {
        window = std::make_unique<MainWindow>(dir.path(), dialogs, clock, pump);
        window->show();
        Session& session = window->session();
        session.setAutosaveWriter(std::make_unique<ThreadedAutosaveWriter>());
        session.newImage({side, side});
        for (int col = 0; col < 20; ++col) {
            const int cell = (side - 1) * side + col;
            session.mousePress(Qt::LeftButton, {}, Hit{side - 1, col, cell});
            session.mouseRelease();
        }
        session.waitForAutosave();
        canvas = window->findChild<Canvas*>(QStringLiteral("canvas"));
        target = QImage(canvas->size(), QImage::Format_RGB32);
    }
    void paint() { canvas->render(&target); }
};

void BM_Repaint(benchmark::State& state)
{
    Window w(int(state.range(0)));
    for (auto _ : state) {
        w.canvas->update();
        w.paint();
    }
}
BENCHMARK(BM_Repaint)->Arg(20)->Arg(4096)->Unit(benchmark::kMillisecond);

// Zoomed in to a pixel a cell or more, one step of the scroll bar.
void BM_ScrollStep(benchmark::State& state)
{
    Window w(int(state.range(0)));
    while (w.canvas->cellPixels() < 2)
        w.canvas->zoomIn();
    w.canvas->zoomIn();
    int step = 0;
    for (auto _ : state) {
        w.canvas->setPan(QPoint(w.canvas->pan().x(), (step++ % 64) * int(w.canvas->cellPixels())));
        w.paint();
    }
}
BENCHMARK(BM_ScrollStep)->Arg(20)->Arg(4096)->Unit(benchmark::kMillisecond);

// After a run at pause 0: a frame of the run shown, moved on by a step as
// Left and Right move it, back to the first frame and forward to the last.
void BM_PlaybackStep(benchmark::State& state)
{
    Window w(int(state.range(0)));
    (void)w.window->session().startNext();
    const RunRecord& record = w.window->session().tracer().record();
    const std::int64_t last = record.frameCount() - 1;
    RunPlayback playback(record);
    w.canvas->showFrame(record.stateAt(last));
    std::int64_t shown = last, step = -1;
    for (auto _ : state) {
        if (shown + step < 0 || shown + step > last)
            step = -step;
        std::optional<RunFrame> frame = w.canvas->takeFrame();
        playback.move(*frame, shown, shown + step);
        const CellArea changed = record.changedArea(std::max(shown, shown + step));
        shown += step;
        w.canvas->showFrame(std::move(frame), changed);
        w.paint();
    }
    state.counters["frames"] = double(last + 1);
}
BENCHMARK(BM_PlaybackStep)->Arg(20)->Arg(4096)->Unit(benchmark::kMillisecond);

// After a run at pause 0, the canvas showing the model: Step Back (Left),
// the first step of playback, and its repaint. Last Frame (End) between
// two, untimed, shows the model again.
void BM_FirstStepBack(benchmark::State& state)
{
    Window w(int(state.range(0)));
    (void)w.window->session().startNext();
    auto* back = w.window->findChild<QAction*>(QStringLiteral("stepBackAction"));
    auto* end = w.window->findChild<QAction*>(QStringLiteral("lastFrameAction"));
    for (auto _ : state) {
        back->trigger();
        w.paint();
        state.PauseTiming();
        if (!w.canvas->showsFrame())
            state.SkipWithError("Step Back showed no frame");
        end->trigger();
        w.paint();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstStepBack)->Arg(20)->Arg(4096)->Unit(benchmark::kMillisecond);

// What a click and an Undo cost, in two measures: how long they hold up
// the event loop (the change, its history step, the image taken for the
// autosave and the repaint, then the events that tell of a write done and
// start the next), and how long until their autosave is on disk. A click a
// time on a fresh cell of the top row, so that each changes the image;
// Undo and Redo in turns.
enum class Until { EventLoopFree, OnDisk };

void settle(Session& session, Until until)
{
    if (until == Until::OnDisk)
        session.waitForAutosave();
    else
        QCoreApplication::processEvents();
}

void BM_ClickAutosave(benchmark::State& state)
{
    const int side = int(state.range(0));
    const Until until = Until(state.range(1));
    Window w(side);
    Session& session = w.window->session();
    int col = 0;
    for (auto _ : state) {
        const int at = col++ % side;
        session.mousePress(Qt::LeftButton, {}, Hit{0, at, at});
        session.mouseRelease();
        w.paint();
        settle(session, until);
        if (at == side - 1) {
            state.PauseTiming();
            session.clearImage();
            session.waitForAutosave();
            state.ResumeTiming();
        }
    }
    session.waitForAutosave();
}
BENCHMARK(BM_ClickAutosave)
    ->ArgsProduct({{20, 4096}, {int(Until::EventLoopFree), int(Until::OnDisk)}})
    ->ArgNames({"side", "onDisk"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_UndoStep(benchmark::State& state)
{
    const Until until = Until(state.range(1));
    Window w(int(state.range(0)));
    Session& session = w.window->session();
    bool undo = true;
    for (auto _ : state) {
        undo ? session.undo() : session.redo();
        undo = !undo;
        w.paint();
        settle(session, until);
    }
    session.waitForAutosave();
}
BENCHMARK(BM_UndoStep)
    ->ArgsProduct({{20, 4096}, {int(Until::EventLoopFree), int(Until::OnDisk)}})
    ->ArgNames({"side", "onDisk"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The floors: what no click can hold the event loop for less than (the
// repaint after it), and what no autosave can be on disk sooner than (the
// picture encoded and written on the spot, as it was before).
void BM_RepaintFloor(benchmark::State& state)
{
    Window w(int(state.range(0)));
    for (auto _ : state)
        w.paint();
}
BENCHMARK(BM_RepaintFloor)->Arg(20)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AutosaveWriteFloor(benchmark::State& state)
{
    Window w(int(state.range(0)));
    const Tracer& tracer = w.window->session().tracer();
    const std::string& file = autosaveFileFor(tracer.grid().size());
    for (auto _ : state)
        if (!tracer.document().writeImage(file, tracer.grid()))
            state.SkipWithError("the autosave could not be written");
}
BENCHMARK(BM_AutosaveWriteFloor)->Arg(20)->Arg(4096)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor benchmarks' 4096 x 4096 picture of stripes, half of its pixels
// ink, as stripes.png in the window's folder; false if it could not be
// written.
bool writeDarkPicture(Window& w)
{
    QFile file(w.dir.filePath(QStringLiteral("stripes.png")));
    const QByteArray png = bench::figurePng(bench::Figure::Stripes, 4096);
    return file.open(QIODevice::WriteOnly) && file.write(png) == png.size() && file.flush();
}

// That picture opened from the folder's list, and its repaint: its 8
// million blue cells go into the grid and the canvas draws the picture
// whole.
void BM_OpenDarkPicture(benchmark::State& state)
{
    Window w(20);
    if (!writeDarkPicture(w)) {
        state.SkipWithError("the picture could not be written");
        return;
    }
    Session& session = w.window->session();
    for (auto _ : state) {
        if (!session.openListedFile("stripes.png")) {
            state.SkipWithError("the picture did not open");
            return;
        }
        w.paint();
        state.PauseTiming();
        session.waitForAutosave();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenDarkPicture)->Unit(benchmark::kMillisecond);

// Its Clear and the Undo of it, each with its repaint: 8 million cells
// change each time, every one told to the view.
void BM_ClearAndUndoDarkPicture(benchmark::State& state)
{
    Window w(20);
    Session& session = w.window->session();
    if (!writeDarkPicture(w) || !session.openListedFile("stripes.png")) {
        state.SkipWithError("the picture did not open");
        return;
    }
    session.waitForAutosave();
    for (auto _ : state) {
        session.clearImage();
        w.paint();
        session.undo();
        w.paint();
        state.PauseTiming();
        session.waitForAutosave();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ClearAndUndoDarkPicture)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    return 0;
}
