// The animation of "trace --gif", read back with giflib's decoder: a frame
// before the last run's first step and one after each, the last one the
// picture of "trace --png"; the delay, the palette, the changed rectangles,
// and writes that fail.
#include "fake_codec.h"
#include "follower/trace.h"
#include "gif_reader.h"
#include "grid/imagefolder.h"
#include "window/gif.h"
#include "window/picture.h"
#include "worked_images.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace disctrace::testing {
namespace {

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
        const QPoint corner((CellGrid::marginCells + 1) * c.cellPixels, CellGrid::marginCells * c.cellPixels);
        const QPoint middle = corner + QPoint(c.cellPixels / 2, c.cellPixels / 2);
        EXPECT_EQ(QColor(picture.pixel(middle)), QColor(0, 0, 255));
        EXPECT_EQ(QColor(picture.pixel(corner)), c.cellPixels >= 4 ? QColor(Qt::black) : QColor(0, 0, 255));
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

} // namespace
} // namespace disctrace::testing
