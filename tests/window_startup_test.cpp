/*
 * Checks the main window as it stands right after start-up: size, places, captions and fonts of
 * its controls, the image it loads, and the pixels of its canvas. The window reads the recorded
 * name when it starts, so tests that need an image call recordImage() before open(). One test
 * splits making and starting the window and compares the result with a window made in one step.
 * The last test needs no window: it compares the icons of the start-up style with those of the
 * real Fusion style.
 */
#include "window/startupstyle.h"
#include "window_fixture.h"

#include <QGroupBox>
#include <QMenuBar>
#include <QStyleFactory>
#include <QStyleOption>

#include <memory>

namespace disctrace::testing {
namespace {

using StartUp = WindowTest;

TEST_F(StartUp, CaptionAndClientSize)
{
    open();
    const QString blanks4(4, ' '), blanks17(17, ' ');
    EXPECT_EQ(window->windowTitle(), "Draw Blue with 'Left Click drag'" + blanks4 + "Draw White with 'Right Click drag'"
                                         + blanks17 + "Once started, Press/Hold Esc to advance");
    // Below the menu bar.
    EXPECT_EQ(window->controlArea()->size(), QSize(879, 964));
    // QRect::bottom() is top + height - 1, the last row inside the menu bar, so the control area
    // begins one pixel further down.
    EXPECT_EQ(window->controlArea()->geometry().top(), window->menuBar()->geometry().bottom() + 1);
    EXPECT_EQ(window->size(), QSize(879, 964 + window->menuBar()->height()));
    // Equal minimum and maximum sizes mean that the user cannot resize the window.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
}

struct Placement {
    const char* name;
    const char* caption; // nullptr: not checked here
    // At 96 dots per inch a pixel is 1440 / 96 = 15 twips, so a height of 375 twips is 25 here.
    // Positions count from the parent widget, as QWidget::geometry() does.
    QRect pixels;        // twips / 15
};

TEST_F(StartUp, EveryControlAtItsPlaceWithItsCaption)
{
    open();
    const Placement table[] = {
        {"nameLabel", "Filename:", {16, 8, 97, 25}},
        {"imageName", nullptr, {120, 8, 401, 25}},
        {"pointerLabel", "Mouse (r,c)", {680, 8, 105, 25}},
        {"pointerCell", "", {792, 8, 81, 25}},
        {"pauseLabel", "Pause (secs):", {16, 40, 129, 25}},
        {"pauseSeconds", "1", {152, 40, 65, 25}},
        {"reload", "Redraw Blue", {224, 40, 121, 25}},
        {"clear", "Clear", {352, 40, 49, 25}},
        {"save", "Save", {408, 40, 49, 25}},
        {"saveAs", "Save As", {464, 40, 57, 25}},
        {"load", "Load/Reload", {528, 40, 89, 25}},
        {"startNext", "Start/Next (SpaceBar)", {640, 35, 89, 33}},
        {"reduceBlueToGreen", "Reduce Blue to Green", {752, 40, 121, 25}},
        {"canvas", nullptr, {8, 72, 865, 865}},
        {"fileListFrame", nullptr, {0, 40, 881, 881}}, // moved at start-up
        {"fileList", nullptr, {8, 32, 865, 838}},
    };
    for (const Placement& p : table) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(control<QWidget>(p.name)->geometry(), p.pixels);
        // An empty caption is still compared: pointerCell must be blank at start-up, while nullptr
        // skips the check.
        if (p.caption) {
            EXPECT_EQ(caption(p.name), p.caption);
        }
    }
    EXPECT_EQ(control<QGroupBox>("fileListFrame")->title(), "Files");
    // isHidden() tells the widget's own state, whereas isVisible() would also be false if just a
    // parent were not shown.
    EXPECT_TRUE(control<QWidget>("fileListFrame")->isHidden());
}

TEST_F(StartUp, LabelsInBoldArial)
{
    open();
    for (const char* name : {"nameLabel", "imageName", "pointerLabel", "pointerCell", "pauseLabel", "pauseSeconds"}) {
        SCOPED_TRACE(name);
        const QFont font = control<QWidget>(name)->font();
        // QFont::family() gives the family asked for, not the one the system found, so this holds
        // on a machine without Arial too.
        EXPECT_EQ(font.family(), "Arial");
        EXPECT_DOUBLE_EQ(font.pointSizeF(), 14.25);
        EXPECT_TRUE(font.bold());
    }
}

TEST_F(StartUp, WithoutARecordedNameTheEmptyNameIsSavedAndTheGridWhite)
{
    open();
    EXPECT_EQ(caption("imageName"), "");
    EXPECT_EQ(tracer().document().fileName(), "");
    EXPECT_EQ(background("imageName"), QColor(0, 255, 0));
    EXPECT_EQ(caption("reload"), "Redraw Blue");
    for (int i = 0; i < GridSize::textCellCount; ++i)
        ASSERT_EQ(tracer().grid().state(i), White) << i;
    // With no image loaded there is no start, and no cell of the disc's ring may show.
    for (const RingCell& s : tracer().disc().ringCells())
        EXPECT_FALSE(s.shown());
    EXPECT_EQ(tracer().pauseSecs(), 1.0f);
}

TEST_F(StartUp, WithARecordedNameItsImageAndTheDiscShow)
{
    recordImage("star", {390});
    open();
    EXPECT_EQ(caption("imageName"), "star");
    EXPECT_EQ(tracer().document().fileName(), "star");
    EXPECT_EQ(background("imageName"), QColor(0, 255, 0));
    // Index 390 is row 390 / 20 = 19, column 390 % 20 = 10, a cell on the bottom row.
    EXPECT_EQ(cell(19, 10), Blue);
    EXPECT_TRUE(discShown());
    // The centre lies four rows below the blue cell, 19 + 4 = 23, in the same column and so
    // outside the 20 rows of the image.
    EXPECT_EQ(tracer().disc().centre().row, 23);
    EXPECT_EQ(tracer().disc().centre().col, 10);
}

// The program makes the window while the folder's lock is taken elsewhere:
// until start() it has read and written nothing there, and started it is
// the window made in one step.
TEST_F(StartUp, MadeInTwoStepsItTouchesTheFolderOnlyOnceStarted)
{
    recordImage("star", {390});
    // Taken after recordImage() and before the window exists, so any file the constructor adds or
    // removes shows as a difference.
    const QStringList before = QDir(dir.path()).entryList(QDir::Files);
    window = std::make_unique<MainWindow>(MainWindow::Unstarted{}, dir.path(), dialogs, clock, pump);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), before);
    // The record already names "star", so an empty name here shows that it has not been read yet.
    EXPECT_EQ(tracer().document().fileName(), "");
    window->start(nullptr);
    window->show();
    EXPECT_EQ(tracer().document().fileName(), "star");
    EXPECT_EQ(cell(19, 10), Blue);

    // The second window gets an empty folder of its own. It shows no image, which does not matter,
    // as just sizes, places and fonts are compared.
    QTemporaryDir otherDir;
    MainWindow inOneStep(otherDir.path(), dialogs, clock, pump);
    inOneStep.show();
    EXPECT_EQ(window->size(), inOneStep.size());
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    const QList<QWidget*> controls = window->controlArea()->findChildren<QWidget*>();
    // Guards the loop below, which would pass without checking anything if the search found no
    // controls.
    ASSERT_GT(controls.size(), 15);
    for (QWidget* control : controls) {
        // Controls are paired by object name, so a widget without one has no counterpart to look
        // up.
        if (control->objectName().isEmpty())
            continue;
        SCOPED_TRACE(control->objectName().toStdString());
        auto* same = inOneStep.findChild<QWidget*>(control->objectName());
        ASSERT_NE(same, nullptr);
        EXPECT_EQ(control->geometry(), same->geometry());
        EXPECT_EQ(control->font(), same->font());
    }
}

TEST_F(StartUp, TheCanvasShowsCellsAndTheBodyRingButNeverTheContactRing)
{
    recordImage("star", {390});
    open();
    const QImage shot = canvas()->grab().toImage();
    auto at = [&](QPoint p) { return QColor(shot.pixel(p)); };
    EXPECT_EQ(at(cellCentre(19, 10)), QColor(0, 0, 255));
    EXPECT_EQ(at(cellCentre(0, 0)), QColor(255, 255, 255));
    // The border colour comes from the palette, which varies with style and platform, so it is
    // read rather than written as a constant.
    const QColor border = canvas()->palette().color(QPalette::Text);
    EXPECT_EQ(at(cellCentre(0, 0) - QPoint(12, 0)), border); // left edge of cell (0, 0)

    // The disc stands at (23, 10) heading east: its front arc is red and
    // thick, the rest orange; the outermost ring cells lie beside the image.
    const QPoint front = cellCentre(23, 13) + QPoint(11, 0); // body shape 4, right edge
    EXPECT_EQ(at(front), QColor(255, 0, 0));
    const QPoint back = cellCentre(23, 7) - QPoint(12, 0); // body shape 12, left edge
    EXPECT_EQ(at(back), QColor(255, 127, 0));
    const QPoint contact = cellCentre(27, 10) + QPoint(0, 11); // contact shape 10, bottom edge
    // The contact ring lies one cell further out, 23 + 4 = 27. The plain background colour at its
    // edge shows that it is not drawn.
    EXPECT_EQ(at(contact), canvas()->palette().color(QPalette::Base));
}

// The start-up's style draws as the style it stands for, the menu bar's
// extension icon too, which it makes only once it is drawn.
TEST(StartUpStyle, DrawsEveryStandardIconAsTheStyleItStandsFor)
{
    const StartupStyle style(QStringLiteral("Fusion"));
    const std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("Fusion")));
    ASSERT_TRUE(plain);
    QStyleOption rightToLeft;
    rightToLeft.direction = Qt::RightToLeft;
    // Each icon is asked for without an option and with a right-to-left one, since an extension
    // arrow may depend on the layout direction.
    const QStyleOption* const options[] = {nullptr, &rightToLeft};
    for (const QStyleOption* option : options) {
        for (const QStyle::StandardPixmap icon : {QStyle::SP_ToolBarHorizontalExtensionButton,
                                                  QStyle::SP_ToolBarVerticalExtensionButton, QStyle::SP_MessageBoxWarning}) {
            SCOPED_TRACE(int(icon));
            const QIcon made = style.standardIcon(icon, option);
            const QIcon expected = plain->standardIcon(icon, option);
            // Two null icons would have equal sizes and equal empty pixmaps, so the comparisons
            // below would pass without this.
            ASSERT_FALSE(made.isNull());
            EXPECT_EQ(made.availableSizes(), expected.availableSizes());
            for (const int side : {8, 16, 24, 32})
                EXPECT_EQ(made.pixmap(side).toImage(), expected.pixmap(side).toImage()) << side;
        }
    }
}

} // namespace
} // namespace disctrace::testing
