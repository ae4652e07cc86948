// The whole "trace --summary" of a 2048 x 2048 PNG whose path runs a few
// thousand steps, reading and decoding the file included, beside the time Qt
// takes only to read that PNG, and the codec's decoding alone. And "trace
// --gif" of that image: a frame drawn whole (the first one), the frames of the
// run, each drawn where its step changed the picture, and the whole command.
#include "fakes.h"
#include "follower/headless.h"
#include "program/trace.h"
#include "follower/tracer.h"
#include "grid/imagefolder.h"
#include "grid/picturecodec.h"
#include "large_image.h"
#include "picture/gif.h"
#include "picture/picture.h"
#include "picture/qtpicturecodec.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <string>

using namespace disctrace;
using namespace disctrace::testing;

namespace {

using Codec = QtPictureCodec;

// The large image as a PNG in a temporary folder: black ink on white.
struct LargePng {
    QTemporaryDir dir;
    std::string path;

    LargePng()
    {
        QImage image(largeSize.width, largeSize.height, QImage::Format_RGB32);
        image.fill(Qt::white);
        for (int row = 0; row < largeSize.height; ++row)
            for (int col = 0; col < largeSize.width; ++col)
                if (onLargePath(row, col))
                    image.setPixel(col, row, qRgb(0, 0, 0));
        path = dir.filePath(QStringLiteral("large.png")).toStdString();
        image.save(QString::fromStdString(path), "PNG");
    }
};

const LargePng& largePng()
{
    static const LargePng png;
    return png;
}

void BM_QtReadsTheLargePng(benchmark::State& state)
{
    const QString path = QString::fromStdString(largePng().path);
    for (auto _ : state) {
        const QImage image(path);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_QtReadsTheLargePng)->Unit(benchmark::kMillisecond);

void BM_CodecDecodesTheLargePng(benchmark::State& state)
{
    const Codec codec{};
    const std::string bytes = ImageFolder::readFileBytes(largePng().path).bytes;
    for (auto _ : state) {
        const PictureRead read = codec.decode(bytes);
        benchmark::DoNotOptimize(read.cells.count());
    }
}
BENCHMARK(BM_CodecDecodesTheLargePng)->Unit(benchmark::kMillisecond);

void BM_TraceSummaryOfTheLargePng(benchmark::State& state)
{
    const Codec codec{};
    const std::vector<std::string> args{"--summary", largePng().path};
    std::string report;
    for (auto _ : state) {
        std::ostringstream out, err;
        if (traceCommand(args, out, err, writeTracePng, makeTraceGif, &codec) != 0) {
            state.SkipWithError(err.str().c_str());
            return;
        }
        report = out.str();
    }
    state.SetLabel(report.substr(0, report.find('\n')));
}
BENCHMARK(BM_TraceSummaryOfTheLargePng)->Unit(benchmark::kMillisecond);

void BM_TraceGifFrameOfTheLargeImage(benchmark::State& state)
{
    SilentDialogs dialogs;
    StillClock clock;
    NoEvents pump;
    Tracer tracer(std::string(), dialogs, clock, pump);
    tracer.setUpRings();
    tracer.reloadFrom(largeImage());
    const std::unique_ptr<AnimationWriter> gif = makeTraceGif(100);
    // No run is recorded: every frame is drawn whole.
    for (auto _ : state)
        gif->addFrame(tracer);
}
BENCHMARK(BM_TraceGifFrameOfTheLargeImage)->Unit(benchmark::kMillisecond);

// The run with a frame after each step, as "trace --gif" makes them; the
// time a frame takes is the run's with its frames less the run's alone.
void BM_TraceGifFramesOfTheLargeRun(benchmark::State& state)
{
    const ImageRead image = largeImage();
    SilentDialogs dialogs;
    StillClock clock;
    NoEvents pump;
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto tracer = std::make_unique<Tracer>(std::string(), dialogs, clock, pump);
        tracer->setUpRings();
        tracer->setPauseCaption("0");
        tracer->reloadFrom(image);
        std::unique_ptr<AnimationWriter> gif = makeTraceGif(100);
        gif->addFrame(*tracer); // drawn whole, measured above
        state.ResumeTiming();
        tracer->setStepHook([&] { gif->addFrame(*tracer); });
        frames = tracer->run().steps;
        state.PauseTiming();
        gif.reset();
        tracer.reset();
        state.ResumeTiming();
    }
    state.counters["frames"] = frames;
    state.counters["per frame"] = benchmark::Counter(frames, benchmark::Counter::kIsIterationInvariantRate
                                                                  | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TraceGifFramesOfTheLargeRun)->Unit(benchmark::kMillisecond);

void BM_TraceGifOfTheLargePng(benchmark::State& state)
{
    const Codec codec{};
    QTemporaryDir out;
    const std::string gifPath = out.filePath(QStringLiteral("run.gif")).toStdString();
    const std::vector<std::string> args{"--summary", "--gif", gifPath, largePng().path};
    for (auto _ : state) {
        std::ostringstream text, err;
        if (traceCommand(args, text, err, writeTracePng, makeTraceGif, &codec) != 0) {
            state.SkipWithError(err.str().c_str());
            return;
        }
    }
    state.counters["bytes"] = double(QFileInfo(QString::fromStdString(gifPath)).size());
}
BENCHMARK(BM_TraceGifOfTheLargePng)->Unit(benchmark::kMillisecond);

} // namespace
