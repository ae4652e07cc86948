// The contour files of a run: the CSV in the order of painting, as the
// run's record shows it, the JSON read back, and the SVG, whose drawing is
// the PNG's pixel for pixel and whose polyline is the track.
#include "contour_checks.h"
#include "follower/runcontour.h"
#include "picture/contourwriters.h"
#include "picture/picture.h"
#include "tracer_fixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>


namespace disctrace::testing {
namespace {

// Runs a tracer over small drawings with a contour collector attached, writes what was collected
// to a file or an SVG string, and checks that output against the tracer and the collected contour.
// The fixture carries the state the tests share: the collector is registered during set-up, before
// a test draws or runs anything, so it is there for the whole run. Most tests go through traced(),
// then writeContour() on a path from file(), then bytesAt(). The pixel test builds its own larger
// image and compares the SVG with the PNG picture of the same final state.
struct ContourFiles : MemoryTracerFixture {
    ContourCollector collector;

    void SetUp() override
    {
        MemoryTracerFixture::SetUp();
        tracer.setContourCollector(&collector);
    }
    // Returns a reference into the fixture's collector, not a copy, so it lives no longer than the
    // test. The tracer keeps the finished run, which writeContour() and the record check read
    // afterwards.
    const RunContour& traced(const Cells& cells)
    {
        draw(cells);
        (void)tracer.startNext();
        return collector.contour();
    }
    std::string file(const std::string& name) const { return dir.filePath(QString::fromStdString(name)).toStdString(); }
    // A file that can't be opened gives the same empty array as an empty file, so callers find a
    // missing file through their own checks on the content.
    static QByteArray bytesAt(const std::string& path)
    {
        QFile f(QString::fromStdString(path));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

struct Worked {
    // Becomes the suffix of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    Cells cells;
};

class ContourOfWorkedImage : public ContourFiles, public ::testing::WithParamInterface<Worked> {};

// Each contour cell's line comes in the order of the first frame of the
// record in which the cell shows its final state, each kind counted from 1;
// together they are every green and DarkGreen cell the run left, and the
// track's lines are the disc's centre at each frame after the first.
TEST_P(ContourOfWorkedImage, CsvIsInTheOrderOfPaintingAsTheRecordShowsIt)
{
    (void)traced(GetParam().cells);
    // The path's ending is all that tells writeContour() the format, as no other argument names
    // it.
    const std::string path = file("contour.csv");
    ASSERT_EQ(writeContour(tracer, collector.contour(), path), "");

    expectCsvFollowsTheRecord(bytesAt(path).toStdString(), tracer);
}

INSTANTIATE_TEST_SUITE_P(Worked, ContourOfWorkedImage,
                         ::testing::Values(Worked{"single", singleCell()}, Worked{"dotted", dottedLine()},
                                           Worked{"gapped", gappedSquare()}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContourFiles, JsonReadsBackAsTheContour)
{
    const RunContour& contour = traced(gappedSquare());
    const std::string path = file("contour.json");
    ASSERT_EQ(writeContour(tracer, contour, path), "");
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytesAt(path), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    const QJsonObject o = doc.object();
    EXPECT_EQ(o["width"].toInt(), 20);
    EXPECT_EQ(o["height"].toInt(), 20);
    EXPECT_EQ(o["radius"].toInt(), 4);
    EXPECT_EQ(o["end"].toString(), "limit");
    const QJsonArray cells = o["contour"].toArray();
    // Asserted, not just expected, because the loop below indexes contour.cells by the JSON
    // array's positions.
    ASSERT_EQ(cells.size(), qsizetype(contour.cells.size()));
    EXPECT_EQ(cells.size(), 28) << "the 26 ring cells DarkGreen and the gap's two green";
    for (qsizetype k = 0; k < cells.size(); ++k) {
        const QJsonArray c = cells[k].toArray();
        const ContourCell& want = contour.cells[std::size_t(k)];
        EXPECT_EQ(c[0].toInt(), want.at.row);
        EXPECT_EQ(c[1].toInt(), want.at.col);
        EXPECT_EQ(c[2].toString(), want.contact ? "contact" : "green");
    }
    const QJsonArray track = o["track"].toArray();
    ASSERT_EQ(track.size(), qsizetype(contour.track.size()));
    // Row 23 lies below the image: the last row is 19, and the radius of 4 takes the centre to 19
    // + 4 = 23.
    EXPECT_EQ(track.last().toArray(), (QJsonArray{23, 5})) << "the run ends at the outer limit at (23, 5)";
}

TEST_F(ContourFiles, SvgIsValidAndItsPolylineIsTheTrack)
{
    const RunContour& contour = traced(dottedLine());
    const std::string path = file("contour.svg");
    ASSERT_EQ(writeContour(tracer, contour, path), "");
    const QByteArray svg = bytesAt(path);
    EXPECT_TRUE(QSvgRenderer(svg).isValid());
    int polylines = 0;
    const std::vector<QPointF> points = polylinePoints(svg, polylines);
    EXPECT_EQ(polylines, 1);
    ASSERT_EQ(points.size(), contour.track.size() + 1) << "the centre the run began on, then the track";
    // The file's points are compared in the drawing's own coordinates, so svgPoint() needs the
    // margin around the image as well as the cell.
    const int margin = tracer.disc().marginCells();
    EXPECT_EQ(points.front(), svgPoint(contour.from, margin));
    for (std::size_t k = 0; k < contour.track.size(); ++k)
        EXPECT_EQ(points[k + 1], svgPoint(contour.track[k], margin)) << "point " << k;
}

// Sizes and radii at which the PNG has cell borders (24 and 12 pixels a
// cell) and has none (3 pixels a cell).
struct PictureCase {
    const char* name;
    GridSize size;
    int radius;
};

class ContourSvgPixels : public ContourFiles, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(ContourSvgPixels, RenderedAtThePngsScaleAreThePngsPixels)
{
    const PictureCase& c = GetParam();
    ASSERT_TRUE(tracer.setRadius(c.radius));
    tracer.resizeImage(c.size);
    // A ring with gaps and a few dots, reaching the bottom row.
    const int w = c.size.width, h = c.size.height;
    // Columns with col % 7 == 3 stay empty in the bottom row and in row h / 3. At width 20 the
    // columns run from 5 to 15 and the only gap is at 10.
    for (int col = w / 4; col <= 3 * w / 4; ++col)
        if (col % 7 != 3) {
            tracer.setCell((h - 1) * w + col, Blue);
            tracer.setCell((h / 3) * w + col, Blue);
        }
    // The two sides have no gaps. At 20 x 20 they are columns 5 and 15, from row 6 down to row 19.
    for (int row = h / 3; row < h; ++row) {
        tracer.setCell(row * w + w / 4, Blue);
        tracer.setCell(row * w + 3 * w / 4, Blue);
    }
    tracer.requireStart();
    // Without a placed disc there would be no run, and the pictures compared below would show only
    // the drawing.
    ASSERT_EQ(tracer.placeAtStart(), StartOutcome::Placed);
    (void)tracer.run();

    const QImage png = renderRunPicture(tracer.grid(), tracer.disc());
    QByteArray svg = contourSvg(tracer.grid(), tracer.disc(), collector.contour());
    ASSERT_FALSE(svg.isEmpty());
    const qsizetype before = svg.size();
    // The PNG has no track, so the polyline must go before the pixels can match. The size check
    // after it proves that the pattern found something to remove.
    svg = QString::fromUtf8(svg).remove(QRegularExpression("<polyline[^>]*/>")).toUtf8();
    ASSERT_LT(svg.size(), before) << "the track is drawn, and taken off to compare the drawing under it";

    QSvgRenderer renderer(svg);
    ASSERT_TRUE(renderer.isValid());
    const int margin = tracer.disc().marginCells();
    const int px = pictureCellPixels(c.size, margin);
    QImage drawn(png.size(), QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so any the SVG leaves unpainted would otherwise
    // differ at random.
    drawn.fill(Qt::white);
    {
        // The painter lives only in this block, so painting has ended before the pixels are read.
        QPainter painter(&drawn);
        // The target is a whole number of pixels a cell, not the image's size. For grid20 that is
        // (20 + 2 * 8) * 24 = 864, while the PNG is 865 wide; stretching to 865 would shift the
        // cell edges.
        renderer.render(&painter, QRectF(0, 0, (w + 2 * margin) * px, (h + 2 * margin) * px));
    }
    // Counts every differing pixel but keeps only the first, in row order, so a mismatch gives one
    // message instead of thousands. The count rises only when the pixels differ, as && stops
    // before it otherwise.
    int differ = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < png.height(); ++y)
        for (int x = 0; x < png.width(); ++x)
            if (png.pixel(x, y) != drawn.pixel(x, y) && differ++ == 0)
                first = QPoint(x, y);
    EXPECT_EQ(differ, 0) << "first at " << first.x() << "," << first.y() << " at " << px << " pixels a cell";
}

INSTANTIATE_TEST_SUITE_P(Sizes, ContourSvgPixels,
                         ::testing::Values(PictureCase{"grid20", GridSize{}, 4},
                                           PictureCase{"picture300x200", GridSize{300, 200}, 6},
                                           PictureCase{"picture1200x90", GridSize{1200, 90}, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContourFiles, AFailedWriteNamesTheFileAndLeavesNone)
{
    const RunContour& contour = traced(singleCell());
    // The folder doesn't exist, so opening the file fails, and the message must carry both the
    // path and the system's reason.
    const std::string missing = file("no-such-folder/contour.csv");
    const std::string why = writeContour(tracer, contour, missing);
    EXPECT_NE(why.find(missing), std::string::npos) << why;
    EXPECT_NE(why.find("No such file or directory"), std::string::npos) << why;

    // An ending that names no format is refused with the path in the message, and no empty file is
    // left behind.
    const std::string unknown = file("contour.txt");
    EXPECT_NE(writeContour(tracer, contour, unknown).find(unknown), std::string::npos);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(unknown)));
    // The ending is matched whatever its case and returned in lower case.
    EXPECT_EQ(contourKindOf("a/b.SVG"), "svg");
    // Only the last part of the path counts: the dot here belongs to the folder, so the file b has
    // no kind.
    EXPECT_EQ(contourKindOf("a.csv/b"), std::nullopt);
}

} // namespace
} // namespace disctrace::testing
