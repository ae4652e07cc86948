// The whole "trace --summary" of a 2048 x 2048 PNG whose path runs a few
// thousand steps, reading and decoding the file included, beside the time Qt
// takes only to read that PNG, and the codec's decoding alone. And one frame
// of "trace --gif" of that image, which is drawn whole after every step.
#include "fakes.h"
#include "follower/headless.h"
#include "follower/trace.h"
#include "follower/tracer.h"
#include "grid/imagefolder.h"
#include "grid/picturecodec.h"
#include "large_image.h"
#include "window/gif.h"
#include "window/picture.h"
#include "window/qtpicturecodec.h"


#include <QBuffer>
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
    tracer.disc().setUpRings();
    tracer.reloadFrom(largeImage());
    const std::unique_ptr<AnimationWriter> gif = makeTraceGif(100);
    for (auto _ : state)
        gif->addFrame(tracer);
}
BENCHMARK(BM_TraceGifFrameOfTheLargeImage)->Unit(benchmark::kMillisecond);

} // namespace
