// The cost of refusing each hostile picture as trace reads it: from a file,
// judged by its first bytes, then by the checks before decoding. Each
// reports its time and, as the counter peak_MB, how far the process's peak
// resident memory rose above what it held before one refusal (Linux resets
// the peak through /proc/self/clear_refs). The goal: under 50 ms and 64 MB
// each.
#include "grid/imagefolder.h"
#include "hostile_pictures.h"
#include "picture/qtpicturecodec.h"
#include "texts/messages.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

using namespace disctrace;
using namespace disctrace::pictures;

namespace {

const QtPictureCodec codec;

// A field of /proc/self/status in kB: VmRSS now, VmHWM its peak.
long statusKb(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::stol(line.substr(field.size() + 1));
    return -1;
}

bool resetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return bool(clear.flush());
}

ImageRead readAsTraceDoes(const std::string& path)
{
    return readPicture(ImageFolder::readFileBytes(path, [](std::string_view head, std::int64_t bytes) {
                           return judgePictureHead(&codec, head, bytes);
                       }),
                       &codec);
}

// A photograph's worth of detail: noise over a gradient, which compresses
// poorly, so that a picture cut short has much left to read.
QImage detailed(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    unsigned seed = 1;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            seed = seed * 1103515245u + 12345u;
            image.setPixel(x, y, qRgb((x + int(seed >> 24)) & 0xff, (y + int(seed >> 16)) & 0xff, int(seed >> 8) & 0xff));
        }
    return image;
}

const std::string& folder()
{
    static QTemporaryDir dir;
    static const std::string path = dir.path().toStdString();
    return path;
}

std::string placed(const std::string& name, const std::string& bytes)
{
    const std::string path = folder() + "/" + name;
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
        return {};
    return path;
}

void refuse(benchmark::State& state, const std::string& name, const std::string& bytes)
{
    const std::string path = placed(name, bytes);
    if (path.empty()) {
        state.SkipWithError("the picture could not be written");
        return;
    }
    // The peak of one refusal, before the timed ones.
    const long before = statusKb("VmRSS");
    const bool reset = resetPeak();
    ImageRead read = readAsTraceDoes(path);
    const long peak = statusKb("VmHWM");
    if (read.opened) {
        state.SkipWithError("the picture was not refused");
        return;
    }
    for (auto _ : state) {
        read = readAsTraceDoes(path);
        benchmark::DoNotOptimize(read);
    }
    state.counters["file_kB"] = double(bytes.size()) / 1024;
    state.counters["peak_MB"] = reset && before >= 0 && peak >= 0 ? double(peak - before) / 1024 : -1;
    state.SetLabel(reasonString(read.failure).substr(0, 60));
}

void BM_RefusePngOfAHugeChunk(benchmark::State& state) { refuse(state, "bomb.png", hugeChunkPng()); }
BENCHMARK(BM_RefusePngOfAHugeChunk)->Unit(benchmark::kMillisecond);

void BM_RefuseJpegOf20000Scans(benchmark::State& state)
{
    refuse(state, "scans.jpg", manyScanJpeg(20000));
}
BENCHMARK(BM_RefuseJpegOf20000Scans)->Unit(benchmark::kMillisecond);

void BM_RefuseBmpCutShort(benchmark::State& state)
{
    refuse(state, "cut.bmp", cutShort(written(detailed(2048), "bmp"), 1 << 20));
}
BENCHMARK(BM_RefuseBmpCutShort)->Unit(benchmark::kMillisecond);

void BM_RefuseJpegCutShort(benchmark::State& state)
{
    const std::string jpeg = written(detailed(2048), "jpeg");
    refuse(state, "cut.jpg", jpeg.substr(0, jpeg.size() / 2));
}
BENCHMARK(BM_RefuseJpegCutShort)->Unit(benchmark::kMillisecond);

void BM_RefusePngCutShort(benchmark::State& state)
{
    const std::string png = written(detailed(2048), "png");
    refuse(state, "cut.png", png.substr(0, png.size() / 2));
}
BENCHMARK(BM_RefusePngCutShort)->Unit(benchmark::kMillisecond);

// A header of 100000 x 100000 pixels.
void BM_RefusePngOfAHugeHeader(benchmark::State& state)
{
    std::string png = written(diagonal(1, 1), "png");
    png.replace(16, 8, bigEndian32(100000) + bigEndian32(100000));
    refuse(state, "huge.png", png);
}
BENCHMARK(BM_RefusePngOfAHugeHeader)->Unit(benchmark::kMillisecond);

// 2 x 2 pixels in 100 MB: refused before the rest is read.
void BM_RefuseFileLargerThanItsHeader(benchmark::State& state)
{
    refuse(state, "padded.png", written(diagonal(2, 2), "png") + std::string(std::size_t(100) << 20, '\0'));
}
BENCHMARK(BM_RefuseFileLargerThanItsHeader)->Unit(benchmark::kMillisecond);

void BM_RefuseRandomBytes(benchmark::State& state)
{
    std::string noise(1 << 20, '\0');
    unsigned seed = 7;
    for (char& byte : noise)
        byte = char((seed = seed * 1103515245u + 12345u) >> 16);
    refuse(state, "noise", noise);
}
BENCHMARK(BM_RefuseRandomBytes)->Unit(benchmark::kMillisecond);

} // namespace
