#include "window_fixture.h"

namespace disctrace::testing {
namespace {

using Commands = WindowTest;

TEST_F(Commands, ClearEmptiesTheNameMarksUnsavedAndHidesTheDisc)
{
    recordImage("star", {390, 391});
    open();
    ASSERT_TRUE(discShown());
    click("ClearImage");
    EXPECT_EQ(cell(19, 10), White);
    EXPECT_EQ(caption("fname"), "");
    EXPECT_EQ(tracer().doc.fileName(), "");
    EXPECT_EQ(background("fname"), QColor(255, 0, 0));
    EXPECT_EQ(caption("redraw"), "Redraw Unsaved Blue");
    EXPECT_EQ(readFile("unsaved.dat"), QByteArray());
    EXPECT_EQ(readFile("lastopened.dat"), "\r\n");
    EXPECT_EQ(readFile("star.txt"), imageBytes({390, 391}));
    for (const RingShape& s : tracer().disc.shapes())
        EXPECT_FALSE(s.visible);
    EXPECT_EQ(tracer().startRow, -1);
}

TEST_F(Commands, ReduceBlueToGreenMakesTheTraceThePathAndKeepsTheDisc)
{
    recordImage("single", {390});
    open();
    key(Qt::Key_Space); // traces (19, 10) DarkGreen
    ASSERT_EQ(cell(19, 10), DarkGreen);
    const std::int16_t row = tracer().disc.centerRow, col = tracer().disc.centerCol;

    click("reduceblue");
    EXPECT_EQ(cell(19, 10), Blue);
    EXPECT_EQ(caption("fname"), "");
    EXPECT_EQ(background("fname"), QColor(255, 0, 0));
    EXPECT_EQ(caption("redraw"), "Redraw Unsaved Blue");
    EXPECT_EQ(readFile("unsaved.dat"), imageBytes({390}));
    EXPECT_TRUE(discShown());
    EXPECT_EQ(tracer().disc.centerRow, row);
    EXPECT_EQ(tracer().disc.centerCol, col);
}

TEST_F(Commands, RedrawReloadsTheAutosaveWhileUnsaved)
{
    recordImage("star", {390});
    open();
    press(Qt::LeftButton, cellCentre(0, 0));
    release(Qt::LeftButton, cellCentre(0, 0));
    tracer().grid.setColour(5, Green); // as a run would leave it
    click("redraw");
    EXPECT_EQ(cell(0, 0), Blue);
    EXPECT_EQ(cell(0, 5), White);
    EXPECT_EQ(cell(19, 10), Blue);
    EXPECT_EQ(caption("redraw"), "Redraw Unsaved Blue");
}

struct PauseAnswer {
    const char* answer;
    const char* caption;
    float secs;
};

TEST_F(Commands, ThePauseLabelAsksForSecondsAndShowsTheNumberRead)
{
    open();
    const PauseAnswer table[] = {
        {"2.5", "2.5", 2.5f}, {"1 5", "15", 15.0f}, {"1,5", "1", 1.0f},
        {"abc", "0", 0.0f},   {"", "0", 0.0f},      {"-3", "-3", -3.0f},
    };
    for (const PauseAnswer& p : table) {
        SCOPED_TRACE(p.answer);
        dialogs.inputs = {p.answer};
        dialogs.prompts.clear();
        click("pausesecs");
        ASSERT_EQ(dialogs.prompts.size(), 1u);
        EXPECT_EQ(dialogs.prompts[0], "Seconds to pause after each move?");
        EXPECT_EQ(caption("pausesecs"), p.caption);
        EXPECT_EQ(tracer().pauseSecs(), p.secs);
    }
}

} // namespace
} // namespace disctrace::testing
