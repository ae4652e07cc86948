// "disctrace trace" of many images: the order of the reports whatever the
// jobs, the lists and standard input, the outputs under --out-dir, the
// statuses and --json.
#include "fake_codec.h"
#include "picture/gif.h"
#include "picture/picture.h"
#include "picture/qtpicturecodec.h"
#include "program/trace.h"
#include "worked_images.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace disctrace;
using namespace disctrace::testing;

namespace {

// Drives traceCommand over many images at once and checks reports, written files and statuses. The
// fixture writes images into a temporary folder, and its trace() runs the command on string
// streams that the tests read afterwards. The expected text of a batch is mostly built from
// alone(), which traces one image by itself, so the tests compare the batch with the single case
// and not with stored output. Both helpers use the same out and err, so a test must copy what it
// needs before the next call. The test on eight jobs goes round trace() to use Qt's codec in place
// of the fake one.
const std::string noStart = "You should have at least 2 blue edge pixels with a semi-continuous path between them.";

// The streams are members so that a test can look at them after trace() has returned the status.
// They hold the last run only.
struct TraceBatch : ::testing::Test {
    QTemporaryDir dir;
    FakePictureCodec codec;
    std::ostringstream out, err;
    std::istringstream in;

    std::string at(const std::string& name) const { return dir.filePath(QString::fromStdString(name)).toStdString(); }
    // Makes the folders on the way, so a name may be a path such as scans/2020/001.txt. The size
    // is passed with the bytes, which keeps the zero bytes of a list for --from0. The file is
    // closed when the function returns, before the caller can trace it. The check is an EXPECT
    // because ASSERT can't be used in a function that returns a value.
    std::string file(const std::string& name, const std::string& bytes)
    {
        const QString p = QString::fromStdString(at(name));
        QDir().mkpath(QFileInfo(p).path());
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), qint64(bytes.size()));
        return p.toStdString();
    }
    // A text image of the cells.
    std::string image(const std::string& name, const Cells& cells)
    {
        // One line for each cell, numbered row * 20 + column as on a grid 20 wide: the cell {10,
        // 10} becomes 210.
        std::string bytes;
        for (auto [r, c] : cells)
            bytes += " " + std::to_string(r * 20 + c) + " \r\n";
        return file(name, bytes);
    }
    // Starts each run with empty outputs. clear() is needed as well as str(): a run that read the
    // input to its end leaves the stream's end flag set, and new text alone wouldn't reset it, so
    // the next read would fail. The lists and the image named - are given the same stream.
    int trace(const std::vector<std::string>& args, const std::string& input = {})
    {
        out.str("");
        err.str("");
        in.clear();
        in.str(input);
        return traceCommand(args, TraceStreams{out, err, &in}, TraceTools{writeTracePng, makeTraceGif, &codec, &in});
    }
    // The report of one image traced by itself, which has no "image:" line before it. Status 3 is
    // let through, because an image with no start still gives a report; status 2 would mean it was
    // refused. It goes through trace(), so it overwrites out and err.
    std::string alone(const std::string& path, const std::vector<std::string>& options = {"--summary"})
    {
        std::vector<std::string> args = options;
        args.push_back(path);
        EXPECT_NE(trace(args), 2);
        return out.str();
    }
};

// The expected text is put together one image at a time in the order of the arguments, then
// compared with the whole batch on one job and on eight. Different shapes and two kinds of fault
// are mixed in, so a report that came out of turn would show.
TEST_F(TraceBatch, EachImageReportsInTheOrderGivenWhateverTheJobs)
{
    std::vector<std::string> args{"--runs", "2"};
    std::string expected;
    std::string expectedErr;
    for (int k = 0; k < 24; ++k) {
        // Good images of three shapes, one with no start, one missing.
        const std::string name = "i" + std::to_string(k) + ".txt";
        const Cells cells = k % 4 == 0 ? singleCell() : k % 4 == 1 ? dottedLine() : k % 4 == 2 ? gappedSquare() : Cells{{10, 10}};
        // Image 17 would have been a dotted line, 17 % 4 being 1, but image() isn't called for it
        // and the file never exists.
        const std::string path = k == 17 ? at("gone.txt") : image(name, cells);
        args.push_back(path);
        if (k == 17) {
            // The path stands twice: first the batch names the image at fault, then the reason
            // names the file it couldn't open. Standard output gets nothing for this image, not
            // even its "image:" line.
            expectedErr += "disctrace trace: " + path + ": cannot open \"" + path + "\": No such file or directory\n";
            continue;
        }
        expected += "image: " + path + "\n" + alone(path, {"--runs", "2"});
        // The message is expected twice because each of the two runs looks for a start and finds
        // none.
        if (k % 4 == 3)
            expectedErr += "disctrace trace: " + path + ": " + noStart + "\n" + "disctrace trace: " + path + ": " + noStart + "\n";
    }
    for (const char* jobs : {"1", "8"}) {
        SCOPED_TRACE(jobs);
        std::vector<std::string> withJobs{"--jobs", jobs};
        withJobs.insert(withJobs.end(), args.begin(), args.end());
        // The images without a start would give 3, but the missing one gives 2, which outranks it.
        EXPECT_EQ(trace(withJobs), 2);
        EXPECT_EQ(out.str(), expected);
        EXPECT_EQ(err.str(), expectedErr);
    }
}

// Qt's codec decodes on every job's thread at once, and each job draws and
// writes its own pictures: what they write is what one job writes.
TEST_F(TraceBatch, PicturesOnEightJobsWriteWhatOneJobWrites)
{
    std::vector<std::string> images;
    for (int k = 0; k < 16; ++k) {
        // Each picture has its own size, from 40 x 30 for the first to 85 x 60 for the last, so
        // output that landed under another image's name would differ.
        QImage picture(40 + 3 * k, 30 + 2 * k, QImage::Format_RGB32);
        picture.fill(Qt::white);
        // Black pixels in the bottom seven rows. For k = 0 they are a straight line along the last
        // row; for k = 1, column 5 is drawn 5 rows above it.
        for (int col = 5; col < picture.width() - 5 - k % 3; ++col)
            picture.setPixel(col, picture.height() - 1 - (col * k) % 7, qRgb(0, 0, 0));
        const QString path = dir.filePath(QStringLiteral("p%1.png").arg(k));
        ASSERT_TRUE(picture.save(path, "PNG"));
        images.push_back(path.toStdString());
    }
    // One codec object serves all jobs, so decoding with it must work from several threads at the
    // same time.
    const QtPictureCodec qtCodec;
    std::map<std::string, QByteArray> written[2];
    std::string reports[2];
    for (int j = 0; j < 2; ++j) {
        const std::string outDir = at(j == 0 ? "one" : "eight");
        // Each pass writes to a folder of its own, so the second can't overwrite the files of the
        // first or pass by finding them there.
        std::vector<std::string> args{"--summary", "--jobs", j == 0 ? "1" : "8", "--out-dir", outDir, "--write", "png,gif"};
        args.insert(args.end(), images.begin(), images.end());
        out.str("");
        err.str("");
        // Called directly because trace() would hand over the fake codec; that is why the streams
        // are emptied by hand above. No standard input is given, as no image or list here is read
        // from it.
        ASSERT_EQ(traceCommand(args, TraceStreams{out, err}, TraceTools{writeTracePng, makeTraceGif, &qtCodec}), 0)
            << err.str();
        reports[j] = out.str();
        for (const std::string& image : images)
            for (const char* suffix : {".png", ".gif"}) {
                // The image's path is absolute, so its own leading slash joins it to the folder.
                // The last 4 characters, .png, make way for the suffix.
                QFile f(QString::fromStdString(outDir + image.substr(0, image.size() - 4) + suffix));
                ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
                // The key leaves out the folder, which differs between the passes, so that the two
                // maps can be compared directly.
                written[j][image + suffix] = f.readAll();
            }
    }
    EXPECT_EQ(reports[1], reports[0]);
    // 16 images with two lines each, the "image:" line and one run line: 32.
    EXPECT_EQ(std::count(reports[0].begin(), reports[0].end(), '\n'), 32);
    // Compared inside EXPECT_TRUE so that a difference doesn't print the bytes of whole pictures.
    EXPECT_TRUE(written[1] == written[0]);
}

TEST_F(TraceBatch, ListsStandardInputAndTheEndOfOptions)
{
    const std::string one = image("one.txt", singleCell());
    const std::string dash = image("-dotted.txt", dottedLine());
    // Cell 24 * 30 + 7 = 727 is column 7 of the bottom row in a picture 30 wide and 25 high.
    const std::string picture = file("p.pbm", FakePictureCodec::picture([] {
        EdgeCells edge(GridSize{30, 25});
        edge.set(24 * 30 + 7);
        return edge;
    }()));
    const std::string oneAlone = alone(one);
    // With several images each report is headed by its path. The text is made once here and reused
    // for the ways of naming the same image below.
    const std::string oneReport = "image: " + one + "\n" + oneAlone;
    const std::string pictureReport = alone(picture);
    // After --, a name that starts with a dash is an image.
    ASSERT_EQ(trace({"--summary", "--", dash}), 0);
    const std::string dashReport = out.str();
    EXPECT_EQ(dashReport.substr(0, 22), "run 1: start=placed en");

    // The empty line in the list is skipped, and an image listed twice is traced and reported
    // twice.
    EXPECT_EQ(trace({"--summary", "--from", "-"}, one + "\n\n" + one + "\n"), 0);
    EXPECT_EQ(out.str(), oneReport + oneReport);
    // Added as single characters, the zero bytes become part of the string; inside a literal they
    // would end it.
    file("list0", one + '\0' + picture + '\0');
    EXPECT_EQ(trace({"--summary", "--from0", at("list0")}), 0);
    EXPECT_EQ(out.str(), oneReport + "image: " + picture + "\n" + pictureReport);
    // An image named on the command line and a list can be mixed, and the reports follow the order
    // of the arguments.
    EXPECT_EQ(trace({"--summary", one, "--from", "-"}, picture + "\n"), 0) << err.str();
    EXPECT_EQ(out.str(), oneReport + "image: " + picture + "\n" + pictureReport);

    // "-" reads the image itself: a picture by its first bytes, else text.
    const auto bytesOf = [](const std::string& path) {
        QFile f(QString::fromStdString(path));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    };
    // A lone - is reported like any single image, with no heading. Beside another image it gets
    // one, "image: -".
    EXPECT_EQ(trace({"--summary", "-"}, bytesOf(picture)), 0);
    EXPECT_EQ(out.str(), pictureReport);
    EXPECT_EQ(trace({"--summary", "-", one}, bytesOf(one)), 0);
    EXPECT_EQ(out.str(), "image: -\n" + oneAlone + oneReport);

    // Standard input is read once; a list that can't be read is refused.
    for (const std::vector<std::string>& twice : {std::vector<std::string>{"-", "-"}, {"--from", "-", "-"}}) {
        EXPECT_EQ(trace(twice), 2);
        EXPECT_EQ(err.str(), "disctrace trace: standard input can be read only once\n");
    }
    // A list that can't be opened refuses the whole command, so there is no image to name in the
    // message and nothing on standard output.
    EXPECT_EQ(trace({"--from", at("nolist")}), 2);
    EXPECT_EQ(err.str(), "disctrace trace: cannot open \"" + at("nolist") + "\": No such file or directory\n");
    EXPECT_EQ(out.str(), "");
}

TEST_F(TraceBatch, OutputsGoUnderTheFolderByTheImagesPaths)
{
    const std::string a = image("scans/2020/001.txt", gappedSquare());
    // Only the last extension is replaced: 002.v1.txt gives 002.v1.png and 002.v1.gif. Naming png
    // twice in --write is accepted too.
    const std::string b = image("scans/002.v1.txt", singleCell());
    const std::string outDir = at("out");
    ASSERT_EQ(trace({"--out-dir", outDir, "--write", "png,gif,png", "--summary", a, b}), 0) << err.str();
    // The absolute paths lose their leading slash under the folder.
    for (const std::string& name : {a.substr(0, a.size() - 4), b.substr(0, b.size() - 4)}) {
        for (const char* suffix : {".png", ".gif"}) {
            const QString written = QString::fromStdString(outDir + name + suffix);
            // A missing file has size 0 for QFileInfo, so this checks both that the file is there
            // and that it isn't empty.
            EXPECT_TRUE(QFileInfo(written).size() > 0) << written.toStdString();
        }
    }
    // Each picture is the one --png draws of that image alone.
    const std::string alonePng = at("alone.png");
    ASSERT_EQ(trace({"--png", alonePng, a}), 0);
    QFile drawn(QString::fromStdString(outDir + a.substr(0, a.size() - 4) + ".png")), single(QString::fromStdString(alonePng));
    ASSERT_TRUE(drawn.open(QIODevice::ReadOnly) && single.open(QIODevice::ReadOnly));
    EXPECT_EQ(drawn.readAll(), single.readAll());
}

// The output names are worked out from the paths for all images first, so a clash stops the
// command before it has printed or written anything.
TEST_F(TraceBatch, OutputsThatWouldCollideOrReplaceAnImageAreRefusedBeforeAnyWork)
{
    const std::string a = image("a.txt", singleCell());
    // These bytes are no picture. The clash over a.png has to be found from the names, without
    // reading the file.
    const std::string aBmp = file("a.bmp", "not read");
    const std::string up = dir.path().toStdString() + "/sub/../a.txt";
    const std::string outDir = at("out");
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // An output's name is the folder, the image's path without its extension, and the new suffix.
    // So a.txt and a.bmp meet in a.png, and an image given twice meets itself. b.png is created
    // while this table is built, before the first case runs.
    const Case cases[] = {
        // Two images of one base name write one file.
        {{"--out-dir", outDir, "--write", "png", a, aBmp},
         "\"" + a + "\" and \"" + aBmp + "\" would both write \"" + outDir + a.substr(0, a.size() - 4) + ".png\""},
        {{"--out-dir", outDir, "--write", "gif", a, a},
         "\"" + a + "\" and \"" + a + "\" would both write \"" + outDir + a.substr(0, a.size() - 4) + ".gif\""},
        {{"--out-dir", outDir, "--write", "png", up}, "\"" + up + "\" has .. in its path, which could lead out of --out-dir"},
        {{"--out-dir", outDir, "--write", "png", "-"}, "the image on standard input has no name to write under --out-dir"},
        // Under "/", the picture of b.png is b.png itself.
        {{"--out-dir", "/", "--write", "png", a, file("b.png", "old")},
         "\"" + at("b.png") + "\" would replace the image \"" + at("b.png") + "\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err);
        EXPECT_EQ(trace(c.args), 2);
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(err.str(), "disctrace trace: " + c.err + "\n");
    }
    // The folder itself mustn't appear either, and the image that would have been replaced must
    // still hold its old bytes.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(outDir)));
    QFile old(QString::fromStdString(at("b.png")));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old");
}

// The status is the most serious met: 2 over 1 over 3 over 0, with one image
// and with several, and every image is traced whatever the others did.
TEST_F(TraceBatch, TheStatusIsTheMostSeriousOfAllImages)
{
    const std::string good = image("good.txt", singleCell());
    const std::string none = image("none.txt", {{10, 10}});
    const std::string missing = at("missing.txt");
    // A plain file stands where --out-dir needs a folder, so nothing can be created below it and
    // every output fails. This gives status 1 without relying on file permissions.
    file("blocker", "a file where a folder should be");
    const std::vector<std::string> unwritable = {"--out-dir", at("blocker"), "--write", "png"};
    struct Case {
        std::vector<std::string> images;
        bool writes;
        int status;
    };
    // The pairs put neighbouring statuses against each other: 3 beats 0, a failed write beats 3,
    // and a missing image beats a failed write. The order of the images varies, so the status
    // can't simply be that of the last one.
    const Case cases[] = {
        {{good}, false, 0},
        {{none}, false, 3},
        {{missing}, false, 2},
        {{good}, true, 1},
        {{good, good}, false, 0},
        {{good, none}, false, 3},
        {{none, good, missing}, false, 2},
        {{good, none}, true, 1},
        {{missing, none}, true, 2},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--summary", "--runs", "1"};
        if (c.writes)
            args.insert(args.end(), unwritable.begin(), unwritable.end());
        std::string joined;
        for (const std::string& i : c.images) {
            args.push_back(i);
            joined += i + " ";
        }
        SCOPED_TRACE(joined + (c.writes ? "with outputs" : ""));
        EXPECT_EQ(trace(args), c.status);
        // Each image that could be read was traced, with or without a start,
        // and each that met a fault is named on standard error.
        const std::string report = out.str();
        const std::string said = err.str();
        // A single image without outputs has no "image:" line to look for, so only the presence of
        // its run line is checked. With --out-dir even a single image is reported in the form for
        // several, and goes on to the loop below.
        if (c.images.size() == 1 && !c.writes) {
            EXPECT_EQ(report.find("run 1: start=") != std::string::npos, c.images[0] != missing);
            continue;
        }
        for (const std::string& i : c.images) {
            EXPECT_EQ(report.find("image: " + i + "\nrun 1: start=") != std::string::npos, i != missing) << report;
            // A good image is named on standard error only when its outputs couldn't be written.
            EXPECT_EQ(said.find("disctrace trace: " + i + ": ") != std::string::npos, i != good || c.writes) << said;
        }
    }
}

// One object a run, whose fields are those of the run line.
TEST_F(TraceBatch, JsonLinesCarryTheRunLinesFields)
{
    const std::string square = image("square.txt", gappedSquare());
    const std::string none = image("none.txt", {{10, 10}});
    ASSERT_EQ(trace({"--runs", "2", "--radius", "3", "--json", square, none}), 3);
    // Copied now, because the calls of alone() below overwrite out.
    const std::string lines = out.str();
    std::vector<std::string> runLines;
    // The same images and options with --summary in place of --json give the run lines to compare
    // with. The last read finds only the end of the text and leaves the line empty, so it is left
    // out.
    for (const std::string& path : {square, none})
        for (std::istringstream report(alone(path, {"--runs", "2", "--radius", "3", "--summary"})); !report.eof();) {
            std::string line;
            if (std::getline(report, line) && !line.empty())
                runLines.push_back(line);
        }
    std::istringstream json(lines);
    std::size_t k = 0;
    for (std::string line; std::getline(json, line); ++k) {
        // Guards the index into runLines against too many objects; the check of k after the loop
        // finds too few.
        ASSERT_LT(k, runLines.size());
        QJsonParseError error;
        const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError) << line;
        // QJsonObject gives its keys sorted, so the list is in alphabetical order and a field
        // added to the output must be put in its place here.
        EXPECT_EQ(o.keys(), (QStringList{"blue", "centre", "darkGreen", "end", "green", "heading", "height", "path",
                                         "pauses", "radius", "run", "start", "startRow", "steps", "width"}));
        const auto pair = [&](const char* key) {
            const QJsonArray a = o[QLatin1String(key)].toArray();
            return std::to_string(a[0].toInt()) + "," + std::to_string(a[1].toInt());
        };
        // The run line is built again from the object's fields and must match to the letter, so
        // the two forms can't drift apart unnoticed.
        const std::string rebuilt = "run " + std::to_string(o["run"].toInt()) + ": start=" + o["start"].toString().toStdString()
                                    + " end=" + o["end"].toString().toStdString() + " steps="
                                    + std::to_string(o["steps"].toInteger()) + " pauses=" + std::to_string(o["pauses"].toInteger())
                                    + " centre=" + pair("centre") + " heading=" + pair("heading")
                                    + " startRow=" + std::to_string(o["startRow"].toInt());
        EXPECT_EQ(rebuilt, runLines[k]);
        // Two runs an image: objects 0 and 1 belong to the square, 2 and 3 to the lone cell.
        EXPECT_EQ(o["path"].toString().toStdString(), k < 2 ? square : none);
        EXPECT_EQ(o["width"].toInt(), 20);
        EXPECT_EQ(o["height"].toInt(), 20);
        EXPECT_EQ(o["radius"].toInt(), 3);
    }
    EXPECT_EQ(k, runLines.size());
    // The counts after each run: the square's first run leaves no blue cell,
    // and the lone cell with no start stays blue.
    std::istringstream again(lines);
    // Dark green, green and blue, in this order, for each run. Entry 0 is the square's first run
    // and entry 2 the first run of the image without a start.
    std::vector<std::array<int, 3>> counts;
    for (std::string line; std::getline(again, line);) {
        const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
        counts.push_back({o["darkGreen"].toInt(), o["green"].toInt(), o["blue"].toInt()});
    }
    ASSERT_EQ(counts.size(), 4u);
    EXPECT_EQ(counts[0][0], 26);
    EXPECT_EQ(counts[0][2], 0);
    EXPECT_GT(counts[0][1], 0);
    EXPECT_EQ(counts[2], (std::array<int, 3>{0, 0, 1}));
}

} // namespace
