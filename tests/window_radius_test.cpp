// Disc Radius in the window: the question, the canvas's margin of twice the
// radius, the status line, and the command refused during a run.
#include "gif_reader.h"
#include "window_fixture.h"

#include <QAction>

namespace disctrace::testing {
namespace {

// Drives the radius command through its action with scripted answers, then checks each place the
// result shows: the tracer's disc, the canvas's cell rectangles, the status line, the record of
// runs and the exported GIF. The image has one blue cell, index 390, which is row 19, column 10 in
// rows of 20. An answer must be in the script before the action is triggered, because the question
// is asked inside that call. The string here joins the parts of the status line.
const QString dot = QStringLiteral(" \u00b7 ");

class Radius : public WindowTest {
protected:
    void SetUp() override { recordImage("single", {390}); }
    QString status() { return caption("runStatus"); }
    void askRadius(const std::string& answer)
    {
        dialogs.inputs = {answer};
        window->findChild<QAction*>(QStringLiteral("radiusAction"))->trigger();
    }
    // The pixels of the canvas the cell is drawn on.
    QRect cellRect(int row, int col) { return canvas()->cellRect(row * 20 + col); }
};

TEST_F(Radius, TheAnswerSetsTheRadiusTheMarginAndTheStatusLine)
{
    open();
    // The margin is twice the radius on each side, so 20 + 16 cells share 865 pixels: 865 / 36
    // gives 24, and the first cell starts at 8 * 24 = 192.
    EXPECT_EQ(cellRect(0, 0), QRect(192, 192, 24, 24)) << "8 cells of 24 pixels at radius 4";
    EXPECT_EQ(status(), QString());

    askRadius("6");
    EXPECT_EQ(dialogs.prompts, std::vector<std::string>{"Radius of the disc (1 to 64 cells)?"});
    EXPECT_EQ(dialogs.defaultAnswers, std::vector<std::string>{"4"});
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(tracer().disc().radius(), 6);
    // 12 cells of 865 / (20 + 24) = 19 pixels.
    EXPECT_EQ(cellRect(0, 0), QRect(228, 228, 19, 19));
    EXPECT_EQ(cellRect(19, 19), QRect(589, 589, 19, 19));
    EXPECT_EQ(status(), QStringLiteral("Radius 6"));
    EXPECT_TRUE(tracer().startDue());
    EXPECT_FALSE(discShown());

    // The mouse hits the cells where they now stand.
    const QPoint centre = cellRect(0, 0).center();
    // The centre is (237, 237). Measured with the old margin of 192 and cells of 24 it would fall
    // in cell (1, 1), so the paint lands in (0, 0) only if the hit test follows the new layout.
    press(Qt::LeftButton, centre);
    release(Qt::LeftButton, centre);
    EXPECT_EQ(cell(0, 0), Blue);
    // Taking the blue off again leaves (19, 10) as the only blue cell for the run below.
    press(Qt::RightButton, centre);
    release(Qt::RightButton, centre);
    EXPECT_EQ(cell(0, 0), White);

    key(Qt::Key_Space);
    EXPECT_EQ(status(), QStringLiteral("Ended at the outer limit after 30 steps, 29 pauses") + dot + "radius 6");
    EXPECT_EQ(tracer().disc().centre(), (Cell{25, 8}));

    askRadius("4");
    EXPECT_EQ(dialogs.defaultAnswers.back(), "6");
    EXPECT_EQ(status(), QString()) << "the usual radius is not named";
    EXPECT_EQ(cellRect(0, 0), QRect(192, 192, 24, 24));
    key(Qt::Key_Space);
    EXPECT_EQ(status(), QStringLiteral("Ended at the outer limit after 19 steps, 18 pauses"));
}

TEST_F(Radius, CancelAndWrongAnswersChangeNothing)
{
    open();
    // A finished run comes first: it leaves a status text and no start due, and both would change
    // if a refused answer were taken as a new radius.
    key(Qt::Key_Space);
    const QString ended = status();
    ASSERT_FALSE(ended.isEmpty());
    struct Case {
        std::string answer;
        bool said;
    };
    // An empty or blank answer counts as Cancel and is passed over in silence. 0 and 65 lie one
    // beyond each end of the range, and the last two are not whole numbers, so these four bring
    // the message.
    const Case cases[] = {{"", false}, {" ", false}, {"0", true}, {"65", true}, {"6.5", true}, {"six", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        dialogs.messages.clear();
        askRadius(c.answer);
        EXPECT_EQ(dialogs.messages,
                  c.said ? std::vector<std::string>{"The radius is a whole number from 1 to 64."}
                         : std::vector<std::string>{});
        EXPECT_EQ(tracer().disc().radius(), 4);
        EXPECT_FALSE(tracer().startDue());
        EXPECT_EQ(status(), ended);
    }
}

TEST_F(Radius, DuringARunTheCommandSaysWhenItCan)
{
    open();
    tracer().setPauseCaption("1");
    bool asked = false;
    pump.onEvents = [&](int) {
        if (asked)
            return;
        asked = true;
        askRadius("6");
    };
    key(Qt::Key_Space);
    ASSERT_TRUE(asked);
    EXPECT_TRUE(dialogs.prompts.empty());
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{"The radius can change when no run is under way."});
    EXPECT_EQ(tracer().disc().radius(), 4);
    EXPECT_EQ(status(), QStringLiteral("Ended at the outer limit after 19 steps, 18 pauses"));
}

// The record keeps the disc a run had: its frames are played back with
// that disc's margin, whatever the radius now.
TEST_F(Radius, PlaybackShowsTheRunsOwnDisc)
{
    open();
    askRadius("6");
    key(Qt::Key_Space);
    key(Qt::Key_Home);
    ASSERT_TRUE(canvas()->showsFrame());
    EXPECT_EQ(canvas()->shownDisc().radius(), 6);
    EXPECT_EQ(cellRect(0, 0), QRect(228, 228, 19, 19));
    EXPECT_TRUE(status().endsWith(dot + "radius 6")) << status().toStdString();
    // Kept before the radius changes, to compare with the first frame of the file. Both pictures
    // are converted to RGB32 because QImage's comparison also takes the format into account.
    const QImage home = canvas()->picture().convertToFormat(QImage::Format_RGB32);
    askRadius("2");
    EXPECT_FALSE(canvas()->showsFrame()) << "a new radius ends the playback";
    EXPECT_EQ(status(), QStringLiteral("Radius 2"));
    EXPECT_EQ(tracer().record().discAt(0).radius(), 6);

    // The animation of the run is drawn with its own disc, as its frames
    // showed on the canvas.
    const QString out = dir.filePath(QStringLiteral("run.gif"));
    dialogs.fileNames = {out.toStdString()};
    window->findChild<QAction*>(QStringLiteral("exportAnimationAction"))->trigger();
    ASSERT_TRUE(dialogs.messages.empty()) << dialogs.messages[0];
    QFile written(out);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const GifRead gif = readGif(written.readAll());
    ASSERT_TRUE(gif.ok);
    // One frame more than the run's 30 steps.
    ASSERT_EQ(int(gif.frames.size()), 31);
    EXPECT_EQ(gif.frames.front().shown.convertToFormat(QImage::Format_RGB32), home);
}

} // namespace
} // namespace disctrace::testing
