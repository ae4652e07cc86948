// Ctrl+Shift+N: the size question, the new image on the canvas at its own
// scale, the pointer over it, and its undo.
#include "window_fixture.h"

#include <string>
#include <vector>

namespace disctrace::testing {
namespace {

class NewImage : public WindowTest {
protected:
    void openActive()
    {
        open();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void newImage(const std::string& answer)
    {
        dialogs.inputs = {answer};
        QTest::keyClick(window.get(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    }
    void undo() { QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier); }
    void redo() { QTest::keyClick(window.get(), Qt::Key_Y, Qt::ControlModifier); }

    // The centre of cell (row, col) of the image at its size now, in
    // pixels of the canvas; the cell may lie beyond the image.
    QPoint centreAtSize(int row, int col)
    {
        const int margin = tracer().disc().marginCells();
        const int px = canvasLayout(tracer().grid().size(), margin).cellSize / twipsPerPixel;
        return {(margin + col) * px + px / 2, (margin + row) * px + px / 2};
    }
    QColor shownAt(QPoint p) { return QColor(canvas()->grab().toImage().pixel(p)); }
    void clickAt(QPoint p)
    {
        press(Qt::LeftButton, p);
        release(Qt::LeftButton, p);
    }
};

TEST_F(NewImage, CtrlShiftNAsksTheSizeAndClearsToANewUnnamedImageThatUndoes)
{
    recordImage("star", {390, 391});
    openActive();
    ASSERT_TRUE(discShown());
    newImage("40 x 30");
    EXPECT_EQ(dialogs.prompts, std::vector<std::string>{"Size of the new image (columns x rows)?"});
    EXPECT_EQ(dialogs.defaultAnswers, std::vector<std::string>{"20 x 20"});
    ASSERT_EQ(tracer().grid().size(), (GridSize{40, 30}));
    EXPECT_EQ(caption("imageName"), "");
    EXPECT_EQ(background("imageName"), QColor(255, 0, 0));
    EXPECT_EQ(caption("reload"), "Redraw Unsaved Blue");
    EXPECT_FALSE(discShown());
    EXPECT_TRUE(tracer().startDue());
    EXPECT_EQ(readFile("star.txt"), imageBytes({390, 391}));
    // 865 / (40 + 16) = 15 pixels a cell: the image's last cell stands at
    // (8 + 39) x 15 across, all white.
    EXPECT_EQ(centreAtSize(29, 39), QPoint(712, 562));
    EXPECT_EQ(shownAt(centreAtSize(29, 39)), QColor(Qt::white));

    undo();
    EXPECT_EQ(tracer().grid().size(), GridSize{});
    EXPECT_EQ(caption("imageName"), "star");
    EXPECT_EQ(background("imageName"), QColor(255, 0, 0));
    EXPECT_EQ(readFile("unsaved.dat"), imageBytes({390, 391}));
    EXPECT_EQ(shownAt(cellCentre(19, 10)), QColor(0, 0, 255));
    newImage("");
    EXPECT_EQ(dialogs.defaultAnswers.back(), "20 x 20");

    redo();
    EXPECT_EQ(tracer().grid().size(), (GridSize{40, 30}));
    EXPECT_EQ(caption("imageName"), "");
    EXPECT_EQ(shownAt(centreAtSize(19, 10)), QColor(Qt::white));
    newImage("");
    EXPECT_EQ(dialogs.defaultAnswers.back(), "40 x 30");
    EXPECT_EQ(tracer().grid().size(), (GridSize{40, 30})); // a cancelled box changes nothing
}

TEST_F(NewImage, ASizeBeyondTheWindowsLimitIsRefusedInABox)
{
    openActive();
    newImage("5000 x 200");
    EXPECT_EQ(dialogs.messages,
              std::vector<std::string>{"The window opens images up to 4096 x 4096; 5000 x 200 is too large."});
    EXPECT_EQ(tracer().grid().size(), GridSize{});
    EXPECT_EQ(session().history().undoSteps(), 0u);
}

struct SizeCase {
    GridSize size;
    int cellPixels;
};

// At each size the canvas draws the grid at its own scale, and the pointer
// finds the cells on it: the first and the last cell are hit and painted, a
// cell's width beyond the image hits nothing, and the label shows the row
// and column under the pointer either way.
TEST_F(NewImage, ThePointerHitsTheCellsOfTheNewSize)
{
    openActive();
    const SizeCase table[] = {{{1, 1}, 24}, {{40, 30}, 15}, {{128, 128}, 6}};
    for (const SizeCase& c : table) {
        const int w = c.size.width, h = c.size.height;
        SCOPED_TRACE(sizeText(c.size));
        newImage(sizeText(c.size));
        ASSERT_EQ(tracer().grid().size(), c.size);
        ASSERT_EQ(canvasLayout(tracer().grid().size(), tracer().disc().marginCells()).cellSize, c.cellPixels * twipsPerPixel);

        clickAt(centreAtSize(0, 0));
        EXPECT_EQ(caption("pointerCell"), "( 0, 0 )");
        EXPECT_EQ(tracer().grid().state(0), Blue);
        EXPECT_EQ(shownAt(centreAtSize(0, 0)), QColor(0, 0, 255));

        clickAt(centreAtSize(h - 1, w - 1));
        EXPECT_EQ(caption("pointerCell"), QString::fromStdString("( " + std::to_string(h - 1) + ", " +
                                                                 std::to_string(w - 1) + " )"));
        EXPECT_EQ(tracer().grid().state(h * w - 1), Blue);
        EXPECT_EQ(shownAt(centreAtSize(h - 1, w - 1)), QColor(0, 0, 255));

        const std::size_t painted = edgeCellsOf(tracer().grid()).count();
        clickAt(centreAtSize(h - 1, w));
        EXPECT_EQ(caption("pointerCell"), QString::fromStdString("( " + std::to_string(h - 1) + ", " +
                                                                 std::to_string(w) + " )"));
        clickAt(centreAtSize(h, 0));
        EXPECT_EQ(caption("pointerCell"), QString::fromStdString("( " + std::to_string(h) + ", 0 )"));
        EXPECT_EQ(edgeCellsOf(tracer().grid()).count(), painted);
        EXPECT_EQ(shownAt(centreAtSize(h - 1, w)), QColor(Qt::white));
        EXPECT_EQ(shownAt(centreAtSize(h, 0)), QColor(Qt::white));
    }
}

} // namespace
} // namespace disctrace::testing
