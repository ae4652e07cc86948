// The cost of "trace --gif" over examples/spiral.txt: the run with a frame
// drawn after each step, encoded as it comes, and the bytes it makes; and
// over a long run on a large comb, written as it comes.
#include "fakes.h"
#include "follower/headless.h"
#include "program/trace.h"
#include "follower/tracer.h"
#include "grid/imagefolder.h"
#include "picture/gif.h"
#include "picture/picture.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace disctrace;
using disctrace::testing::SilentDialogs;

namespace {

void BM_GifOfTheSpiralsRun(benchmark::State& state)
{
    const ImageRead image = ImageFolder::readImage(DISCTRACE_EXAMPLES "/spiral.txt");
    if (!image.opened) {
        state.SkipWithError("no spiral.txt");
        return;
    }
    SilentDialogs dialogs;
    StillClock clock;
    NoEvents pump;
    std::size_t bytes = 0;
    int frames = 0;
    for (auto _ : state) {
        Tracer tracer(std::string(), dialogs, clock, pump);
        tracer.setUpRings();
        tracer.setPauseCaption("0");
        GifEncoder encoder(100);
        tracer.reloadFrom(image);
        encoder.addFrame(renderPicture(tracer.grid(), tracer.disc()));
        tracer.setStepHook([&] { encoder.addFrame(renderPicture(tracer.grid(), tracer.disc())); });
        tracer.run();
        frames = encoder.frameCount();
        QString problem;
        bytes = std::size_t(encoder.finish(&problem).size());
        if (!problem.isEmpty())
            state.SkipWithError(problem.toStdString().c_str());
    }
    state.counters["frames"] = frames;
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_GifOfTheSpiralsRun)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// A comb as wide as a picture may be: a bar along the top border and a tooth
// hanging from it every 16 columns, 1600 rows long. The disc follows each
// tooth down and up, so its run is long: over 800,000 steps.
ImageRead comb()
{
    const GridSize size{4096, 1610};
    ImageRead read;
    read.opened = true;
    read.size = size;
    read.cells = EdgeCells(read.size);
    for (int row = 0; row < size.height; ++row)
        for (int col = 0; col < size.width; ++col)
            if (row == 0 || (row <= 1600 && col % 16 == 8))
                read.cells.set(row * size.width + col);
    read.lines = int(read.cells.count());
    return read;
}

long long peakResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// "trace --gif" of the comb's run cut after range(0) steps, written as it
// comes to a file: the time per step and the peak memory stay flat however
// long the run (each size best run in a process of its own for the peak).
void BM_GifOfALongRunOnALargeComb(benchmark::State& state)
{
    const ImageRead image = comb();
    const int steps = int(state.range(0));
    QTemporaryDir dir;
    const std::string out = dir.filePath(QStringLiteral("comb.gif")).toStdString();
    SilentDialogs dialogs;
    StillClock clock;
    NoEvents pump;
    int made = 0;
    for (auto _ : state) {
        Tracer tracer(std::string(), dialogs, clock, pump);
        tracer.setUpRings();
        tracer.setPauseCaption("0");
        tracer.setRecording(false);
        const std::unique_ptr<AnimationWriter> gif = makeTraceGif(100);
        gif->open(out);
        tracer.reloadFrom(image);
        gif->addFrame(tracer);
        tracer.setObservers(gif.get(), nullptr);
        made = 0;
        tracer.setStepHook([&] {
            gif->addFrame(tracer);
            if (++made == steps)
                tracer.stopRuns();
        });
        tracer.run();
        tracer.setObservers(nullptr, nullptr);
        if (const std::string problem = gif->write(out); !problem.empty())
            state.SkipWithError(problem.c_str());
        if (made < steps)
            state.SkipWithError(("the run ended after " + std::to_string(made) + " steps").c_str());
    }
    state.counters["steps"] = made;
    state.counters["us_per_step"] =
        benchmark::Counter(double(made) * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["bytes"] = double(QFileInfo(QString::fromStdString(out)).size());
    state.counters["peak_MB"] = double(peakResidentKb()) / 1024.0;
}
BENCHMARK(BM_GifOfALongRunOnALargeComb)->Arg(100000)->Arg(400000)->Arg(800000)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
