// Costs of the core: one following run of each worked image, with and
// without the reload that Start/Next does first, reading and writing a full
// image of 400 cells, and reading a file of nothing but blank lines as large
// as an image file may be.
#include "fakes.h"
#include "follower/tracer.h"
#include "grid/imagefolder.h"
#include "grid/imageformat.h"
#include "follower/headless.h"
#include "worked_images.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

using namespace disctrace;
using namespace disctrace::testing;

namespace {

// A tracer as the trace command sets it up: rings ready, pause 0, no files.
struct Bench {
    SilentDialogs dialogs;
    StillClock clock;
    NoEvents pump;
    Tracer tracer{std::string(), dialogs, clock, pump};

    Bench()
    {
        tracer.setUpRings();
        tracer.setPauseCaption("0");
    }
};

CellGrid gridOf(const Cells& cells)
{
    CellGrid grid;
    for (auto [r, c] : cells)
        grid.setState(r * 20 + c, Blue);
    return grid;
}

// The run alone: the prepared grid is copied back, a start is placed, and
// the disc rolls to its end.
void runOnGrid(benchmark::State& state, const Cells& cells)
{
    Bench b;
    const CellGrid prepared = gridOf(cells);
    for (auto _ : state) {
        b.tracer.setImage(prepared);
        b.tracer.requireStart();
        (void)b.tracer.placeAtStart();
        const RunResult r = b.tracer.run();
        benchmark::DoNotOptimize(r);
    }
}

// Start/Next as the command does it: reload from the file, then run.
void startNextFromFile(benchmark::State& state, const Cells& cells)
{
    QTemporaryDir dir;
    if (!dir.isValid()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const ImageFolder folder(dir.path().toStdString());
    if (!folder.write("image.txt", encodeImage(gridOf(cells)))) {
        state.SkipWithError("could not write the image");
        return;
    }
    const std::string path = folder.pathOf("image.txt");
    Bench b;
    for (auto _ : state) {
        b.tracer.requireStart();
        const NextResult r = b.tracer.startNextFrom(path);
        benchmark::DoNotOptimize(r);
    }
}

void BM_RunSingleCell(benchmark::State& s) { runOnGrid(s, singleCell()); }
void BM_RunDottedLine(benchmark::State& s) { runOnGrid(s, dottedLine()); }
void BM_RunGappedSquare(benchmark::State& s) { runOnGrid(s, gappedSquare()); }
void BM_StartNextSingleCell(benchmark::State& s) { startNextFromFile(s, singleCell()); }
void BM_StartNextDottedLine(benchmark::State& s) { startNextFromFile(s, dottedLine()); }
void BM_StartNextGappedSquare(benchmark::State& s) { startNextFromFile(s, gappedSquare()); }

BENCHMARK(BM_RunSingleCell);
BENCHMARK(BM_RunDottedLine);
BENCHMARK(BM_RunGappedSquare);
BENCHMARK(BM_StartNextSingleCell);
BENCHMARK(BM_StartNextDottedLine);
BENCHMARK(BM_StartNextGappedSquare);

CellGrid fullGrid()
{
    CellGrid grid;
    for (int i = 0; i < GridSize::textCellCount; ++i)
        grid.setState(i, i % 2 ? Blue : DarkGreen);
    return grid;
}

void BM_EncodeFullImage(benchmark::State& state)
{
    const CellGrid grid = fullGrid();
    for (auto _ : state) {
        std::string bytes = encodeImage(grid);
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_EncodeFullImage);

void BM_ReadFullImage(benchmark::State& state)
{
    QTemporaryDir dir;
    const ImageFolder folder(dir.path().toStdString());
    if (!dir.isValid() || !folder.write("full.txt", encodeImage(fullGrid()))) {
        state.SkipWithError("could not write the image");
        return;
    }
    const std::string path = folder.pathOf("full.txt");
    for (auto _ : state) {
        ImageRead read = ImageFolder::readImage(path);
        benchmark::DoNotOptimize(read);
    }
}
BENCHMARK(BM_ReadFullImage);

// The largest file read: 64 MB of line ends, every line naming cell 0. The
// read keeps that one cell, however many lines there are.
void BM_ReadBlankLines(benchmark::State& state)
{
    QTemporaryDir dir;
    const ImageFolder folder(dir.path().toStdString());
    const std::int64_t size = ImageFolder::maxImageFileBytes;
    if (!dir.isValid() || !folder.write("blank.txt", std::string(std::size_t(size), '\n'))) {
        state.SkipWithError("could not write the file");
        return;
    }
    const std::string path = folder.pathOf("blank.txt");
    for (auto _ : state) {
        ImageRead read = ImageFolder::readImage(path);
        benchmark::DoNotOptimize(read);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * size);
}
BENCHMARK(BM_ReadBlankLines)->Unit(benchmark::kMillisecond);

// The atomic write: a file aside, flushed and renamed over the old one.
void BM_WriteFullImage(benchmark::State& state)
{
    QTemporaryDir dir;
    if (!dir.isValid()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const ImageFolder folder(dir.path().toStdString());
    const std::string bytes = encodeImage(fullGrid());
    for (auto _ : state) {
        WriteResult r = folder.write("full.txt", bytes);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_WriteFullImage);

} // namespace
