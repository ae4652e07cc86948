// The canvas at sizes other than 20 x 20: the ring squares and the cell
// borders at each scale, and the playback and the picture export of a
// picture opened at its size.
#include "window_fixture.h"

#include <QImage>

#include <initializer_list>
#include <string>
#include <vector>

namespace disctrace::testing {
namespace {

class Sizes : public WindowTest {
protected:
    // NAME.png of that size, black ink on white paper at the cells, recorded
    // as the last image: the window opens it at start-up.
    void recordPicture(const QString& name, GridSize size, const std::vector<Cell>& ink)
    {
        QImage picture(size.width, size.height, QImage::Format_RGB32);
        picture.fill(Qt::white);
        for (Cell c : ink)
            picture.setPixel(c.col, c.row, qRgb(0, 0, 0));
        ASSERT_TRUE(picture.save(dir.filePath(name + ".png"), "PNG"));
        writeFile("lastopened.dat", name.toUtf8() + ".png\r\n");
    }
    void openOn(const QRect& screenArea)
    {
        window.reset();
        window = std::make_unique<MainWindow>(dir.path(), dialogs, clock, pump, nullptr, nullptr, screenArea);
        window->show();
    }
    void openActive()
    {
        open();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    QImage shown() { return canvas()->grab().toImage(); }
    QColor background() { return canvas()->palette().color(QPalette::Base); }
    QColor cellBorder() { return canvas()->palette().color(QPalette::Text); }
};

// ---- How the canvas draws at a size ------------------------------------------

struct RingCase {
    GridSize size;
    int cellPixels;
    int redWidth;    // the front arc's border, 5 at 24 pixels a cell
    int orangeWidth; // the others', 3 at 24
};

// The ring squares keep the look they have at 24 pixels a cell: their
// borders in proportion to the cell, so that each stays an outline with the
// cell (here the canvas's background) showing inside, and the front arc
// thicker while there is room for it.
TEST_F(Sizes, TheRingSquaresStayOutlinesWithTheirBordersInProportion)
{
    const RingCase table[] = {
        {{20, 20}, 24, 5, 3},
        {{40, 30}, 15, 3, 2},
        {{64, 64}, 10, 2, 1},
        {{128, 128}, 6, 1, 1},
    };
    for (const RingCase& c : table) {
        SCOPED_TRACE(sizeText(c.size));
        recordPicture("p", c.size, {{std::int16_t(c.size.height - 1), 0}});
        open();
        ASSERT_EQ(tracer().grid().size(), c.size);
        ASSERT_TRUE(discShown());
        const QImage shot = shown();
        // By name, so that a failure reads as colours.
        auto at = [&](int x, int y) { return QColor(shot.pixel(x, y)).name(); };
        const QString paper = background().name();
        int reds = 0, oranges = 0;
        for (int i = 0; i < tracer().disc().shape().bodyRingSize(); ++i) {
            const RingCell s = tracer().disc().bodyCell(i);
            const QString border = toQColor(ringOutline(s.look).colour).name();
            ASSERT_TRUE(border == "#ff0000" || border == "#ff7f00") << i;
            const bool red = border == "#ff0000";
            (red ? reds : oranges) += 1;
            const int width = red ? c.redWidth : c.orangeWidth;
            const QRect square = canvas()->ringCellRect(s.at);
            ASSERT_EQ(square.width(), c.cellPixels) << i;
            const int y = square.top() + c.cellPixels / 2;
            EXPECT_EQ(at(square.left(), y), border) << i;
            EXPECT_EQ(at(square.left() + width - 1, y), border) << i;
            EXPECT_EQ(at(square.left() + width, y), paper) << i;
            EXPECT_EQ(at(square.right() - width + 1, y), border) << i;
            EXPECT_EQ(at(square.right() - width, y), paper) << i;
            EXPECT_EQ(at(square.center().x(), y), paper) << i;
        }
        EXPECT_GT(reds, 0);
        EXPECT_GT(oranges, 0);
    }
}

struct BorderCase {
    const char* what;
    GridSize size;
    QRect screenArea;
    bool bordered;
};

// Below 4 pixels a cell as the window shows it, on a screen it is scaled
// down for, the cells have no borders; the picture export, at full size,
// keeps its own.
TEST_F(Sizes, CellBordersGoByTheCellsSizeAsTheWindowShowsThem)
{
    const BorderCase table[] = {
        {"128 x 128 at 17/24: 4.25 pixels a cell", {128, 128}, {0, 0, 1366, 741}, true},
        {"128 x 128 at 6/24: 1.5 pixels", {128, 128}, {0, 0, 320, 240}, false},
        {"40 x 30 at 6/24: 3.75 pixels", {40, 30}, {0, 0, 320, 240}, false},
        {"40 x 30 at 18/24: 11.25 pixels", {40, 30}, {0, 0, 800, 800}, true},
        {"20 x 20 at 6/24: 6 pixels", {20, 20}, {0, 0, 320, 240}, true},
    };
    for (const BorderCase& c : table) {
        SCOPED_TRACE(c.what);
        recordPicture("p", c.size, {{std::int16_t(c.size.height - 1), 0}});
        openOn(c.screenArea);
        ASSERT_EQ(tracer().grid().size(), c.size);
        const QRect image = canvas()->cellRect(0).united(canvas()->cellRect(c.size.cellCount() - 1));
        const QImage shot = shown();
        int borderPixels = 0;
        for (int y = image.top(); y <= image.bottom(); ++y)
            for (int x = image.left(); x <= image.right(); ++x)
                borderPixels += QColor(shot.pixel(x, y)) == cellBorder();
        if (c.bordered) {
            EXPECT_EQ(QColor(shot.pixel(image.topLeft())), cellBorder());
            EXPECT_GT(borderPixels, image.width() * 2);
        } else {
            EXPECT_EQ(borderPixels, 0);
            EXPECT_EQ(QColor(shot.pixel(image.topLeft())), background());
        }
        const int px = canvasCellPixels(c.size, tracer().disc().marginCells());
        const QImage picture = canvas()->picture();
        EXPECT_EQ(QColor(picture.pixel(8 * px, 8 * px)), cellBorder());
        EXPECT_EQ(QColor(picture.pixel(8 * px + 1, 8 * px + 1)), background());
    }
}

// ---- A run on a 40 x 30 picture ----------------------------------------------

// A stem standing on the bottom edge, an arm to its right at its top.
const std::vector<Cell> stemAndArm = {{26, 20}, {27, 20}, {28, 20}, {29, 20}, {26, 21}, {26, 22}};
constexpr GridSize cupSize{40, 30};

// The centre of cell (row, col) of the 40 x 30 image: 865 / (40 + 16) = 15
// pixels a cell, 8 cells in from the canvas's top left.
QPoint centre40x30(int row, int col) { return {(8 + col) * 15 + 7, (8 + row) * 15 + 7}; }

// The cells as the canvas or a picture shows them, one letter a cell as
// gridText writes them, row by row.
std::string cellsShown(const QImage& image)
{
    std::string text;
    for (int row = 0; row < cupSize.height; ++row) {
        for (int col = 0; col < cupSize.width; ++col) {
            const QColor c(image.pixel(centre40x30(row, col)));
            text += c == toQColor(Blue) ? 'B' : c == toQColor(Green) ? 'g' : c == toQColor(DarkGreen) ? 'D'
                  : c == toQColor(White) ? '.' : '?';
        }
        text += '\n';
    }
    return text;
}

std::string cellsOf(const CellGrid& grid)
{
    std::string text;
    for (int row = 0; row < grid.height(); ++row) {
        for (int col = 0; col < grid.width(); ++col) {
            const CellState c = grid.state(row * grid.width() + col);
            text += c == Blue ? 'B' : c == Green ? 'g' : c == DarkGreen ? 'D' : '.';
        }
        text += '\n';
    }
    return text;
}

std::string pictureCells()
{
    std::string text;
    for (int row = 0; row < cupSize.height; ++row) {
        for (int col = 0; col < cupSize.width; ++col) {
            bool ink = false;
            for (Cell c : stemAndArm)
                ink = ink || (c.row == row && c.col == col);
            text += ink ? 'B' : '.';
        }
        text += '\n';
    }
    return text;
}

TEST_F(Sizes, ThePlaybackOfARunOnA40x30PictureShowsEachFrameAtItsSize)
{
    recordPicture("cup", cupSize, stemAndArm);
    open();
    ASSERT_EQ(tracer().grid().size(), cupSize);
    EXPECT_EQ(cellsShown(shown()), pictureCells());
    key(Qt::Key_Space);
    ASSERT_TRUE(caption("runStatus").startsWith("Ended at the outer limit after ")) << caption("runStatus").toStdString();
    const std::string end = cellsOf(tracer().grid());
    ASSERT_NE(end.find('D'), std::string::npos);
    ASSERT_NE(end.find('g'), std::string::npos);
    const RunRecord& record = tracer().record();
    const int last = record.frameCount() - 1;
    ASSERT_GT(last, 2);

    struct Step {
        Qt::Key key;
        int frame;
    };
    const Step steps[] = {{Qt::Key_Home, 0}, {Qt::Key_Right, 1}, {Qt::Key_Right, 2}, {Qt::Key_End, last},
                          {Qt::Key_Left, last - 1}, {Qt::Key_Home, 0}, {Qt::Key_End, last}};
    for (const Step& s : steps) {
        key(s.key);
        SCOPED_TRACE("frame " + std::to_string(s.frame));
        const RunFrame frame = record.stateAt(s.frame);
        ASSERT_EQ(frame.grid.size(), cupSize);
        const std::string expected = s.frame == 0 ? pictureCells() : s.frame == last ? end : cellsOf(frame.grid);
        EXPECT_EQ(cellsShown(shown()), expected);
        // The body ring where the frame's disc stands, on the squares of
        // this size.
        const RingCell front = frame.disc.bodyCell(0);
        const QRect square = canvas()->ringCellRect(front.at);
        EXPECT_EQ(square.width(), 15);
        EXPECT_EQ(QColor(shown().pixel(square.left(), square.center().y())), toQColor(ringOutline(front.look).colour));
    }
    EXPECT_EQ(cellsOf(tracer().grid()), end) << "the model stays as the run left it";
}

TEST_F(Sizes, CtrlEExportsA40x30CanvasAndNeverSuggestsThePictureItWasOpenedFrom)
{
    recordPicture("cup", cupSize, stemAndArm);
    const QByteArray picture = readFile("cup.png");
    openActive();
    ASSERT_EQ(tracer().grid().size(), cupSize);
    key(Qt::Key_Space);
    // The first export goes where the user chose, here the image folder;
    // the next is suggested there, but not as the image's own file.
    dialogs.fileNames = {dir.filePath("first.png").toStdString()};
    QTest::keyClick(window.get(), Qt::Key_E, Qt::ControlModifier);
    const QString out = dir.filePath("cup-canvas.png");
    dialogs.fileNames = {out.toStdString()};
    QTest::keyClick(window.get(), Qt::Key_E, Qt::ControlModifier);
    ASSERT_EQ(dialogs.fileDialogs, (std::vector<std::string>{QDir(firstExportFolder()).filePath("cup.png").toStdString(),
                                                             out.toStdString()}))
        << "the suggestion is not the image's own file";
    ASSERT_TRUE(dialogs.messages.empty()) << dialogs.messages[0];

    const QImage exported(out);
    ASSERT_EQ(exported.size(), QSize(865, 865));
    EXPECT_EQ(exported.convertToFormat(QImage::Format_RGB32), shown().convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(cellsShown(exported), cellsOf(tracer().grid()));
    // The image's edges at 15 pixels a cell: its last column's border, then
    // the margin.
    EXPECT_EQ(QColor(exported.pixel(48 * 15 - 1, 8 * 15 + 7)), cellBorder());
    EXPECT_EQ(QColor(exported.pixel(48 * 15, 8 * 15 + 7)), background());
    EXPECT_EQ(QColor(exported.pixel(8 * 15 + 7, 38 * 15 - 1)), cellBorder());
    EXPECT_EQ(QColor(exported.pixel(8 * 15 + 7, 38 * 15)), background());
    EXPECT_EQ(readFile("cup.png"), picture);
}

} // namespace
} // namespace disctrace::testing
