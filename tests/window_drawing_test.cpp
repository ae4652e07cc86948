/*
 * Sends mouse events to the window's canvas and checks the stroke they make: which cells change,
 * what the autosave file holds and how the name and the reload button look. A press picks the pen,
 * moves paint with it and a release lifts it, so the order of events in a test matters. Cells are
 * named by row and column here and stand in the files as row * 20 + column. The colour values are
 * checked apart, without a window.
 */
#include "window_fixture.h"

#include "grid/imagefolder.h"

namespace disctrace::testing {
namespace {

using Drawing = WindowTest;

// The colours the window shows for the cells' states and the disc's ring
// cells, exactly.
TEST(Colours, EachStateAndRingLookShowsItsExactColour)
{
    EXPECT_EQ(cellColour(White), 0xFFFFFFu);
    EXPECT_EQ(cellColour(Blue), 0x0000FFu);
    EXPECT_EQ(cellColour(Green), 0x00FF00u);
    EXPECT_EQ(cellColour(DarkGreen), rgb(0, 150, 80));
    EXPECT_EQ(toQColor(DarkGreen), QColor(0, 150, 80));
    // The body ring: its front arc red and 5 wide, the rest orange and 3.
    EXPECT_EQ(ringOutline(RingLook::FrontArc), (RingOutline{Red, 5}));
    EXPECT_EQ(ringOutline(RingLook::Rest), (RingOutline{Orange, 3}));
    EXPECT_EQ(Red, rgb(255, 0, 0));
    EXPECT_EQ(Orange, rgb(255, 127, 0));
}

TEST_F(Drawing, LeftDragPaintsBlueAutosavesAndLooksUnsaved)
{
    recordImage("star", {});
    open();
    press(Qt::LeftButton, cellCentre(5, 5));
    move(cellCentre(5, 6));
    move(cellCentre(6, 6));
    release(Qt::LeftButton, cellCentre(6, 6));

    EXPECT_EQ(cell(5, 5), Blue);
    EXPECT_EQ(cell(5, 6), Blue);
    EXPECT_EQ(cell(6, 6), Blue);
    // Row 5, column 5 is 5 * 20 + 5 = 105; likewise (5, 6) is 106 and (6, 6) is 126.
    EXPECT_EQ(readFile("unsaved.dat"), imageBytes({105, 106, 126}));
    EXPECT_EQ(readFile("star.txt"), QByteArray());
    EXPECT_EQ(background("imageName"), QColor(255, 0, 0));
    EXPECT_EQ(caption("reload"), "Redraw Unsaved Blue");
    EXPECT_EQ(caption("imageName"), "star");
    EXPECT_TRUE(tracer().startDue());

    // The pen is up: a move paints nothing more.
    hover(cellCentre(7, 7));
    EXPECT_EQ(cell(7, 7), White);
}

TEST_F(Drawing, RightDragPaintsWhite)
{
    recordImage("line", {100, 101, 102, 103});
    open();
    press(Qt::RightButton, cellCentre(5, 1));
    move(cellCentre(5, 2));
    move(cellCentre(5, 3));
    release(Qt::RightButton, cellCentre(5, 3));

    EXPECT_EQ(cell(5, 0), Blue);
    EXPECT_EQ(cell(5, 1), White);
    EXPECT_EQ(cell(5, 3), White);
    // Cells 101 to 103 are gone, which covers (5, 2) too, not checked above.
    EXPECT_EQ(readFile("unsaved.dat"), imageBytes({100}));
    EXPECT_EQ(background("imageName"), QColor(255, 0, 0));
}

TEST_F(Drawing, TheCornerOfASquareHitsNothingWhileThePointerCellShowsItsRowAndColumn)
{
    open();
    press(Qt::LeftButton, cellCentre(3, 12) - QPoint(11, 11));
    release(Qt::LeftButton, cellCentre(3, 12) - QPoint(11, 11));
    EXPECT_EQ(caption("pointerCell"), "( 3, 12 )");
    // The label gives the square's row and column even near its corner, while the hit test answers
    // -1, so the press has no cell to paint.
    EXPECT_EQ(session().pointerCell(), -1);
    EXPECT_EQ(cell(3, 12), White);
    EXPECT_EQ(readFile("unsaved.dat"), "<missing>");
    EXPECT_EQ(background("imageName"), QColor(0, 255, 0));
}

struct Pointer {
    QPointF pixels;
    const char* pointerText;
};

// The canvas's 864 pixels are 36 cells of 24, 8 of them before the grid, so its far corner reads
// 864 / 24 - 8 = 28.
TEST_F(Drawing, ThePointerCellFollowsThePointerWithNoButtonHeld)
{
    open();
    const Pointer table[] = {
        {cellCentre(0, 0), "( 0, 0 )"},
        {cellCentre(19, 19), "( 19, 19 )"},
        {{0, 0}, "( -8, -8 )"},     // the canvas's corner
        {{864, 864}, "( 28, 28 )"}, // and the opposite one
    };
    for (const Pointer& p : table) {
        hover(p.pixels);
        EXPECT_EQ(caption("pointerCell"), p.pointerText) << p.pixels.x() << "," << p.pixels.y();
    }
}

TEST_F(Drawing, ADragLeavingTheCanvasFarAwayIsTrackedAndPaintsNothingThere)
{
    open();
    press(Qt::LeftButton, cellCentre(0, 0));
    // Far outside the canvas with the button still down: the stroke must survive this, as the next
    // move paints (0, 1).
    move({100000, -100000});
    move(cellCentre(0, 1));
    release(Qt::LeftButton, cellCentre(0, 1));
    EXPECT_EQ(cell(0, 0), Blue);
    EXPECT_EQ(cell(0, 1), Blue);
    EXPECT_EQ(readFile("unsaved.dat"), imageBytes({0, 1}));
}

TEST_F(Drawing, TheMiddleButtonKeepsThePenAndAnyReleaseEndsTheDrag)
{
    open();
    press(Qt::MiddleButton, cellCentre(1, 1));
    EXPECT_EQ(cell(1, 1), White);
    press(Qt::LeftButton, cellCentre(1, 2));
    // The middle button has no pen of its own, so during a left stroke it paints with the one
    // already held.
    press(Qt::MiddleButton, cellCentre(1, 3));
    EXPECT_EQ(cell(1, 3), Blue);
    // This release lifts the pen although the left button is still down, so the move to (1, 4)
    // paints nothing.
    release(Qt::MiddleButton, cellCentre(1, 3));
    move(cellCentre(1, 4));
    release(Qt::LeftButton, cellCentre(1, 4));
    EXPECT_EQ(cell(1, 2), Blue);
    EXPECT_EQ(cell(1, 4), White);
}

TEST_F(Drawing, AFailedAutosaveIsReportedOncePerStrokeNamingTheFile)
{
    open();
    ImageFolder::setWriteFault([](const std::string& name) -> std::optional<std::size_t> {
        if (name == "unsaved.dat")
            return 0;
        return std::nullopt;
    });
    press(Qt::LeftButton, cellCentre(2, 2));
    move(cellCentre(2, 3));
    release(Qt::LeftButton, cellCentre(2, 3));
    // The fault is static and WindowTest has no TearDown to clear it, so it goes before the
    // ASSERT, which may leave the test early.
    ImageFolder::setWriteFault(nullptr);

    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_NE(dialogs.messages[0].find("unsaved.dat"), std::string::npos) << dialogs.messages[0];
    EXPECT_EQ(dialogs.buttons[0], Dialogs::Buttons::Ok);
}

} // namespace
} // namespace disctrace::testing
