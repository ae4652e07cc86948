// The animation of "trace --gif", read back with giflib's decoder: a frame
// before the last run's first step and one after each, the last one the
// picture of "trace --png"; each frame what a whole picture would show at any
// size; the delay, the palette, the changed rectangles, and writes that fail.
#include "fake_codec.h"
#include "fakes.h"
#include "follower/headless.h"
#include "program/trace.h"
#include "follower/tracer.h"
#include "gif_reader.h"
#include "grid/imagefolder.h"
#include "picture/exporters.h"
#include "picture/gif.h"
#include "picture/indexpicture.h"
#include "picture/picture.h"
#include "worked_images.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <csignal>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace disctrace::testing {
namespace {

// A rectangle's outline on a grid of a size: the path of a run.
struct Outline {
    GridSize size;
    int top, left, bottom, right;
    EdgeCells cells() const
    {
        EdgeCells cells(size);
        for (int row = top; row <= bottom; ++row)
            for (int col = left; col <= right; ++col)
                if (row == top || row == bottom || col == left || col == right)
                    cells.set(row * size.width + col);
        return cells;
    }
};

// A tracer with no window, its time standing still: pauses of 0 only.
struct HeadlessTracer {
    SilentDialogs dialogs;
    StillClock clock;
    NoEvents pump;
    Tracer tracer{std::string(), dialogs, clock, pump};
    HeadlessTracer()
    {
        tracer.setUpRings();
        tracer.setPauseCaption("0");
    }
};

class TraceGif : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::ostringstream out, err;

    void TearDown() override { ImageFolder::setWriteFault({}); }

    std::string path(const char* name) const { return dir.filePath(QLatin1String(name)).toStdString(); }
    std::string image(const Cells& cells)
    {
        QFile f(dir.filePath(QStringLiteral("image.txt")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        for (auto [r, c] : cells)
            f.write(" " + QByteArray::number(r * 20 + c) + " \r\n");
        return f.fileName().toStdString();
    }
    int trace(const std::vector<std::string>& args, const PictureCodec* codec = nullptr)
    {
        out.str("");
        err.str("");
        return traceCommand(args, out, err, writeTracePng, makeTraceGif, codec);
    }
    GifRead gif(const std::string& at)
    {
        QFile f(QString::fromStdString(at));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << at;
        return readGif(f.readAll());
    }
    QImage png(const std::string& at) { return QImage(QString::fromStdString(at)).convertToFormat(QImage::Format_RGB32); }
};

struct Worked {
    const char* name;
    Cells cells;
    int steps;
};

// At another radius the frames have its margin of 2R cells: 44 cells of 24
// pixels at radius 6, and the run its own steps.
TEST_F(TraceGif, TheFramesOfAnotherRadiusHaveItsMargin)
{
    const std::string img = image(singleCell());
    ASSERT_EQ(trace({"--radius", "6", "--gif", path("run.gif"), "--png", path("run.png"), img}), 0) << err.str();
    EXPECT_EQ(out.str().rfind("run 1: start=placed end=limit steps=30 pauses=29 centre=25,8 ", 0), 0u);
    const GifRead read = gif(path("run.gif"));
    ASSERT_TRUE(read.ok);
    ASSERT_EQ(read.frames.size(), 31u);
    EXPECT_EQ(read.frames.front().rect, QRect(0, 0, 44 * 24 + 1, 44 * 24 + 1));
    EXPECT_EQ(read.frames.back().shown, png(path("run.png")));
}

TEST_F(TraceGif, AFrameBeforeTheFirstStepAndAfterEachTheLastEqualToThePng)
{
    const Worked table[] = {{"single", singleCell(), 19}, {"dotted", dottedLine(), 39}, {"gapped", gappedSquare(), 47}};
    for (const Worked& w : table) {
        SCOPED_TRACE(w.name);
        const std::string img = image(w.cells);
        ASSERT_EQ(trace({"--gif", path("run.gif"), "--png", path("run.png"), img}), 0) << err.str();
        EXPECT_EQ(out.str().rfind("run 1: ", 0), 0u) << "the text as ever";
        ASSERT_EQ(trace({"--runs", "0", "--png", path("before.png"), img}), 0);

        const GifRead read = gif(path("run.gif"));
        ASSERT_TRUE(read.ok);
        ASSERT_EQ(int(read.frames.size()), w.steps + 1);
        EXPECT_EQ(read.frames.front().shown, png(path("before.png")));
        EXPECT_EQ(read.frames.back().shown, png(path("run.png")));
        EXPECT_TRUE(read.loops);
        EXPECT_EQ(read.paletteSize, GifEncoder::maxColours);
        EXPECT_EQ(read.frames.front().rect, QRect(0, 0, canvasSidePixels, canvasSidePixels));
        for (std::size_t k = 1; k < read.frames.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(read.frames[k].delayCs, 10);
            // The frame holds exactly the bounding rectangle of what changed.
            const QImage& a = read.frames[k - 1].shown;
            const QImage& b = read.frames[k].shown;
            QRect changed;
            for (int y = 0; y < a.height(); ++y) {
                const QRgb* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
                const QRgb* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
                for (int x = 0; x < a.width(); ++x)
                    if (ra[x] != rb[x])
                        changed |= QRect(x, y, 1, 1);
            }
            EXPECT_EQ(read.frames[k].rect, changed.isEmpty() ? QRect(0, 0, 1, 1) : changed);
        }
    }
}

// Only the last run is animated: the second of two ends at its first step.
TEST_F(TraceGif, TheLastRunOnlyAndNoRunsAtAll)
{
    const std::string img = image(singleCell());
    ASSERT_EQ(trace({"--runs", "2", "--gif", path("two.gif"), "--png", path("two.png"), img}), 0) << err.str();
    const GifRead two = gif(path("two.gif"));
    ASSERT_EQ(two.frames.size(), 2u);
    EXPECT_EQ(two.frames.back().shown, png(path("two.png")));

    ASSERT_EQ(trace({"--runs", "0", "--gif", path("none.gif"), "--png", path("none.png"), img}), 0);
    const GifRead none = gif(path("none.gif"));
    ASSERT_EQ(none.frames.size(), 1u);
    EXPECT_EQ(none.frames[0].shown, png(path("none.png")));
}

// A picture's trace is drawn at min(24, max(1, 4096 / (max(W, H) + 16)))
// pixels a cell, the image and 8 cells all round; 865 x 865 at 20 x 20 as
// ever. Cells have their borders from 4 pixels on.
TEST_F(TraceGif, EachSizeIsDrawnAtItsScaleWithItsMargin)
{
    struct Case {
        GridSize size;
        int cellPixels;
        QSize picture;
    };
    const Case cases[] = {
        {{20, 20}, 24, {865, 865}},   {{37, 20}, 24, {1273, 865}},  {{20, 37}, 24, {865, 1273}},
        {{300, 10}, 12, {3793, 313}}, {{1000, 4}, 4, {4065, 81}}, {{1024, 4}, 3, {3121, 61}},
        {{4000, 3}, 1, {4017, 20}},
    };
    const FakePictureCodec codec;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size.width) + " x " + std::to_string(c.size.height));
        // A start in the middle of the bottom row, and a cell of the top row
        // far from the disc.
        EdgeCells cells(c.size);
        cells.set((c.size.height - 1) * c.size.width + c.size.width / 2);
        cells.set(1);
        QFile f(dir.filePath(QStringLiteral("image.png")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromStdString(FakePictureCodec::picture(cells)));
        f.close();
        ASSERT_EQ(trace({"--runs", "0", "--png", path("p.png"), "--gif", path("p.gif"), path("image.png")}, &codec), 0)
            << err.str();
        const QImage picture = png(path("p.png"));
        EXPECT_EQ(picture.size(), c.picture);
        const GifRead read = gif(path("p.gif"));
        ASSERT_EQ(read.frames.size(), 1u);
        EXPECT_EQ(read.frames[0].rect, QRect(QPoint(0, 0), c.picture));
        // Cell (0, 1): its square's top left corner is the border's, or blue.
        const int margin = Disc().marginCells();
        const QPoint corner((margin + 1) * c.cellPixels, margin * c.cellPixels);
        const QPoint middle = corner + QPoint(c.cellPixels / 2, c.cellPixels / 2);
        EXPECT_EQ(QColor(picture.pixel(middle)), QColor(0, 0, 255));
        EXPECT_EQ(QColor(picture.pixel(corner)), c.cellPixels >= 4 ? QColor(Qt::black) : QColor(0, 0, 255));
    }
}

// Each step's frame is drawn again only where the step changed it: every
// frame must still be the whole picture drawn afresh, at the large scale
// with borders, at the small ones without, and at 1 pixel a cell.
TEST_F(TraceGif, EveryFrameIsTheWholePictureDrawnAgain)
{
    const Outline cases[] = {
        {{37, 20}, 12, 22, 19, 33}, {{20, 37}, 30, 3, 36, 12}, {{1000, 4}, 3, 960, 3, 975},
        {{1024, 4}, 2, 1000, 3, 1010}, {{2048, 4}, 3, 2030, 3, 2047},
    };
    const FakePictureCodec codec;
    for (const Outline& c : cases) {
        SCOPED_TRACE(std::to_string(c.size.width) + " x " + std::to_string(c.size.height));
        const EdgeCells cells = c.cells();
        const std::string img = path("image.png");
        QFile f(QString::fromStdString(img));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromStdString(FakePictureCodec::picture(cells)));
        f.close();
        ASSERT_EQ(trace({"--gif", path("run.gif"), img}, &codec), 0) << err.str();

        // The same run, each picture drawn whole.
        HeadlessTracer headless;
        Tracer& tracer = headless.tracer;
        std::vector<QImage> whole;
        tracer.reloadFrom(readPicture(ImageFolder::readFileBytes(img), &codec));
        whole.push_back(renderRunPicture(tracer.grid(), tracer.disc()));
        tracer.setStepHook([&] { whole.push_back(renderRunPicture(tracer.grid(), tracer.disc())); });
        const RunResult run = tracer.run();
        ASSERT_GT(run.steps, 10) << "a run that moves the disc and paints";

        const GifRead read = gif(path("run.gif"));
        ASSERT_TRUE(read.ok);
        ASSERT_EQ(read.frames.size(), whole.size());
        for (std::size_t k = 0; k < whole.size(); ++k) {
            SCOPED_TRACE(k);
            ASSERT_EQ(read.frames[k].shown, whole[k]);
        }
    }
}

// A new image of the same size read in between two frames, as a reload
// reads it, is told to the animation whole: the frame after it is the whole
// picture drawn again, not only the cells a step changed.
TEST_F(TraceGif, AFrameAfterANewImageOfTheSameSizeIsItsWholePicture)
{
    HeadlessTracer headless;
    Tracer& tracer = headless.tracer;
    const Outline first{{60, 45}, 36, 20, 44, 31}, second{{60, 45}, 10, 5, 30, 50};
    const auto read = [](const Outline& o) {
        ImageRead r;
        r.opened = true;
        r.size = o.size;
        r.cells = o.cells();
        r.lines = int(r.cells.count());
        return r;
    };
    const std::unique_ptr<AnimationWriter> animation = makeTraceGif(100);
    ASSERT_EQ(animation->open(path("new.gif")), "");
    tracer.reloadFrom(read(first));
    animation->addFrame(tracer);
    tracer.setObservers(animation.get(), nullptr);
    tracer.reloadFrom(read(second));
    animation->addFrame(tracer);
    tracer.setObservers(nullptr, nullptr);
    ASSERT_EQ(animation->write(path("new.gif")), "");
    const GifRead gifRead = gif(path("new.gif"));
    ASSERT_TRUE(gifRead.ok);
    ASSERT_EQ(gifRead.frames.size(), 2u);
    EXPECT_EQ(gifRead.frames[1].shown, renderRunPicture(tracer.grid(), tracer.disc()));
}

// The window's animation draws its frames as inks: the bytes of the same
// frames painted as the canvas paints them, at every scale of the canvas
// (cells with and without borders) and in another look of it.
TEST_F(TraceGif, TheWindowsAnimationIsTheBytesOfItsFramesPainted)
{
    const Outline cases[] = {{{20, 20}, 12, 6, 19, 13}, {{60, 45}, 36, 20, 44, 31}, {{240, 240}, 231, 100, 239, 110}};
    const PictureColours looks[] = {{}, {QColor(40, 40, 48), QColor(200, 200, 0)}};
    const Exporter& animation = exporterOf(ExportKind::Animation);
    for (const Outline& c : cases) {
        SCOPED_TRACE(std::to_string(c.size.width) + " x " + std::to_string(c.size.height));
        HeadlessTracer headless;
        Tracer& tracer = headless.tracer;
        tracer.setRecording(true);
        const FakePictureCodec codec;
        const std::string img = path("image.png");
        ASSERT_TRUE(ImageFolder::writeFile(img, FakePictureCodec::picture(c.cells())));
        tracer.reloadFrom(readPicture(ImageFolder::readFileBytes(img), &codec));
        ASSERT_GT(tracer.run().steps, 10) << "a run that moves the disc and paints";
        const RunRecord& record = tracer.record();
        for (const PictureColours& look : looks) {
            SCOPED_TRACE(look.background.name().toStdString());
            const QString painted = dir.filePath(QStringLiteral("painted.gif"));
            const QString inks = dir.filePath(QStringLiteral("inks.gif"));
            ASSERT_EQ(writeGif(
                          record.frameCount(),
                          [&](std::int64_t k) {
                              const RunFrame frame = record.stateAt(k);
                              return renderPicture(frame.grid, frame.disc, look);
                          },
                          100, painted),
                      QString());
            ASSERT_EQ(animation.writeFrames(
                          record.frameCount(),
                          [&](std::int64_t k) {
                              const RunFrame frame = record.stateAt(k);
                              return renderIndexPicture(frame.grid, frame.disc);
                          },
                          look, 100, inks, {}),
                      QString());
            QFile a(painted), b(inks);
            ASSERT_TRUE(a.open(QIODevice::ReadOnly));
            ASSERT_TRUE(b.open(QIODevice::ReadOnly));
            EXPECT_EQ(a.readAll(), b.readAll());
        }
    }
}

TEST_F(TraceGif, TheDelayIsRoundedToHundredthsAndKeptInTheGifsBounds)
{
    const std::pair<long long, int> table[] = {
        {0, 2}, {14, 2}, {24, 2}, {25, 3}, {100, 10}, {104, 10}, {105, 11}, {655350, 65535}, {655355, 65535},
        {1000000000000LL, 65535},
    };
    for (auto [ms, cs] : table)
        EXPECT_EQ(gifDelayCentiseconds(ms), cs) << ms;
    const std::string img = image(singleCell());
    for (auto [given, cs] : {std::pair<const char*, int>{"104", 10}, {"5", 2}, {"99999999", 65535}}) {
        ASSERT_EQ(trace({"--delay", given, "--gif", path("d.gif"), img}), 0) << err.str();
        const GifRead read = gif(path("d.gif"));
        ASSERT_FALSE(read.frames.empty());
        for (const GifFrame& f : read.frames)
            EXPECT_EQ(f.delayCs, cs) << given;
    }
}

TEST_F(TraceGif, BadDelaysAndTwoPicturesOnStandardOutputAreRefused)
{
    const std::string img = image(singleCell());
    const std::vector<std::vector<std::string>> cases = {
        {"--gif"},
        {"--gif", "", img},
        {"--gif", path("x.gif"), "--delay", img},
        {"--gif", path("x.gif"), "--delay", "x", img},
        {"--gif", path("x.gif"), "--delay", "-1", img},
        {"--gif", path("x.gif"), "--delay", "1.5", img},
        {"--delay", "100", img},
        {"--gif", "-", "--png", "-", img},
    };
    for (const auto& args : cases) {
        EXPECT_EQ(trace(args), 2) << args.size();
        EXPECT_EQ(out.str(), "");
        EXPECT_NE(err.str(), "");
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("image.txt")});
}

// A write that fails part way, or a folder that is not there: status 1, the
// reason, and no file, whole or partial, nor a temporary one.
TEST_F(TraceGif, AFailedWriteLeavesNoFile)
{
    const std::string img = image(gappedSquare());
    ImageFolder::setWriteFault([](const std::string&) { return std::optional<std::size_t>(1000); });
    EXPECT_EQ(trace({"--gif", path("cut.gif"), img}), 1);
    EXPECT_NE(err.str().find("cut.gif"), std::string::npos) << err.str();
    ImageFolder::setWriteFault({});
    EXPECT_EQ(trace({"--gif", path("nowhere/x.gif"), img}), 1);
    EXPECT_NE(err.str().find("nowhere"), std::string::npos) << err.str();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("image.txt")});
}

// Written as they come, the frames are the bytes held and written whole:
// to a new file, over an old one, and on standard output's rehearsed pass.
TEST_F(TraceGif, StreamedFramesAreTheBytesWrittenWhole)
{
    const std::string img = image(gappedSquare());
    const AnimationMaker streaming = [](long long delayMs) { return makeTraceGifKeeping(delayMs, 0); };
    ASSERT_EQ(traceCommand({"--gif", path("held.gif"), img}, out, err, writeTracePng, makeTraceGif), 0) << err.str();
    for (const bool over : {false, true}) {
        SCOPED_TRACE(over ? "over an old file" : "a new file");
        ASSERT_EQ(traceCommand({"--gif", path("streamed.gif"), img}, out, err, writeTracePng, streaming), 0) << err.str();
        QFile held(QString::fromStdString(path("held.gif"))), streamed(QString::fromStdString(path("streamed.gif")));
        ASSERT_TRUE(held.open(QIODevice::ReadOnly) && streamed.open(QIODevice::ReadOnly));
        const QByteArray bytes = held.readAll();
        EXPECT_GT(bytes.size(), 1000);
        EXPECT_EQ(streamed.readAll(), bytes);
        ASSERT_TRUE(gif(path("streamed.gif")).ok);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("held.gif"), QStringLiteral("image.txt"), QStringLiteral("streamed.gif")}));
}

// A file that can't grow past 1000 bytes: the write fails part way through
// the frames, and the old file stays as it was, with no temporary beside it.
TEST_F(TraceGif, AStreamedWriteThatFailsLeavesTheOldFile)
{
    const std::string img = image(gappedSquare());
    QFile old(QString::fromStdString(path("run.gif")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = before;
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const AnimationMaker streaming = [](long long delayMs) { return makeTraceGifKeeping(delayMs, 0); };
    const int status = traceCommand({"--gif", path("run.gif"), img}, out, err, writeTracePng, streaming);
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldSignal);
    EXPECT_EQ(status, 1);
    EXPECT_NE(err.str().find("Could not write the file \"" + path("run.gif") + "\": File too large"), std::string::npos)
        << err.str();
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("image.txt"), QStringLiteral("run.gif")}));
}

TEST(GifEncoderTest, MoreThan256ColoursFailSayingSoAndWriteNothing)
{
    QTemporaryDir dir;
    QImage many(20, 20, QImage::Format_RGB32);
    for (int i = 0; i < 400; ++i)
        many.setPixel(i % 20, i / 20, qRgb(i % 256, i / 256, 0));
    const QString at = dir.filePath(QStringLiteral("many.gif"));
    const QString problem = writeGif(1, [&](int) { return many; }, 100, at);
    EXPECT_TRUE(problem.contains(QStringLiteral("more than 256 colours"))) << problem.toStdString();
    EXPECT_FALSE(QFile::exists(at));

    // 256 are fine, and read back exactly.
    QImage full = many.copy(0, 0, 16, 16);
    const QString ok = dir.filePath(QStringLiteral("ok.gif"));
    EXPECT_EQ(writeGif(2, [&](int) { return full; }, 100, ok), QString());
    QFile f(ok);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const GifRead read = readGif(f.readAll());
    ASSERT_EQ(read.frames.size(), 2u);
    EXPECT_EQ(read.frames[0].shown, full);
    EXPECT_EQ(read.frames[1].rect, QRect(0, 0, 1, 1)) << "nothing changed: one pixel";
}

// A long run's count of frames passes int's range: it is taken whole, each
// frame asked for in turn until the export is cancelled.
TEST(GifEncoderTest, ACountOfFramesPastIntsRangeRunsUntilCancelled)
{
    QTemporaryDir dir;
    QImage white(4, 4, QImage::Format_RGB32);
    white.fill(Qt::white);
    const QString at = dir.filePath(QStringLiteral("long.gif"));
    std::vector<std::int64_t> asked, told;
    const QString problem = writeGif(
        4'000'000'000,
        [&](std::int64_t k) {
            asked.push_back(k);
            return white;
        },
        100, at,
        [&](std::int64_t done) {
            told.push_back(done);
            return done < 3;
        });
    EXPECT_EQ(problem, QString());
    EXPECT_EQ(told, (std::vector<std::int64_t>{0, 1, 2, 3}));
    EXPECT_EQ(asked, (std::vector<std::int64_t>{0, 1, 2}));
    EXPECT_FALSE(QFile::exists(at));
}

// A frame told where it changed is converted and compared only there: what
// lies outside is taken as the frame before.
TEST(GifEncoderTest, AFrameIsComparedOnlyWhereItIsToldItChanged)
{
    QImage before(10, 8, QImage::Format_RGB32);
    before.fill(Qt::white);
    QImage after = before;
    after.setPixel(2, 1, qRgb(255, 0, 0));
    after.setPixel(7, 6, qRgb(0, 0, 255));
    struct Case {
        const char* name;
        QRect told;
        QRect held; // the second frame's rectangle
    };
    const Case cases[] = {
        {"both changes", QRect(0, 0, 10, 8), QRect(QPoint(2, 1), QPoint(7, 6))},
        {"the red one", QRect(0, 0, 5, 5), QRect(2, 1, 1, 1)},
        {"past the frame", QRect(5, 5, 100, 100), QRect(7, 6, 1, 1)},
        {"none", QRect(), QRect(0, 0, 1, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GifEncoder encoder(100);
        ASSERT_EQ(encoder.addFrame(before, QRect(0, 0, 1, 1)), QString()) << "the first is taken whole";
        ASSERT_EQ(encoder.addFrame(after, c.told), QString());
        EXPECT_EQ(encoder.lastRect(), c.held);
        QString problem;
        const GifRead read = readGif(encoder.finish(&problem));
        ASSERT_TRUE(read.ok) << problem.toStdString();
        ASSERT_EQ(read.frames.size(), 2u);
        EXPECT_EQ(read.frames[0].shown, before);
        QImage shown = before;
        for (const QPoint p : {QPoint(2, 1), QPoint(7, 6)})
            if (c.told.contains(p))
                shown.setPixel(p, after.pixel(p));
        EXPECT_EQ(read.frames[1].shown, shown);
    }
}

// Told a rectangle that holds every change, the encoder writes the bytes it
// writes comparing whole frames: the palette in the order the colours first
// appear, the same rectangles.
TEST(GifEncoderTest, FramesToldWhereTheyChangedGiveTheSameBytes)
{
    QImage frame(12, 9, QImage::Format_RGB32);
    frame.fill(Qt::white);
    // Each step paints a rectangle; new colours come low and high, left and
    // right of those seen, and old ones come back.
    struct Paint {
        QRect rect;
        QRgb colour;
    };
    const Paint steps[] = {
        {QRect(8, 6, 2, 2), qRgb(0, 0, 255)},   {QRect(1, 1, 3, 1), qRgb(0, 128, 0)},
        {QRect(4, 2, 6, 5), qRgb(0, 100, 0)},   {QRect(9, 6, 1, 1), qRgb(0, 0, 255)},
        {QRect(0, 8, 12, 1), qRgb(255, 0, 0)},  {QRect(2, 3, 1, 1), qRgb(255, 255, 255)},
        {QRect(11, 0, 1, 9), qRgb(10, 20, 30)}, {QRect(5, 5, 1, 1), qRgb(0, 100, 0)},
    };
    GifEncoder whole(100), told(100);
    ASSERT_EQ(whole.addFrame(frame), QString());
    ASSERT_EQ(told.addFrame(frame, QRect()), QString());
    for (const Paint& p : steps) {
        SCOPED_TRACE(p.rect.x() * 100 + p.rect.y());
        for (int y = p.rect.top(); y <= p.rect.bottom(); ++y)
            for (int x = p.rect.left(); x <= p.rect.right(); ++x)
                frame.setPixel(x, y, p.colour);
        ASSERT_EQ(whole.addFrame(frame), QString());
        // A margin round the change, as a repaint gives.
        ASSERT_EQ(told.addFrame(frame, p.rect.adjusted(-1, 0, 0, 1)), QString());
        EXPECT_EQ(told.lastRect(), whole.lastRect());
    }
    QString a, b;
    EXPECT_EQ(told.finish(&a), whole.finish(&b));
    EXPECT_EQ(a, QString());
}

} // namespace
} // namespace disctrace::testing
