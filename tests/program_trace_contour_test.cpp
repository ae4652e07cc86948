// "trace --contour" and the contour kinds of --write, on the example images
// and the fixtures: the CSV in the order of painting a recorded run of the
// image shows, the JSON's fields those of the run's line, the SVG valid with
// the track as its one polyline; the three written under --out-dir are what
// --contour writes.
#include "contour_checks.h"
#include "fakes.h"
#include "follower/headless.h"
#include "grid/imagefolder.h"
#include "grid/picturecodec.h"
#include "picture/qtpicturecodec.h"
#include "program/trace.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

using namespace disctrace;
using namespace disctrace::testing;

namespace {

// A file that can't be opened gives empty bytes, just as an empty file does, so a caller has to
// check for emptiness before comparing two results: two missing files would compare equal.
QByteArray bytesAt(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A parse error is recorded with EXPECT because ASSERT can't be used in a function that returns a
// value. Bytes that don't parse give an empty object, so look-ups in it yield undefined values
// rather than stopping the test here.
QJsonObject jsonObject(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    return doc.object();
}

// The image's run as the window makes it, with its record.
struct RecordedRun {
    // The dialogs, clock and event pump stand before the tracer because members are initialised in
    // the order of declaration, and the tracer's initializer is handed all three.
    SilentDialogs dialogs;
    StillClock clock;
    NoEvents pump;
    Tracer tracer{std::string(), dialogs, clock, pump};

    explicit RecordedRun(const std::string& path)
    {
        const QtPictureCodec codec;
        // A text image is read straight from its path; anything else is read as bytes and decoded
        // with the Qt codec, so the .txt, .png and .pbm parameters can share this constructor.
        const ImageRead image = isTextImageName(path) ? ImageFolder::readImage(path)
                                                      : readPicture(ImageFolder::readFileBytes(path), &codec);
        tracer.setUpRings();
        tracer.setPauseCaption("0");
        (void)tracer.startNextFrom(image);
    }
};

class TraceContour : public ::testing::TestWithParam<const char*> {
protected:
    QTemporaryDir dir;
    std::string at(const std::string& name) const { return dir.filePath(QString::fromStdString(name)).toStdString(); }
};

TEST_P(TraceContour, EachFormatIsTheLastRunsContour)
{
    const std::string image = GetParam();
    // Read here first: Qt's image plugins, with no application to own them,
    // are loaded on this thread rather than a job's, which ends before them.
    const RecordedRun recorded(image);
    // Just a name at this point: the program has to make the folder itself, and the image's
    // folders below it.
    const std::string outDir = at("out");
    std::ostringstream out, err;
    ASSERT_EQ(traceProgram({"--json", "--out-dir", outDir, "--write", "csv,json,svg", image}, out, err), 0)
        << err.str();
    const QJsonObject run = jsonObject(QByteArray::fromStdString(out.str()));
    std::map<std::string, QByteArray> written;
    for (const char* kind : {"csv", "json", "svg"}) {
        // The image's path, less its ending, follows the output folder with no separator put
        // between, so it has to begin with one. For "/e/single.txt" the files are
        // OUT/e/single.csv, OUT/e/single.json and OUT/e/single.svg.
        const std::string under = outDir + image.substr(0, image.rfind('.')) + "." + kind;
        written[kind] = bytesAt(under);
        ASSERT_FALSE(written[kind].isEmpty()) << under;
        const std::string alone = at(std::string("alone.") + kind);
        std::ostringstream aloneOut, aloneErr;
        // The three calls differ just in the ending of the output's name, so that ending has to
        // pick the format. The bytes must match exactly, and the check for emptiness above keeps
        // two failed reads from passing as equal.
        ASSERT_EQ(traceProgram({"--summary", "--contour", alone, image}, aloneOut, aloneErr), 0) << aloneErr.str();
        EXPECT_EQ(bytesAt(alone), written[kind]) << kind;
    }

    const std::string csv = written["csv"].toStdString();
    expectCsvFollowsTheRecord(csv, recorded.tracer);
    const CsvContour contour = readContourCsv(csv);

    const QJsonObject json = jsonObject(written["json"]);
    for (const char* key : {"width", "height", "radius", "end"})
        EXPECT_EQ(json[key], run[key]) << key;
    const QJsonArray cells = json["contour"].toArray();
    ASSERT_EQ(cells.size(), qsizetype(contour.cells.size()));
    std::map<QString, int> kinds;
    // The CSV was checked against the recorded run, so it is the yardstick for the JSON: the same
    // cells in the same order, each as [row, col, kind]. The kinds are tallied on the way.
    for (qsizetype k = 0; k < cells.size(); ++k) {
        const QJsonArray c = cells[k].toArray();
        const auto& [cell, kind] = contour.cells[std::size_t(k)];
        EXPECT_EQ(c, (QJsonArray{cell.row, cell.col, QString::fromStdString(kind)})) << "cell " << k;
        ++kinds[c[2].toString()];
    }
    // The run's line calls "darkGreen" what the contour calls "contact". Indexing the map adds an
    // absent kind as 0, so an image without such cells still compares with a count of 0.
    EXPECT_EQ(kinds["contact"], run["darkGreen"].toInt());
    EXPECT_EQ(kinds["green"], run["green"].toInt());
    const QJsonArray track = json["track"].toArray();
    ASSERT_EQ(track.size(), qsizetype(contour.track.size()));
    // One track point for each step, the last where the run ended: for single.txt, 19 points
    // ending at [23, 9], so the SVG's line below has 20.
    ASSERT_EQ(track.size(), run["steps"].toInt());
    EXPECT_EQ(track.last().toArray(), run["centre"].toArray());

    const QByteArray& svg = written["svg"];
    EXPECT_TRUE(QSvgRenderer(svg).isValid());
    int polylines = 0;
    const std::vector<QPointF> points = polylinePoints(svg, polylines);
    EXPECT_EQ(polylines, 1);
    ASSERT_EQ(points.size(), contour.track.size() + 1) << "the centre the run began on, then the track";
    // A disc's centre can lie outside the image, as row 23 does when the start row is the bottom
    // one, 19. The margin therefore goes into each expected SVG point.
    const int margin = recorded.tracer.disc().marginCells();
    EXPECT_EQ(points.front(), svgPoint(recorded.tracer.record().discAt(0).centre(), margin));
    for (std::size_t k = 0; k < contour.track.size(); ++k)
        EXPECT_EQ(points[k + 1], svgPoint(contour.track[k], margin)) << "point " << k;
}

INSTANTIATE_TEST_SUITE_P(
    Worked, TraceContour,
    ::testing::Values(DISCTRACE_EXAMPLES "/single.txt", DISCTRACE_EXAMPLES "/dotted.txt",
                      DISCTRACE_EXAMPLES "/gapped-square.txt", DISCTRACE_EXAMPLES "/letter-a.txt",
                      DISCTRACE_EXAMPLES "/spiral.txt", DISCTRACE_EXAMPLES "/cup-40x30.png",
                      DISCTRACE_EXAMPLES "/house-64x64.png", DISCTRACE_EXAMPLES "/arch-96x48.png",
                      DISCTRACE_FIXTURES "/cup-10x7.pbm", DISCTRACE_FIXTURES "/square-gap4.txt"),
    [](const auto& info) {
        // GoogleTest wants unique names of letters, digits and underscores. Keeping the ending
        // helps tell files apart: "cup-40x30.png" becomes cup_40x30_png and "cup-10x7.pbm" becomes
        // cup_10x7_pbm.
        std::string name = std::string(info.param).substr(std::string(info.param).rfind('/') + 1);
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

// A contour that can't be written ends the trace with status 1 and the
// file's name and reason, the runs reported.
TEST(TraceContourFailure, IsStatusOneNamingTheFile)
{
    QTemporaryDir dir;
    // The ending is a valid one and the arguments are in order, but the folder isn't there, so the
    // trace runs and the failure comes at the writing.
    const std::string missing = dir.filePath(QStringLiteral("no-folder/contour.json")).toStdString();
    std::ostringstream out, err;
    EXPECT_EQ(traceProgram({"--summary", "--contour", missing, DISCTRACE_EXAMPLES "/single.txt"}, out, err), 1);
    EXPECT_EQ(out.str(), "run 1: start=placed end=limit steps=19 pauses=18 centre=23,9 heading=0,1 startRow=19\n");
    EXPECT_EQ(err.str(), "disctrace trace: Could not write the file \"" + missing + "\": No such file or directory\n");
}

} // namespace
