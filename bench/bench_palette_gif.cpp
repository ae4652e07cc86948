// What "trace --gif" adds on 2048 x 2048 pictures of a dashed circle and a
// dashed spiral, beside its floor: the whole "trace --summary" with and
// without --gif (what it adds is their difference), and giflib alone writing
// the same frames (read back from the GIF the trace wrote) to a file. Each
// the best of 5 runs (the "_min" lines), as the machine is shared.
#include "bench_pictures_palette.h"
#include "picture/gif.h"
#include "picture/picture.h"
#include "picture/qtpicturecodec.h"
#include "program/trace.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

using namespace disctrace;
using namespace disctrace::bench;

namespace {

double minimum(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

QTemporaryDir& outputs()
{
    static QTemporaryDir dir;
    return dir;
}

std::string gifOf(Figure figure) { return outputs().filePath(QString::fromLatin1(figureName(figure)) + ".gif").toStdString(); }

bool trace(benchmark::State& state, std::vector<std::string> args)
{
    const QtPictureCodec codec{};
    std::ostringstream out, err;
    if (traceCommand(args, out, err, writeTracePng, makeTraceGif, &codec) != 0) {
        state.SkipWithError(err.str().c_str());
        return false;
    }
    return true;
}

void traceSummary(benchmark::State& state, Figure figure)
{
    const std::string png = figurePng(figure, 2048);
    for (auto _ : state)
        if (!trace(state, {"--summary", png}))
            break;
}

void traceGif(benchmark::State& state, Figure figure)
{
    const std::string png = figurePng(figure, 2048);
    for (auto _ : state)
        if (!trace(state, {"--summary", "--gif", gifOf(figure), png}))
            break;
    state.counters["bytes"] = double(QFileInfo(QString::fromStdString(gifOf(figure))).size());
}

// The frames of the GIF the trace wrote, written again by giflib alone: the
// same screen, palette, loop, delays and rectangles.
void giflibWrites(benchmark::State& state, Figure figure)
{
    const std::string written = gifOf(figure);
    if (!QFileInfo::exists(QString::fromStdString(written)))
        trace(state, {"--summary", "--gif", written, figurePng(figure, 2048)});
    int error = 0;
    GifFileType* in = DGifOpenFileName(written.c_str(), &error);
    if (!in || DGifSlurp(in) == GIF_ERROR) {
        state.SkipWithError("the trace's GIF can't be read");
        return;
    }
    const std::string out = outputs().filePath(QStringLiteral("giflib.gif")).toStdString();
    static const GifByteType loop[] = {1, 0, 0};
    for (auto _ : state) {
        GifFileType* gif = EGifOpenFileName(out.c_str(), false, &error);
        EGifSetGifVersion(gif, true);
        EGifPutScreenDesc(gif, in->SWidth, in->SHeight, 8, 0, in->SColorMap);
        EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
        EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0");
        EGifPutExtensionBlock(gif, 3, loop);
        EGifPutExtensionTrailer(gif);
        for (int k = 0; k < in->ImageCount; ++k) {
            const SavedImage& frame = in->SavedImages[k];
            GraphicsControlBlock control{};
            DGifSavedExtensionToGCB(in, k, &control);
            GifByteType extension[4];
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(EGifGCBToExtension(&control, extension)), extension);
            const GifImageDesc& d = frame.ImageDesc;
            EGifPutImageDesc(gif, d.Left, d.Top, d.Width, d.Height, false, nullptr);
            for (int y = 0; y < d.Height; ++y)
                EGifPutLine(gif, frame.RasterBits + std::size_t(y) * std::size_t(d.Width), d.Width);
        }
        if (EGifCloseFile(gif, &error) == GIF_ERROR)
            state.SkipWithError("giflib failed");
    }
    state.counters["frames"] = in->ImageCount;
    DGifCloseFile(in, &error);
}

void BM_TraceSummaryOfTheCircle(benchmark::State& s) { traceSummary(s, Figure::Circle); }
void BM_TraceGifOfTheCircle(benchmark::State& s) { traceGif(s, Figure::Circle); }
void BM_GiflibWritesTheCirclesFrames(benchmark::State& s) { giflibWrites(s, Figure::Circle); }
void BM_TraceSummaryOfTheSpiral(benchmark::State& s) { traceSummary(s, Figure::Spiral); }
void BM_TraceGifOfTheSpiral(benchmark::State& s) { traceGif(s, Figure::Spiral); }
void BM_GiflibWritesTheSpiralsFrames(benchmark::State& s) { giflibWrites(s, Figure::Spiral); }

#define PALETTE_BENCH(name)                                                                                            \
    BENCHMARK(name)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ComputeStatistics("min", minimum)
PALETTE_BENCH(BM_TraceSummaryOfTheCircle);
PALETTE_BENCH(BM_TraceGifOfTheCircle);
PALETTE_BENCH(BM_GiflibWritesTheCirclesFrames);
PALETTE_BENCH(BM_TraceSummaryOfTheSpiral);
PALETTE_BENCH(BM_TraceGifOfTheSpiral);
PALETTE_BENCH(BM_GiflibWritesTheSpiralsFrames);

} // namespace
