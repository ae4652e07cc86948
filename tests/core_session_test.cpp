/*
 * Checks how a typed pause is read and shown under various number settings, then works a whole
 * session with simulated mouse events and scripted prompts. Painting, clearing and reducing change
 * the grid, and the tests follow that change into the save state, the name, the disc and the
 * autosave file. The default QLocale is shared by the whole process, so tests that change it set
 * it back to the C locale.
 */
#include "session_fixture.h"

#include <QLocale>

using namespace disctrace;
using namespace disctrace::testing;

namespace {

TEST(PauseAnswer, LeadingNumberAndShortestCaption)
{
    QLocale::setDefault(QLocale::c());
    struct Case {
        const char* answer;
        const char* caption;
    };
    // Blanks are dropped even between digits, so \"1 5\" is 15, and reading stops at the first
    // character that can't continue the number: \"3..4\" gives 3 and \"1e\" gives 1. No number at
    // all counts as 0. The comma is no separator in the C locale, hence \"1,5\" is 1.
    const Case cases[] = {
        {"2.5", "2.5"}, {"1 5", "15"}, {"1,5", "1"}, {"abc", "0"}, {"", "0"}, {"-3", "-3"},
        {" \t2\n.5 s", "2.5"}, {".5", "0.5"}, {"-1.25", "-1.25"}, {"1e2", "100"}, {"1E-1", "0.1"},
        {"1e", "1"}, {"+4", "4"}, {"0.100", "0.1"}, {"3..4", "3"}, {"-0", "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pauseCaptionText(pauseAnswerValue(c.answer)), c.caption) << '"' << c.answer << '"';
}

TEST(PauseAnswer, CaptionUsesTheUsersDecimalSeparator)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(pauseCaptionText(pauseAnswerValue("2.5")), "2,5");
    QLocale::setDefault(QLocale::c());
}

// The user's number settings for the time of a test.
struct LocaleScope {
    explicit LocaleScope(const char* name) { QLocale::setDefault(QLocale(QString::fromLatin1(name))); }
    // Goes back to the C locale, not to the one set before, so scopes can't be nested.
    ~LocaleScope() { QLocale::setDefault(QLocale::c()); }
};

TEST(PauseAnswer, ReadsTheUsersDecimalSeparatorBesideThePoint)
{
    struct Case {
        const char* locale;
        const char* answer;
        double value;
    };
    // Point and comma both serve under de_DE, but a number takes one separator: \"1,5.3\" stops at
    // the point and gives 1.5. The minus sign literal is split from \"1,5\" because a hex escape
    // takes in all hex digits that follow, and the 1 would become part of it.
    const Case cases[] = {
        {"de_DE", "2,5", 2.5},     {"de_DE", "2.5", 2.5},      {"de_DE", " 2 ,\t5 s", 2.5},
        {"de_DE", "-0,25", -0.25}, {"de_DE", ",5", 0.5},        {"de_DE", "1,5.3", 1.5},
        {"de_DE", "1.5,3", 1.5},   {"de_DE", "1,5E2", 150},     {"de_DE", "1,5e2", 150},
        {"fr_FR", "0,1", 0.1},     {"sv_SE", "\xe2\x88\x92" "1,5", -1.5}, // U+2212 MINUS SIGN
        // Where "." is the separator nothing else is one.
        {"C", "1,5", 1},           {"en_US", "1,5", 1},         {"en_US", "2.5", 2.5},
        {"de_CH", "1,5", 1},
    };
    for (const Case& c : cases) {
        LocaleScope scope(c.locale);
        EXPECT_EQ(pauseAnswerValue(c.answer), c.value) << c.locale << " \"" << c.answer << '"';
    }
}

// Pressing OK on the prompt's default, the caption, never changes the pause.
TEST(PauseAnswer, ACaptionReadsBackAsItsNumberInEveryNumberSetting)
{
    // Some of these settings write digits other than 0 to 9, or their own signs, so the reader has
    // to understand what the caption writer produces in each of them.
    for (const char* locale : {"C", "de_DE", "fr_FR", "sv_SE", "ar_EG", "fa_IR", "my_MM", "hi_IN"}) {
        LocaleScope scope(locale);
        for (const double value : {2.5, -1.25, 0.5, 1e20, 1.5e-7, -3e-12, 123456789.0, 0.0, 1.0 / 3}) {
            const std::string caption = pauseCaptionText(value);
            EXPECT_EQ(pauseCaptionText(pauseAnswerValue(caption)), caption) << locale << ' ' << caption;
            // Compared in single precision, the precision in which the tracer keeps its pause.
            EXPECT_EQ(float(pauseAnswerValue(caption)), float(value)) << locale << ' ' << caption;
        }
    }
}

TEST_F(SessionFixture, InACommaLocaleOkOnThePromptsDefaultKeepsThePause)
{
    LocaleScope scope("de_DE");
    dialogs.inputs = {"2.5"};
    session.askPause();
    ASSERT_EQ(tracer.pauseCaption(), "2,5");
    // Stands for OK on the unchanged default. Read with the point alone, \"2,5\" would become 2
    // and the pause would shrink.
    dialogs.inputs = {tracer.pauseCaption()};
    session.askPause();
    EXPECT_EQ(tracer.pauseCaption(), "2,5");
    EXPECT_EQ(tracer.pauseSecs(), 2.5f);
}

TEST_F(SessionFixture, StartUpWithoutARecordIsSavedAndWhite)
{
    EXPECT_EQ(tracer.document().saveState(), SaveState::Saved);
    EXPECT_EQ(tracer.document().fileName(), "");
    EXPECT_EQ(tracer.pauseCaption(), "1");
    EXPECT_EQ(tracer.pauseSecs(), 1.0f);
    for (int i = 0; i < 400; ++i)
        ASSERT_EQ(tracer.grid().state(i), White);
    for (const RingCell& s : tracer.disc().ringCells())
        EXPECT_FALSE(s.shown());
}

TEST_F(SessionFixture, LeftDragPaintsBlueAutosavesAndMarksUnsaved)
{
    // The press alone already paints its cell and marks the image unsaved, before any move.
    mouse.press(Qt::LeftButton, 19, 3);
    EXPECT_EQ(tracer.document().saveState(), SaveState::Unsaved);
    EXPECT_TRUE(tracer.startDue());
    mouse.move(19, 4);
    mouse.move(19, 4); // the same cell again: nothing new
    mouse.release();
    mouse.move(19, 5);      // no button held
    EXPECT_EQ(at(19, 3), Blue);
    EXPECT_EQ(at(19, 4), Blue);
    EXPECT_EQ(at(19, 5), White);
    // Cell numbers are row * 20 + column: 19 * 20 + 3 is 383. Column 5 is absent, as its move came
    // after the release and changed just the pointer text.
    EXPECT_EQ(file("unsaved.dat"), " 383 \r\n 384 \r\n");
    EXPECT_EQ(session.pointerText(), "( 19, 5 )");

    // A right drag paints white.
    mouse.press(Qt::RightButton, 19, 3);
    mouse.release();
    EXPECT_EQ(at(19, 3), White);
    EXPECT_EQ(file("unsaved.dat"), " 384 \r\n");
}

TEST_F(SessionFixture, DraggingOverCellsOfThePenColourWritesNothing)
{
    writeFile("pic.txt", " 5 \r\n");
    session.openListedFile("pic.txt");
    EXPECT_EQ(at(0, 5), Blue);
    // Sets the start row by hand, so that the check after the stroke shows the start left alone.
    tracer.setStart(0, tracer.startCentre());
    mouse.press(Qt::LeftButton, 0, 5);
    mouse.release();
    EXPECT_EQ(tracer.document().saveState(), SaveState::Saved);
    EXPECT_EQ(tracer.startRow(), 0);
    // The cell was blue already, so the stroke changed nothing and the autosave file was never
    // created.
    EXPECT_EQ(file("unsaved.dat"), "<missing>");
}

TEST_F(SessionFixture, TheMiddleButtonKeepsThePen)
{
    // With no pen held, the middle button paints nothing. Pressed while the left one is down, it
    // paints with the blue pen already in use, and the release then drops the pen.
    mouse.press(Qt::MiddleButton, 1, 1);
    EXPECT_EQ(at(1, 1), White);
    mouse.press(Qt::LeftButton, 1, 1);
    mouse.press(Qt::MiddleButton, 1, 2);
    EXPECT_EQ(at(1, 2), Blue);
    mouse.release();
    EXPECT_FALSE(session.pen());
}

TEST_F(SessionFixture, ClearEmptiesTheNameAndTheAutosaveAndHidesTheDisc)
{
    writeFile("pic.txt", " 390 \r\n");
    session.openListedFile("pic.txt");
    ASSERT_TRUE(tracer.disc().bodyCell(0).shown());
    session.clearImage();
    EXPECT_EQ(tracer.document().fileName(), "");
    EXPECT_EQ(tracer.document().saveState(), SaveState::Unsaved);
    // The autosave is written, as an empty file, so the cleared state is what the disk holds; the
    // record likewise becomes an empty line.
    EXPECT_EQ(file("unsaved.dat"), "");
    EXPECT_EQ(file("lastopened.dat"), "\r\n");
    EXPECT_EQ(at(19, 10), White);
    EXPECT_FALSE(tracer.disc().bodyCell(0).shown());
}

TEST_F(SessionFixture, ReduceMakesTheTraceThePathAndLeavesTheDisc)
{
    writeFile("pic.txt", " 390 \r\n");
    session.openListedFile("pic.txt");
    // No pause between moves while the trace is made.
    tracer.setPauseCaption("0");
    tracer.startNext();
    ASSERT_EQ(at(19, 10), DarkGreen);
    const int row = tracer.disc().centre().row, col = tracer.disc().centre().col;
    // The dark green cell becomes blue and so the new path. As after a clear, the name is gone and
    // the image unsaved, but the disc stays shown and in place.
    session.reduceBlueToGreen();
    EXPECT_EQ(at(19, 10), Blue);
    EXPECT_EQ(tracer.document().fileName(), "");
    EXPECT_EQ(tracer.document().saveState(), SaveState::Unsaved);
    EXPECT_EQ(file("unsaved.dat"), " 390 \r\n");
    EXPECT_EQ(tracer.disc().centre().row, row);
    EXPECT_EQ(tracer.disc().centre().col, col);
    EXPECT_TRUE(tracer.disc().bodyCell(0).shown());
}

TEST_F(SessionFixture, PausePromptSetsCaptionAndValue)
{
    QLocale::setDefault(QLocale::c());
    // One input for each of the two prompts. The second, 1e39, is above the largest float, about
    // 3.4e38.
    dialogs.inputs = {"2.5", "1e39"};
    session.askPause();
    ASSERT_EQ(dialogs.prompts.size(), 1u);
    EXPECT_EQ(dialogs.prompts[0], "Seconds to pause after each move?");
    EXPECT_EQ(tracer.pauseCaption(), "2.5");
    EXPECT_EQ(tracer.pauseSecs(), 2.5f);
    // Beyond single precision: the pause stays as it was.
    session.askPause();
    EXPECT_EQ(tracer.pauseCaption(), "2.5");
}

TEST_F(SessionFixture, AFailedAutosaveIsReportedOncePerStroke)
{
    writeFile("unsaved.dat", " 7 \r\n");
    ImageFolder::setWriteFault([](const std::string& name) -> std::optional<std::size_t> {
        return name == "unsaved.dat" ? std::optional<std::size_t>(3) : std::nullopt;
    });
    // Three cells are painted in one stroke and the autosave fails throughout, yet a single box is
    // expected.
    mouse.press(Qt::LeftButton, 1, 1);
    mouse.move(1, 2);
    mouse.move(1, 3);
    mouse.release();
    ImageFolder::setWriteFault(nullptr);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_NE(dialogs.messages[0].find("unsaved.dat"), std::string::npos);
    EXPECT_EQ(at(1, 3), Blue); // the drawing stays on screen
    EXPECT_EQ(file("unsaved.dat"), " 7 \r\n"); // the old autosave is whole
}

} // namespace
