// The cost of reading and writing a 2048 x 2048 picture through the
// program's codec, beside the time Qt alone takes to read the same PNG.
#include "picture/qtpicturecodec.h"
#include "texts/messages.h"

#include <QBuffer>
#include <QImage>
#include <benchmark/benchmark.h>

#include <string>

using namespace disctrace;

namespace {

constexpr int side = 2048;

// White, and a black square outline 1000 pixels a side in the middle: 3996
// path pixels. Saved as an RGB PNG, as a paint program would.
QImage outlinePicture()
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    const int first = 524, last = first + 999;
    for (int i = first; i <= last; ++i) {
        image.setPixel(i, first, qRgb(0, 0, 0));
        image.setPixel(i, last, qRgb(0, 0, 0));
        image.setPixel(first, i, qRgb(0, 0, 0));
        image.setPixel(last, i, qRgb(0, 0, 0));
    }
    return image;
}

const std::string& userPng()
{
    static const std::string png = [] {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        outlinePicture().save(&buffer, "PNG");
        return bytes.toStdString();
    }();
    return png;
}

// The same cells as the program writes them.
const std::string& ownPng()
{
    static const std::string png = QtPictureCodec().encodePng(QtPictureCodec().decode(userPng()).cells);
    return png;
}

void decodeThrough(benchmark::State& state, const std::string& png)
{
    const QtPictureCodec codec;
    PictureRead read;
    for (auto _ : state) {
        read = codec.decode(png);
        if (!read.ok) {
            state.SkipWithError(reasonString(read.failure).c_str());
            return;
        }
    }
    state.counters["pathCells"] = double(read.cells.count());
    state.counters["pngBytes"] = double(png.size());
}

void qtAloneReads(benchmark::State& state, const std::string& png)
{
    const QByteArray bytes = QByteArray::fromStdString(png);
    for (auto _ : state) {
        QImage image;
        if (!image.loadFromData(bytes)) {
            state.SkipWithError("Qt did not read the PNG");
            return;
        }
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_DecodeRgbPng(benchmark::State& state) { decodeThrough(state, userPng()); }
BENCHMARK(BM_DecodeRgbPng)->Unit(benchmark::kMillisecond);

void BM_QImageLoadsRgbPng(benchmark::State& state) { qtAloneReads(state, userPng()); }
BENCHMARK(BM_QImageLoadsRgbPng)->Unit(benchmark::kMillisecond);

void BM_DecodeOwnPng(benchmark::State& state) { decodeThrough(state, ownPng()); }
BENCHMARK(BM_DecodeOwnPng)->Unit(benchmark::kMillisecond);

void BM_QImageLoadsOwnPng(benchmark::State& state) { qtAloneReads(state, ownPng()); }
BENCHMARK(BM_QImageLoadsOwnPng)->Unit(benchmark::kMillisecond);

void BM_EncodePng(benchmark::State& state)
{
    const QtPictureCodec codec;
    const EdgeCells cells = codec.decode(userPng()).cells;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string png = codec.encodePng(cells);
        if (png.empty()) {
            state.SkipWithError("no PNG written");
            return;
        }
        bytes = png.size();
    }
    state.counters["pngBytes"] = double(bytes);
}
BENCHMARK(BM_EncodePng)->Unit(benchmark::kMillisecond);

} // namespace
