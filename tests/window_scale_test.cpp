// The window on screens too small for it: scaled down as a whole, drawing
// and pointer included; at full size wherever it fits.
#include "window_fixture.h"

#include <QMenuBar>
#include <QScreen>

#include <cmath>
#include <vector>

namespace disctrace::testing {
namespace {

// Checks the scale chosen for a screen, then opens the window on a given screen area and measures
// what it shows. The scale goes in steps of 1/24, so a cell of 24 pixels stays a whole number of
// pixels, and it stops at 6/24 even where nothing fits. The small screen used below gives 16/24,
// and the tests sample the grabbed canvas or send mouse events at positions worked out from cells
// of 16 pixels. The exported picture is checked apart, since it ignores the scale.
struct ScreenCase {
    const char* what;
    QSize available;
    double scale;
};

TEST(WindowScale, FullSizeWhereTheWindowFitsElseTheLargestStepThatDoes)
{
    constexpr int menuBar = 19; // the offscreen platform's
    const ScreenCase table[] = {
        {"the end-to-end tests' Xvfb", {1920, 1080}, 1},
        {"1024 x 1024, a few rows short for the menu bar", {1024, 1024}, 23.0 / 24},
        {"a desktop screen", {1920, 1200}, 1},
        {"just room for the frame and the menu bar", {887, 1027}, 1},
        {"a pixel too narrow", {886, 1027}, 23.0 / 24},
        {"a pixel too low", {887, 1026}, 23.0 / 24},
        {"1366 x 768 with a panel", {1366, 741}, 16.0 / 24},
        {"1920 x 1080 at 125% with a panel", {1536, 832}, 19.0 / 24},
        {"the offscreen platform's own", {800, 800}, 18.0 / 24},
        {"a tiny one", {320, 240}, 6.0 / 24},
        {"none at all", {0, 0}, 6.0 / 24},
    };
    // For the screen of 741 rows: at 17/24 the control area's 964 pixels become 683, and with 19
    // for the menu bar and 44 for the frame (1027 - 964 - 19) that makes 746, too many; at 16/24
    // it is 643 + 19 + 44 = 706. The scales are compared exactly, so they must come out as the
    // very quotients written in the table.
    for (const ScreenCase& c : table)
        EXPECT_EQ(MainWindow::scaleToFit(c.available, menuBar), c.scale) << c.what;
}

class Scaled : public WindowTest {
protected:
    static constexpr double small = 16.0 / 24;
    static constexpr int cellPixels = 16; // at that scale
    static constexpr int inset = 8 * cellPixels; // the image's first cell
    const QRect smallScreen{0, 0, 1366, 741};

    void openOn(const QRect& area)
    {
        window = std::make_unique<MainWindow>(dir.path(), dialogs, clock, pump, nullptr, nullptr, area);
        window->show();
    }
    // The centre of a cell on the scaled canvas, in pixels.
    static QPoint scaledCentre(int row, int col)
    {
        // Cell (19, 10) has its full-size centre at (444, 660), which comes to (296, 440) here.
        return (QPointF(cellCentre(row, col)) * small).toPoint();
    }
};

TEST_F(Scaled, OnAScreenThatHoldsItTheWindowIsFullSize)
{
    open();
    EXPECT_EQ(window->scale(), 1);
    EXPECT_EQ(window->controlArea()->size(), QSize(879, 964));
    EXPECT_EQ(window->size(), QSize(879, 964 + window->menuBar()->height()));
    EXPECT_TRUE(window->screen()->availableGeometry().contains(window->frameGeometry()));
}

TEST_F(Scaled, EveryPositionSizeAndFontInProportion)
{
    openOn(QRect(0, 0, 1920, 1200));
    std::vector<std::pair<QString, QRect>> full;
    std::vector<double> fullFonts;
    // The controls: the menu bar keeps the desktop's font.
    for (QWidget* w : window->controlArea()->findChildren<QWidget*>())
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_"))) {
            // Copied by name and value, because opening the second window destroys this one and
            // its controls.
            full.emplace_back(w->objectName(), w->geometry());
            fullFonts.push_back(w->font().pointSizeF());
        }
    // Keeps the comparison below from passing on an empty list.
    ASSERT_GE(full.size(), 16u);

    openOn(smallScreen);
    ASSERT_EQ(window->scale(), small);
    EXPECT_EQ(window->controlArea()->size(), QSize(586, 643));
    EXPECT_EQ(window->size(), QSize(586, 643 + window->menuBar()->height()));
    EXPECT_TRUE(smallScreen.contains(window->frameGeometry()));
    const QSize withFrame = window->size().grownBy(MainWindow::frameAllowance);
    EXPECT_LE(withFrame.width(), smallScreen.width());
    EXPECT_LE(withFrame.height(), smallScreen.height());
    // Scaled positions are rounded to whole pixels, so one pixel of difference is allowed.
    auto near = [](int scaledValue, int fullValue) { return std::abs(scaledValue - fullValue * small) <= 1; };
    for (std::size_t k = 0; k < full.size(); ++k) {
        const auto& [name, was] = full[k];
        SCOPED_TRACE(name.toStdString());
        auto* w = window->findChild<QWidget*>(name);
        ASSERT_NE(w, nullptr);
        const QRect now = w->geometry();
        EXPECT_TRUE(near(now.x(), was.x()) && near(now.y(), was.y()) && near(now.width(), was.width())
                    && near(now.height(), was.height()))
            << now.x() << "," << now.y() << " " << now.width() << "x" << now.height();
        EXPECT_NEAR(w->font().pointSizeF(), fullFonts[k] * small, 0.01);
    }
}

TEST_F(Scaled, TheCanvasDrawsTheCellsAndTheDiscAtTheScale)
{
    recordImage("star", {390});
    openOn(smallScreen);
    const QImage shot = canvas()->grab().toImage();
    auto at = [&](QPoint p) { return QColor(shot.pixel(p)); };
    // 865 * 16 / 24 = 576.7, rounded to 577.
    EXPECT_EQ(shot.size(), QSize(577, 577));
    EXPECT_EQ(at(scaledCentre(19, 10)), QColor(0, 0, 255));
    EXPECT_EQ(at(scaledCentre(19, 11)), QColor(255, 255, 255));
    EXPECT_EQ(at(scaledCentre(0, 0)), QColor(255, 255, 255));
    // A cell is 16 pixels: its left edge is its border.
    const QColor border = canvas()->palette().color(QPalette::Text);
    EXPECT_EQ(at(QPoint(inset, inset + 8)), border);
    EXPECT_EQ(at(QPoint(inset + 1, inset + 8)), QColor(255, 255, 255));
    // The disc at (23, 10): its front square at (23, 13) is red.
    EXPECT_EQ(at(QPoint(inset + cellPixels * 13 + cellPixels - 1, inset + cellPixels * 23 + 8)), QColor(255, 0, 0));
}

TEST_F(Scaled, ThePointerHitsTheCellItIsOver)
{
    openOn(smallScreen);
    press(Qt::LeftButton, scaledCentre(5, 7));
    move(scaledCentre(5, 8));
    release(Qt::LeftButton, scaledCentre(5, 8));
    // 5 * 20 + 7 and 5 * 20 + 8: the press painted the first cell and the drag the second.
    EXPECT_EQ(readFile("unsaved.dat"), imageBytes({107, 108}));
    EXPECT_EQ(caption("pointerCell"), "( 5, 8 )");
    // The corner of a cell's square hits nothing at any scale.
    const QPoint corner(inset + cellPixels * 3, inset + cellPixels * 3);
    press(Qt::LeftButton, corner);
    release(Qt::LeftButton, corner);
    // The point (176, 176) is the top left pixel of cell (3, 3). The label names that cell, but
    // the press paints neither it nor its diagonal neighbour.
    EXPECT_EQ(caption("pointerCell"), "( 3, 3 )");
    EXPECT_EQ(cell(3, 3), White);
    EXPECT_EQ(cell(2, 2), White);
}

TEST_F(Scaled, ThePictureExportStaysFullSize)
{
    recordImage("star", {390});
    openOn(smallScreen);
    const QImage picture = canvas()->picture();
    EXPECT_EQ(picture.size(), QSize(865, 865));
    // The unscaled centre applies here, and 12 pixels to its left lies the border of a cell of 24.
    EXPECT_EQ(QColor(picture.pixel(cellCentre(19, 10))), QColor(0, 0, 255));
    EXPECT_EQ(QColor(picture.pixel(cellCentre(19, 10) + QPoint(-12, 0))), canvas()->palette().color(QPalette::Text));
}

} // namespace
} // namespace disctrace::testing
