// The canvas at 20 x 20 and at 4096 x 4096: a repaint of the whole canvas,
// a scroll step zoomed in, and a step of playback after a run; on the
// offscreen platform, painted into an image of the canvas's size.
#include "fakes.h"
#include "follower/runrecord.h"
#include "window/canvas.h"
#include "window/mainwindow.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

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
        session.newImage({side, side});
        for (int col = 0; col < 20; ++col) {
            const int cell = (side - 1) * side + col;
            session.mousePress(Qt::LeftButton, {}, Hit{side - 1, col, cell});
            session.mouseRelease();
        }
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

// After a run at pause 0: a frame of the run shown, as Left shows it.
void BM_PlaybackStep(benchmark::State& state)
{
    Window w(int(state.range(0)));
    (void)w.window->session().startNext();
    const RunRecord& record = w.window->session().tracer().record();
    const int frames = record.frameCount();
    int k = 0;
    w.canvas->showFrame(record.stateAt(frames - 1));
    for (auto _ : state) {
        // Back one frame from the one shown, as Left goes.
        const int shown = frames - 1 - (k % (frames - 1));
        ++k;
        w.canvas->showFrame(record.stateAt(shown - 1), record.changedArea(shown));
        w.paint();
    }
    state.counters["frames"] = frames;
}
BENCHMARK(BM_PlaybackStep)->Arg(20)->Arg(4096)->Unit(benchmark::kMillisecond);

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
