// What `disctrace trace` prints and writes, pinned: for every example with
// 1 to 4 runs, and for a few hundred images and pictures made from a fixed
// seed, the digests of its standard output, its standard error, its exit
// status and the --png and --gif files it writes must be those of the
// committed table tests/trace_digests.txt. Any change to a run, a grid, a
// picture or an animation shows here as the cases whose digests moved.
//
// To write the table anew (only for a change meant to alter the outputs),
// run this test with DISCTRACE_WRITE_DIGESTS set to the table's path.
#include "seeded_random.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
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
};

std::vector<Case> cases()
{
    std::vector<Case> all;
    const QDir examples(QStringLiteral(DISCTRACE_EXAMPLES));
    for (const QString& file : examples.entryList(QDir::Files, QDir::Name)) {
        QFile f(examples.filePath(file));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        const QByteArray bytes = f.readAll();
        for (int runs = 1; runs <= 4; ++runs)
            all.push_back({file.toStdString(), bytes, runs});
    }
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

// One table line: name runs input status stdout stderr png gif.
QByteArray traced(const Case& c, const QDir& folder, QProcess& p)
{
    const QString base = QString::fromStdString(c.name);
    return QByteArray::fromStdString(c.name) + ' ' + QByteArray::number(c.runs) + ' ' + digest(c.bytes) + ' '
           + (p.exitStatus() == QProcess::NormalExit ? QByteArray::number(p.exitCode()) : QByteArray("crashed"))
           + ' ' + digest(p.readAllStandardOutput()) + ' ' + digest(p.readAllStandardError()) + ' '
           + fileDigest(folder.filePath(base + QStringLiteral(".out.png"))) + ' '
           + fileDigest(folder.filePath(base + QStringLiteral(".out.gif")));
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
            p->start(QStringLiteral(DISCTRACE_PROGRAM),
                     {QStringLiteral("trace"), QStringLiteral("--runs"), QString::number(c.runs), QStringLiteral("--png"),
                      base + QStringLiteral(".out.png"), QStringLiteral("--gif"), base + QStringLiteral(".out.gif"), base});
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

TEST(TraceDigests, EveryExampleAndGeneratedImageTracesAsTheTableSays)
{
    const std::vector<Case> all = cases();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const std::vector<QByteArray> lines = traceAll(all, QDir(root.path()));

    const QByteArray writeTo = qgetenv("DISCTRACE_WRITE_DIGESTS");
    if (!writeTo.isEmpty()) {
        QFile table(QString::fromLocal8Bit(writeTo));
        ASSERT_TRUE(table.open(QIODevice::WriteOnly | QIODevice::Truncate));
        table.write("# name runs input status stdout stderr png gif: SHA-256 digests of what disctrace trace\n"
                    "# --runs RUNS --png NAME.out.png --gif NAME.out.gif NAME printed and wrote\n");
        for (const QByteArray& line : lines)
            table.write(line + '\n');
        ASSERT_TRUE(table.flush());
        GTEST_SKIP() << "wrote " << lines.size() << " cases to " << writeTo.toStdString();
    }

    QFile table(QStringLiteral(DISCTRACE_TRACE_DIGESTS));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly)) << "no table of digests";
    std::map<std::string, QByteArray> expected;
    for (const QByteArray& line : table.readAll().split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QByteArray key = line.left(line.indexOf(' ', line.indexOf(' ') + 1));
        expected[key.toStdString()] = line;
    }
    ASSERT_EQ(expected.size(), lines.size()) << "the table has another number of cases";
    int differing = 0;
    for (const QByteArray& line : lines) {
        const std::string key = line.left(line.indexOf(' ', line.indexOf(' ') + 1)).toStdString();
        const auto it = expected.find(key);
        if (it == expected.end() || it->second != line) {
            if (++differing <= 20)
                ADD_FAILURE() << "traced: " << line.toStdString() << "\ntable:  "
                              << (it == expected.end() ? std::string("(none)") : it->second.toStdString());
        }
    }
    EXPECT_EQ(differing, 0) << "cases whose outputs differ from the table";
}

} // namespace
} // namespace disctrace::testing
