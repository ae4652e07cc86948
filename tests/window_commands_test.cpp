/*
 * Drives a real window through its command controls (clear, reduce, redraw and the pause label)
 * and compares what a user sees with what lands in the folder. A test records an image or starts
 * with an empty folder, opens the window, clicks a control by its object name, then reads cells,
 * captions and the name's background, which is red while unsaved. Files are read right after the
 * click with no wait, so an autosave must be finished when the click returns.
 */
#include "window_fixture.h"

#include <QLocale>

namespace disctrace::testing {
namespace {

using Commands = WindowTest;

TEST_F(Commands, ClearEmptiesTheNameMarksUnsavedAndHidesTheDisc)
{
    recordImage("star", {390, 391});
    open();
    ASSERT_TRUE(discShown());
    click("clear");
    EXPECT_EQ(cell(19, 10), White);
    EXPECT_EQ(caption("imageName"), "");
    EXPECT_EQ(tracer().document().fileName(), "");
    EXPECT_EQ(background("imageName"), QColor(255, 0, 0));
    EXPECT_EQ(caption("reload"), "Redraw Unsaved Blue");
    // An empty file, not a missing one, which readFile() would give as "<missing>": Clear
    // autosaves the white grid.
    EXPECT_EQ(readFile("unsaved.dat"), QByteArray());
    EXPECT_EQ(readFile("lastopened.dat"), "\r\n");
    EXPECT_EQ(readFile("star.txt"), imageBytes({390, 391}));
    // discShown() turns false at the first hidden body cell, so each ring cell is checked here.
    for (const RingCell& s : tracer().disc().ringCells())
        EXPECT_FALSE(s.shown());
    EXPECT_TRUE(tracer().startDue());
}

TEST_F(Commands, ReduceBlueToGreenMakesTheTraceThePathAndKeepsTheDisc)
{
    recordImage("single", {390});
    open();
    key(Qt::Key_Space); // traces (19, 10) DarkGreen
    ASSERT_EQ(cell(19, 10), DarkGreen);
    // Taken before the click, as the disc must stay where the run left it.
    const std::int16_t row = tracer().disc().centre().row, col = tracer().disc().centre().col;

    click("reduceBlueToGreen");
    EXPECT_EQ(cell(19, 10), Blue);
    EXPECT_EQ(caption("imageName"), "");
    EXPECT_EQ(background("imageName"), QColor(255, 0, 0));
    EXPECT_EQ(caption("reload"), "Redraw Unsaved Blue");
    EXPECT_EQ(readFile("unsaved.dat"), imageBytes({390}));
    EXPECT_TRUE(discShown());
    EXPECT_EQ(tracer().disc().centre().row, row);
    EXPECT_EQ(tracer().disc().centre().col, col);
}

TEST_F(Commands, RedrawReloadsTheAutosaveWhileUnsaved)
{
    recordImage("star", {390});
    open();
    press(Qt::LeftButton, cellCentre(0, 0));
    release(Qt::LeftButton, cellCentre(0, 0));
    // Set on the tracer itself, so no autosave follows: the file holds cells 0 and 390, and the
    // reload turns cell 5 white again.
    tracer().setCell(5, Green); // as a run would leave it
    click("reload");
    EXPECT_EQ(cell(0, 0), Blue);
    EXPECT_EQ(cell(0, 5), White);
    EXPECT_EQ(cell(19, 10), Blue);
    EXPECT_EQ(caption("reload"), "Redraw Unsaved Blue");
}

struct PauseAnswer {
    const char* answer;
    const char* caption;
    float secs;
};

TEST_F(Commands, ThePauseLabelAsksForSecondsAndShowsTheNumberRead)
{
    open();
    // How an answer reads is the session's; here, that the label's click
    // asks and shows it: a number, a cancelled box, a pause below zero.
    const PauseAnswer table[] = {{"2.5", "2.5", 2.5f}, {"", "0", 0.0f}, {"-3", "-3", -3.0f}};
    for (const PauseAnswer& p : table) {
        SCOPED_TRACE(p.answer);
        dialogs.inputs = {p.answer};
        // The prompts add up over the rows; without this the count of 1 would fail on the second.
        dialogs.prompts.clear();
        click("pauseSeconds");
        ASSERT_EQ(dialogs.prompts.size(), 1u);
        EXPECT_EQ(dialogs.prompts[0], "Seconds to pause after each move?");
        EXPECT_EQ(caption("pauseSeconds"), p.caption);
        EXPECT_EQ(tracer().pauseSecs(), p.secs);
    }
}

struct LocalePause {
    const char* locale;
    const char* answer;
    const char* caption;
    float secs;
};

// Pressing OK on the prompt's default never changes the pause, whatever the
// user's decimal separator; "." is read as one everywhere.
TEST_F(Commands, OkOnThePausePromptsDefaultKeepsThePauseInEveryLocale)
{
    // In the "C" locale the comma ends the number, so "1,5" reads as 1.
    const LocalePause table[] = {
        {"de_DE", "2.5", "2,5", 2.5f}, {"de_DE", "0,25", "0,25", 0.25f},
        {"fr_FR", "-1,5", "-1,5", -1.5f}, {"C", "1,5", "1", 1.0f},
    };
    for (const LocalePause& p : table) {
        SCOPED_TRACE(p.locale);
        SCOPED_TRACE(p.answer);
        QLocale::setDefault(QLocale(QString::fromLatin1(p.locale)));
        open();
        dialogs.inputs = {p.answer};
        click("pauseSeconds");
        EXPECT_EQ(caption("pauseSeconds"), p.caption);
        EXPECT_EQ(tracer().pauseSecs(), p.secs);

        // OK on the default: the answer is what the box offered.
        dialogs.onInput = [this] { dialogs.inputs = {dialogs.defaultAnswers.back()}; };
        // The second round feeds back the default made after the first, so a value that drifts
        // with each reading would show.
        for (int k = 0; k < 2; ++k) {
            click("pauseSeconds");
            EXPECT_EQ(dialogs.defaultAnswers.back(), p.caption);
            EXPECT_EQ(caption("pauseSeconds"), p.caption);
            EXPECT_EQ(tracer().pauseSecs(), p.secs);
        }
        // Left in place, the hook would put the box's default over the next row's answer.
        dialogs.onInput = nullptr;
        window.reset();
        // The default locale is process-wide and would carry over into later tests.
        QLocale::setDefault(QLocale::c());
    }
}

} // namespace
} // namespace disctrace::testing
