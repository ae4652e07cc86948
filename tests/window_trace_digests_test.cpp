// What `disctrace trace` prints and writes, pinned: for every example with
// 1 to 4 runs, and for a few hundred images and pictures made from a fixed
// seed, the digests of its standard output, its standard error, its exit
// status and the --png and --gif files it writes must be those of the
// committed table tests/trace_digests.txt. Any change to a run, a grid, a
// picture or an animation shows here as the cases whose digests moved.
//
// A second table, tests/trace_radii_digests.txt, pins the same at radii 1,
// 4 and 9, with and without --start anywhere, beside the digests of the
// pixels the --png and --gif files decode to, which stay whatever way the
// files are encoded.
//
// To write a table anew (only for a change meant to alter the outputs),
// run its test with DISCTRACE_WRITE_DIGESTS set to the table's path.
#include "gif_reader.h"
#include "seeded_random.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <gif_lib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace disctrace::testing {
namespace {


struct Shape {
    int width = 20;
    int height = 20;
    std::vector<bool> ink;
    void set(int row, int col)
    {
        if (row >= 0 && row < height && col >= 0 && col < width)
            ink[std::size_t(row * width + col)] = true;
    }
};

// A line of cells from (r0, c0) to (r1, c1), each left out with the chance
// of a gap.
void line(Shape& s, SeededRandom& rnd, int r0, int c0, int r1, int c1, int gapPercent)
{
    const int dr = std::abs(r1 - r0), dc = std::abs(c1 - c0);
    const int sr = r0 < r1 ? 1 : -1, sc = c0 < c1 ? 1 : -1;
    int err = dc - dr;
    for (;;) {
        if (!rnd.chance(gapPercent))
            s.set(r0, c0);
        if (r0 == r1 && c0 == c1)
            return;
        const int e2 = 2 * err;
        if (e2 > -dr) {
            err -= dr;
            c0 += sc;
        }
        if (e2 < dc) {
            err += dc;
            r0 += sr;
        }
    }
}

// Paths such as people draw and scan: polylines and outlines that mostly
// reach the bottom row, with gaps, and some loose dots.
Shape makeShape(SeededRandom& rnd, int width, int height)
{
    Shape s;
    s.width = width;
    s.height = height;
    s.ink.assign(std::size_t(width * height), false);
    const int shapes = rnd.between(1, 3);
    for (int k = 0; k < shapes; ++k) {
        const int gap = rnd.chance(30) ? 0 : rnd.between(5, 40);
        switch (rnd.below(3)) {
        case 0: { // a polyline from the bottom row
            int r = height - 1, c = rnd.below(width);
            for (int seg = rnd.between(1, 6); seg > 0; --seg) {
                const int nr = rnd.below(height), nc = rnd.below(width);
                line(s, rnd, r, c, nr, nc, gap);
                r = nr;
                c = nc;
            }
            break;
        }
        case 1: { // an outline standing on the bottom row, or floating
            const int top = rnd.below(height - 2), left = rnd.below(width - 2);
            const int bottom = rnd.chance(70) ? height - 1 : rnd.between(top + 2, height - 1);
            const int right = rnd.between(left + 2, width - 1);
            line(s, rnd, top, left, top, right, gap);
            line(s, rnd, top, right, bottom, right, gap);
            line(s, rnd, bottom, right, bottom, left, gap);
            line(s, rnd, bottom, left, top, left, gap);
            break;
        }
        default: { // dots
            const int dots = rnd.between(1, width * height / 12 + 1);
            for (int d = 0; d < dots; ++d)
                s.set(rnd.below(height), rnd.below(width));
            break;
        }
        }
    }
    return s;
}

QByteArray textImage(const Shape& s)
{
    QByteArray text;
    for (std::size_t i = 0; i < s.ink.size(); ++i)
        if (s.ink[i])
            text += ' ' + QByteArray::number(qulonglong(i)) + " \r\n";
    return text;
}

// The shape as a picture of some kind: ink of several colours (some of
// them half transparent) on white or transparent paper, with light specks
// that are no ink, in one of the formats pictures come in.
QByteArray picture(const Shape& s, SeededRandom& rnd, const char* format)
{
    const bool alpha = std::string(format) == "png" && rnd.chance(40);
    QImage image(s.width, s.height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.fill(alpha && rnd.chance(50) ? qRgba(0, 0, 0, 0) : qRgb(255, 255, 255));
    const QRgb inks[] = {qRgb(0, 0, 0), qRgb(0, 0, 255), qRgb(60, 60, 60), qRgb(20, 40, 120), qRgba(0, 0, 0, 200)};
    const int inkKinds = alpha ? 5 : 4;
    for (int row = 0; row < s.height; ++row)
        for (int col = 0; col < s.width; ++col) {
            if (s.ink[std::size_t(row * s.width + col)])
                image.setPixel(col, row, inks[rnd.below(inkKinds)]);
            else if (rnd.chance(3))
                image.setPixel(col, row, qRgb(200, 200, 210));
        }
    if (std::string(format) == "png" && rnd.chance(30))
        image = image.convertToFormat(QImage::Format_Indexed8);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format, std::string(format) == "jpg" ? 92 : -1)) << format;
    return bytes;
}

struct Case {
    std::string name; // the file traced, in the case's folder
    QByteArray bytes;
    int runs = 1;
    int radius = 0;         // 0: no --radius
    bool anywhere = false;  // --start anywhere
};

Case readCase(const QDir& folder, const QString& file, int runs)
{
    QFile f(folder.filePath(file));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
    return {file.toStdString(), f.readAll(), runs};
}

std::vector<Case> cases()
{
    std::vector<Case> all;
    const QDir examples(QStringLiteral(DISCTRACE_EXAMPLES));
    for (const QString& file : examples.entryList(QDir::Files, QDir::Name))
        for (int runs = 1; runs <= 4; ++runs)
            all.push_back(readCase(examples, file, runs));
    SeededRandom rnd(20261224);
    for (int i = 0; i < 200; ++i) {
        const Shape s = makeShape(rnd, 20, 20);
        all.push_back({"text" + std::to_string(i) + ".txt", textImage(s), rnd.between(1, 4)});
    }
    const char* const formats[] = {"png", "png", "png", "bmp", "ppm", "jpg"};
    for (int i = 0; i < 150; ++i) {
        const char* format = formats[rnd.below(6)];
        const Shape s = makeShape(rnd, rnd.between(3, 100), rnd.between(3, 100));
        const QByteArray bytes = picture(s, rnd, format);
        all.push_back({"picture" + std::to_string(i) + "." + format, bytes, rnd.between(1, 4)});
    }
    return all;
}

constexpr int radii[] = {1, 4, 9};

// Every example and fixture at each radius, with and without the inner
// start; then images and pictures of another seed, each at one of them.
std::vector<Case> radiusCases()
{
    std::vector<Case> all;
    for (const char* folderPath : {DISCTRACE_EXAMPLES, DISCTRACE_FIXTURES}) {
        const QDir folder{QString::fromUtf8(folderPath)};
        for (const QString& file : folder.entryList(QDir::Files, QDir::Name))
            for (int radius : radii)
                for (bool anywhere : {false, true}) {
                    Case c = readCase(folder, file, 2);
                    c.radius = radius;
                    c.anywhere = anywhere;
                    all.push_back(c);
                }
    }
    SeededRandom rnd(20261225);
    const char* const formats[] = {"png", "png", "png", "bmp", "ppm", "jpg"};
    for (int i = 0; i < 300; ++i) {
        const bool text = i % 3 == 0;
        const char* format = formats[rnd.below(6)];
        const Shape s = text ? makeShape(rnd, 20, 20) : makeShape(rnd, rnd.between(3, 90), rnd.between(3, 90));
        Case c;
        c.name = text ? "text" + std::to_string(i) + ".txt" : "picture" + std::to_string(i) + "." + format;
        c.bytes = text ? textImage(s) : picture(s, rnd, format);
        c.runs = rnd.between(1, 3);
        c.radius = radii[i / 3 % 3];
        c.anywhere = i / 9 % 2 == 1;
        all.push_back(c);
    }
    return all;
}

QByteArray digest(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

QByteArray fileDigest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "-";
    return digest(f.readAll());
}

QByteArray imageBytes(const QImage& image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QByteArray bytes = QByteArray::number(argb.width()) + 'x' + QByteArray::number(argb.height()) + ':';
    for (int y = 0; y < argb.height(); ++y)
        bytes.append(reinterpret_cast<const char*>(argb.constScanLine(y)), argb.width() * 4);
    return bytes;
}

// What the picture shows, pixel by pixel, however it is encoded.
QByteArray pngPixelDigest(const QString& path)
{
    QImage image;
    if (!image.load(path, "png"))
        return "-";
    return digest(imageBytes(image));
}

// Each frame's rectangle, its pixels and how long it shows, read with giflib:
// what the animation shows, whatever palette it is written with.
QByteArray gifPixelDigest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "-";
    const GifFile file = slurpGif(f.readAll());
    if (!file)
        return "unreadable";
    GifFileType* const gif = file.get();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray pixels;
    for (int k = 0; k < gif->ImageCount; ++k) {
        const SavedImage& image = gif->SavedImages[k];
        GraphicsControlBlock control{};
        const int delay = DGifSavedExtensionToGCB(gif, k, &control) == GIF_OK ? control.DelayTime : -1;
        const GifImageDesc& d = image.ImageDesc;
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        pixels.resize(qsizetype(d.Width) * d.Height * 3);
        for (qsizetype i = 0; i < qsizetype(d.Width) * d.Height; ++i) {
            const GifColorType c = map->Colors[image.RasterBits[i]];
            pixels[3 * i] = char(c.Red);
            pixels[3 * i + 1] = char(c.Green);
            pixels[3 * i + 2] = char(c.Blue);
        }
        hash.addData(QByteArray::number(delay) + ' ' + QByteArray::number(d.Left) + ' ' + QByteArray::number(d.Top)
                     + ' ' + QByteArray::number(d.Width) + ' ' + QByteArray::number(d.Height) + ':');
        hash.addData(pixels);
    }
    const QByteArray size = QByteArray::number(gif->SWidth) + 'x' + QByteArray::number(gif->SHeight);
    return size + ':' + hash.result().toHex();
}

// One table line: name runs [radius start] input status stdout stderr png
// gif [png-pixels gif-pixels].
QByteArray traced(const Case& c, const QDir& folder, QProcess& p)
{
    const QString base = QString::fromStdString(c.name);
    const QString png = folder.filePath(base + QStringLiteral(".out.png"));
    const QString gif = folder.filePath(base + QStringLiteral(".out.gif"));
    QByteArray line = QByteArray::fromStdString(c.name) + ' ' + QByteArray::number(c.runs) + ' ';
    if (c.radius > 0)
        line += QByteArray::number(c.radius) + ' ' + (c.anywhere ? "anywhere " : "border ");
    line += digest(c.bytes) + ' '
            + (p.exitStatus() == QProcess::NormalExit ? QByteArray::number(p.exitCode()) : QByteArray("crashed"))
            + ' ' + digest(p.readAllStandardOutput()) + ' ' + digest(p.readAllStandardError()) + ' '
            + fileDigest(png) + ' ' + fileDigest(gif);
    if (c.radius > 0)
        line += ' ' + pngPixelDigest(png) + ' ' + gifPixelDigest(gif);
    return line;
}

std::vector<QByteArray> traceAll(const std::vector<Case>& all, const QDir& root)
{
    std::vector<QByteArray> lines(all.size());
    // A few at once: each is a process of its own, in a folder of its own,
    // named by relative paths, so nothing of the machine is in the outputs.
    constexpr std::size_t atOnce = 8;
    for (std::size_t first = 0; first < all.size(); first += atOnce) {
        std::vector<std::unique_ptr<QProcess>> running;
        std::vector<QDir> folders;
        for (std::size_t i = first; i < std::min(all.size(), first + atOnce); ++i) {
            const Case& c = all[i];
            const QString sub = QString::number(i);
            EXPECT_TRUE(root.mkpath(sub));
            const QDir folder(root.filePath(sub));
            const QString base = QString::fromStdString(c.name);
            QFile image(folder.filePath(base));
            EXPECT_TRUE(image.open(QIODevice::WriteOnly) && image.write(c.bytes) == c.bytes.size());
            image.close();
            auto p = std::make_unique<QProcess>();
            p->setWorkingDirectory(folder.path());
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            p->setProcessEnvironment(env);
            QStringList args{QStringLiteral("trace"), QStringLiteral("--runs"), QString::number(c.runs)};
            if (c.radius > 0)
                args << QStringLiteral("--radius") << QString::number(c.radius) << QStringLiteral("--start")
                     << (c.anywhere ? QStringLiteral("anywhere") : QStringLiteral("border"));
            args << QStringLiteral("--png") << base + QStringLiteral(".out.png") << QStringLiteral("--gif")
                 << base + QStringLiteral(".out.gif") << base;
            p->start(QStringLiteral(DISCTRACE_PROGRAM), args);
            running.push_back(std::move(p));
            folders.push_back(folder);
        }
        for (std::size_t k = 0; k < running.size(); ++k) {
            QProcess& p = *running[k];
            // A bound on a hang, not on speed.
            if (!p.waitForFinished(120000)) {
                p.kill();
                p.waitForFinished();
            }
            lines[first + k] = traced(all[first + k], folders[k], p);
        }
    }
    return lines;
}

// The key of a table line: all before its input's digest.
std::string keyOf(const QByteArray& line, int keyWords)
{
    int at = -1;
    for (int k = 0; k < keyWords; ++k)
        at = line.indexOf(' ', at + 1);
    return line.left(at).toStdString();
}

void expectTable(const std::vector<Case>& all, const char* tablePath, const QByteArray& header, int keyWords)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const std::vector<QByteArray> lines = traceAll(all, QDir(root.path()));

    const QByteArray writeTo = qgetenv("DISCTRACE_WRITE_DIGESTS");
    if (!writeTo.isEmpty() && QFileInfo(QString::fromLocal8Bit(writeTo)).fileName() == QFileInfo(QString::fromUtf8(tablePath)).fileName()) {
        QFile table(QString::fromLocal8Bit(writeTo));
        ASSERT_TRUE(table.open(QIODevice::WriteOnly | QIODevice::Truncate));
        table.write(header);
        for (const QByteArray& line : lines)
            table.write(line + '\n');
        ASSERT_TRUE(table.flush());
        GTEST_SKIP() << "wrote " << lines.size() << " cases to " << writeTo.toStdString();
    }

    QFile table(QString::fromUtf8(tablePath));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly)) << "no table of digests";
    std::map<std::string, QByteArray> expected;
    for (const QByteArray& line : table.readAll().split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        expected[keyOf(line, keyWords)] = line;
    }
    ASSERT_EQ(expected.size(), lines.size()) << "the table has another number of cases";
    int differing = 0;
    for (const QByteArray& line : lines) {
        const auto it = expected.find(keyOf(line, keyWords));
        if (it == expected.end() || it->second != line) {
            if (++differing <= 20)
                ADD_FAILURE() << "traced: " << line.toStdString() << "\ntable:  "
                              << (it == expected.end() ? std::string("(none)") : it->second.toStdString());
        }
    }
    EXPECT_EQ(differing, 0) << "cases whose outputs differ from the table";
}

TEST(TraceDigests, EveryExampleAndGeneratedImageTracesAsTheTableSays)
{
    expectTable(cases(), DISCTRACE_TRACE_DIGESTS,
                "# name runs input status stdout stderr png gif: SHA-256 digests of what disctrace trace\n"
                "# --runs RUNS --png NAME.out.png --gif NAME.out.gif NAME printed and wrote\n",
                2);
}

TEST(TraceDigests, EveryRadiusAndStartTracesAsTheTableSays)
{
    expectTable(radiusCases(), DISCTRACE_TRACE_RADII_DIGESTS,
                "# name runs radius start input status stdout stderr png gif png-pixels gif-pixels: SHA-256\n"
                "# digests of what disctrace trace --runs RUNS --radius RADIUS --start START --png NAME.out.png\n"
                "# --gif NAME.out.gif NAME printed and wrote, and of the pixels the two files show\n",
                4);
}

} // namespace
} // namespace disctrace::testing
