// Zoom and pan: Fit is the drawing as it always was; zoomed in, the drawing
// and the pointer's hit test go through the same zoom and pan.
#include "window_fixture.h"

#include "picture/qtpicturecodec.h"

#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>
#include <functional>
#include <utility>

namespace disctrace::testing {
namespace {

class Zoom : public WindowTest {
protected:
    void zoomIn() { QTest::keyClick(window.get(), Qt::Key_Plus, Qt::ControlModifier); }
    void zoomOut() { QTest::keyClick(window.get(), Qt::Key_Minus, Qt::ControlModifier); }
    QColor shownAt(QPoint p) { return QColor(canvas()->grab().toImage().pixel(p)); }
    // Pans so that the cell's centre is at the canvas's centre, as far as
    // the pan goes.
    void showCell(int index)
    {
        const QPoint off = canvas()->cellRect(index).center() - canvas()->rect().center();
        canvas()->setPan(canvas()->pan() + off);
    }
    void wheel(QPoint at, int delta, Qt::KeyboardModifiers modifiers)
    {
        QWheelEvent e(at, canvas()->mapToGlobal(at), {}, {0, delta}, Qt::NoButton, modifiers, Qt::NoScrollPhase,
                      false);
        QApplication::sendEvent(canvas(), &e);
    }
};

TEST_F(Zoom, FitIsTheDrawingAsItWasAndZoomingOutComesBackToIt)
{
    recordImage("path", {380, 381, 382, 383, 384, 390});
    openActive();
    const QImage fit = canvas()->grab().toImage();
    EXPECT_EQ(canvas()->cellPixels(), 24);
    for (QScrollBar* bar : canvas()->findChildren<QScrollBar*>())
        EXPECT_FALSE(bar->isVisible());
    zoomIn();
    zoomIn();
    EXPECT_EQ(canvas()->cellPixels(), 38);
    EXPECT_NE(canvas()->grab().toImage(), fit);
    for (QScrollBar* bar : canvas()->findChildren<QScrollBar*>())
        EXPECT_TRUE(bar->isVisible());
    zoomOut();
    zoomOut();
    EXPECT_EQ(canvas()->cellPixels(), 24);
    EXPECT_EQ(canvas()->grab().toImage(), fit);
    zoomIn();
    QTest::keyClick(window.get(), Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(canvas()->grab().toImage(), fit);
}

// At each zoom, a click on a cell where it shows paints that cell, which
// then shows blue there: corners and middle, panned into view.
TEST_F(Zoom, TheHitTestAndTheDrawingFollowTheZoomAndThePan)
{
    struct Case {
        GridSize size;
        std::vector<double> pixels; // a cell's, at Fit and after each Zoom In
    };
    const Case cases[] = {
        {{20, 20}, {24, 30, 38, 48, 48}},
        {{40, 30}, {15, 19, 24, 30, 38}},
        {{128, 128}, {6, 8, 10, 13, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size.width) + " x " + std::to_string(c.size.height));
        openActive();
        session().newImage(c.size);
        const int w = c.size.width, h = c.size.height;
        for (std::size_t step = 0; step < c.pixels.size(); ++step) {
            SCOPED_TRACE("zoom step " + std::to_string(step));
            if (step > 0)
                zoomIn();
            EXPECT_EQ(canvas()->cellPixels(), c.pixels[step]);
            for (const int index : {0, w * h - 1, (h / 2) * w + w / 2, (h - 1) * w}) {
                showCell(index);
                const QPoint at = canvas()->cellRect(index).center();
                ASSERT_TRUE(canvas()->rect().contains(at)) << index;
                press(Qt::LeftButton, at);
                release(Qt::LeftButton, at);
                EXPECT_EQ(tracer().grid().state(index), Blue) << index;
                EXPECT_EQ(caption("pointerCell").toStdString(),
                          "( " + std::to_string(index / w) + ", " + std::to_string(index % w) + " )");
                EXPECT_EQ(shownAt(at), QColor(0, 0, 255)) << index;
                press(Qt::RightButton, at);
                release(Qt::RightButton, at);
                EXPECT_EQ(tracer().grid().state(index), White) << index;
            }
        }
    }
}

// The corner pixels of a cell's square, clicked at several zooms: from 7
// pixels a cell they lie outside its inscribed disc and paint nothing; under
// that a click hits the cell the pixel shows.
TEST_F(Zoom, UnderSevenPixelsACellTheCornersOfASquareHitItToo)
{
    struct Case {
        GridSize size;
        int zoomIns;
        double pixels;
        bool cornersHit;
    };
    const Case cases[] = {
        {{1200, 900}, 2, 1, true}, {{1200, 900}, 3, 2, true}, {{1200, 900}, 4, 3, true},
        {{1200, 900}, 5, 4, true}, {{128, 128}, 0, 6, true},  {{128, 128}, 1, 8, false},
        {{40, 30}, 0, 15, false},  {{20, 20}, 0, 24, false},
    };
    openActive();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pixels) + " pixels a cell");
        session().newImage(c.size);
        for (int k = 0; k < c.zoomIns; ++k)
            zoomIn();
        ASSERT_EQ(canvas()->cellPixels(), c.pixels);
        const int row = c.size.height / 2, col = c.size.width / 3;
        const int index = row * c.size.width + col;
        showCell(index);
        const QRect square = canvas()->cellRect(index);
        for (const QPoint at : {square.topLeft(), square.topRight(), square.bottomLeft(), square.bottomRight()}) {
            SCOPED_TRACE(std::to_string(at.x() - square.left()) + "," + std::to_string(at.y() - square.top()));
            press(Qt::LeftButton, at);
            release(Qt::LeftButton, at);
            EXPECT_EQ(caption("pointerCell").toStdString(),
                      "( " + std::to_string(row) + ", " + std::to_string(col) + " )");
            EXPECT_EQ(tracer().grid().state(index), c.cornersHit ? Blue : White);
            press(Qt::RightButton, at);
            release(Qt::RightButton, at);
        }
        QTest::keyClick(window.get(), Qt::Key_0, Qt::ControlModifier);
    }
}

// 1200 x 900 and its margins fit at under a pixel a cell: a pixel shows
// the most visible of its cells, and the pointer hits the cell under it
// through the same scale. Zoom In reaches a pixel a cell, then whole ones.
TEST_F(Zoom, ALargeImageIsFittedBelowAPixelACell)
{
    openActive();
    session().newImage({1200, 900});
    const double fit = 865.0 / (1200 + 16);
    EXPECT_DOUBLE_EQ(canvas()->cellPixels(), fit);
    for (QScrollBar* bar : canvas()->findChildren<QScrollBar*>())
        EXPECT_FALSE(bar->isVisible());
    for (const QPoint at : {QPoint(400, 300), QPoint(12, 10), QPoint(850, 640)}) {
        SCOPED_TRACE(std::to_string(at.x()) + "," + std::to_string(at.y()));
        const int col = int(std::floor(at.x() / fit - 8)), row = int(std::floor(at.y() / fit - 8));
        ASSERT_TRUE(col >= 0 && col < 1200 && row >= 0 && row < 900);
        const int index = row * 1200 + col;
        press(Qt::LeftButton, at);
        release(Qt::LeftButton, at);
        EXPECT_EQ(tracer().grid().state(index), Blue);
        EXPECT_EQ(caption("pointerCell").toStdString(),
                  "( " + std::to_string(row) + ", " + std::to_string(col) + " )");
        // One blue cell among white ones: the pixel is blue, the one two
        // pixels on white.
        EXPECT_EQ(shownAt(at), QColor(0, 0, 255));
        EXPECT_EQ(shownAt(at + QPoint(2, 0)), QColor(255, 255, 255));
    }
    const double steps[] = {fit * 1.25, 1, 2, 3, 4};
    for (const double pixels : steps) {
        zoomIn();
        EXPECT_DOUBLE_EQ(canvas()->cellPixels(), pixels);
    }
    const int last = 1200 * 900 - 1;
    showCell(last);
    const QPoint at = canvas()->cellRect(last).center();
    press(Qt::LeftButton, at);
    release(Qt::LeftButton, at);
    EXPECT_EQ(tracer().grid().state(last), Blue);
    EXPECT_EQ(shownAt(at), QColor(0, 0, 255));
    QTest::keyClick(window.get(), Qt::Key_0, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(canvas()->cellPixels(), fit);
}

// Playback below a pixel a cell draws only what each step changed: the
// canvas then shows what drawing it whole shows.
TEST_F(Zoom, PlaybackOfALargeImageShowsWhatAWholeDrawingShows)
{
    openActive();
    session().newImage({1200, 900});
    for (int col = 0; col < 20; ++col) {
        session().mousePress(Qt::LeftButton, {}, Hit{899, col, 899 * 1200 + col});
        session().mouseRelease();
    }
    tracer().setPauseCaption("0");
    key(Qt::Key_Space);
    ASSERT_GT(tracer().record().frameCount(), 10);
    for (int back = 1; back <= 4; ++back) {
        SCOPED_TRACE(back);
        key(Qt::Key_Left);
        const QImage stepped = canvas()->grab().toImage();
        QTest::keyClick(window.get(), Qt::Key_0, Qt::ControlModifier); // Fit again: drawn whole
        EXPECT_EQ(canvas()->grab().toImage(), stepped);
    }
    EXPECT_TRUE(canvas()->showsFrame());
}

// A picture opened over one of its size, below a pixel a cell: the canvas
// shows the new picture and none of the old, as drawing it whole does, and
// the zoom stays. So do a Clear of its million cells, its Undo and Reduce,
// one after the other, each painted at once and once the event loop has
// been free.
TEST_F(Zoom, APictureOpenedOverOneOfItsSizeShowsAsDrawnWhole)
{
    openActive();
    const GridSize size{1200, 900};
    const auto picture = [size](int firstRow) {
        EdgeCells cells(size);
        for (int row = firstRow; row < firstRow + 300; ++row)
            for (int col = 0; col < size.width; col += 2)
                cells.set(row * size.width + col);
        return QtPictureCodec().encodePng(cells);
    };
    const std::string upper = picture(0), lower = picture(600);
    writeFile("upper.png", QByteArray::fromStdString(upper));
    writeFile("lower.png", QByteArray::fromStdString(lower));
    ASSERT_TRUE(session().openListedFile("upper.png"));
    zoomIn();
    const double zoomed = canvas()->cellPixels();
    ASSERT_LT(zoomed, 1);
    const QImage before = canvas()->grab().toImage();
    ASSERT_TRUE(session().openListedFile("lower.png"));
    EXPECT_DOUBLE_EQ(canvas()->cellPixels(), zoomed);
    const QImage shown = canvas()->grab().toImage();
    EXPECT_NE(shown, before);
    zoomOut();
    zoomIn(); // drawn whole
    EXPECT_EQ(canvas()->grab().toImage(), shown);

    const std::pair<const char*, std::function<void()>> changes[] = {
        {"clear", [this] { session().clearImage(); }},
        {"undo", [this] { session().undo(); }},
        {"reduce", [this] { session().reduceBlueToGreen(); }},
    };
    QImage changed;
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        const QImage was = canvas()->grab().toImage();
        change();
        changed = canvas()->grab().toImage();
        EXPECT_NE(changed, was);
        QApplication::processEvents();
        EXPECT_EQ(canvas()->grab().toImage(), changed);
    }
    zoomOut();
    zoomIn();
    EXPECT_EQ(canvas()->grab().toImage(), changed);
}

// Four-digit rows and columns: the pointer's label and its caption move
// left into the free space after the name, and back once they fit again.
TEST_F(Zoom, ThePointersLabelGrowsToTheLeftForFourDigits)
{
    openActive();
    auto* cell = control<QLabel>("pointerCell");
    auto* label = control<QLabel>("pointerLabel");
    hover(cellCentre(3, 4));
    const QRect cellAt = cell->geometry(), labelAt = label->geometry();
    session().newImage({4096, 4096});
    hover(QPointF(860, 860));
    ASSERT_EQ(caption("pointerCell"), "( 4080, 4080 )");
    EXPECT_GE(cell->width(), cell->fontMetrics().horizontalAdvance(cell->text()));
    EXPECT_EQ(cell->geometry().right(), cellAt.right());
    EXPECT_EQ(label->width(), labelAt.width());
    EXPECT_LT(label->geometry().right(), cell->geometry().left() + 1);
    EXPECT_GT(label->geometry().left(), control<QWidget>("imageName")->geometry().right());
    hover(QPointF(3, 3)); // ( 6, 6 )
    EXPECT_EQ(cell->geometry(), cellAt);
    EXPECT_EQ(label->geometry(), labelAt);
}

TEST_F(Zoom, CtrlWheelZoomsAtThePointerAndTheWheelPans)
{
    recordImage("path", {380, 381, 382, 383, 384, 390});
    openActive();
    const int index = 5 * 20 + 15;
    const QPoint at = canvas()->cellRect(index).center();
    wheel(at, 120, Qt::ControlModifier);
    EXPECT_EQ(canvas()->cellPixels(), 30);
    EXPECT_TRUE(canvas()->cellRect(index).contains(at));
    const QPoint panned = canvas()->pan();
    wheel(at, -120, Qt::NoModifier);
    EXPECT_EQ(canvas()->pan().x(), panned.x());
    EXPECT_GT(canvas()->pan().y(), panned.y());
    wheel(at, -120, Qt::ControlModifier);
    EXPECT_EQ(canvas()->cellPixels(), 24);
    EXPECT_EQ(canvas()->pan(), QPoint(0, 0));
}

} // namespace
} // namespace disctrace::testing
