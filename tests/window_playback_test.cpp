// The status line below the canvas and the playback of the last run.
#include "follower/runrecord.h"
#include "picture/picture.h"
#include "window_fixture.h"

#include <QDir>
#include <QListWidget>

#include <functional>
#include <string>
#include <vector>

namespace disctrace::testing {
namespace {

// Drives the window through a run and back through its frames with Home, Left, Right and End, and
// compares the status line, the pixels of the canvas and the model behind tracer(). A test opens
// the window on the image SetUp records; run() has to come before Home, as there is nothing to
// play back until then. Playback changes what the canvas shows but not the model, so the tests
// read the two separately. Other commands leave playback first, except Ctrl+E, which exports the
// frame shown, and an open file list takes the keys for itself.
const QString dot = QStringLiteral(" \u00b7 ");

// Only (19, 10) blue: 19 steps, 18 pauses, 20 frames; (19, 10) turns from
// blue to DarkGreen at the first step.
class Playback : public WindowTest {
protected:
    void SetUp() override { recordImage("single", {390}); }

    QString status() { return caption("runStatus"); }
    // Reads the colour from the rendered canvas, not from the model, so a frame in playback can
    // differ from what cell() gives.
    QColor shownAt(int row, int col) { return QColor(canvas()->grab().toImage().pixel(cellCentre(row, col))); }
    // Needs a freshly opened window: a second Space starts where the first run ended and stops
    // after 1 step. A failed ASSERT here leaves this helper but not the test that called it.
    void run()
    {
        key(Qt::Key_Space);
        ASSERT_EQ(status(), QStringLiteral("Ended at the outer limit after 19 steps, 18 pauses"));
    }
    // Sorted by name, so that two listings can be compared directly.
    QStringList folderFiles() { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }
    // Shortcuts and the focus need the window active.
    void openActive()
    {
        open();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
};

TEST_F(Playback, TheStatusLineSitsBelowTheCanvasAndSaysWhatTheRunDoes)
{
    open();
    auto* line = control<QLabel>("runStatus");
    EXPECT_EQ(canvas()->geometry(), QRect(8, 72, 865, 865)) << "the canvas stays where it was";
    // The canvas ends at y = 72 + 865 - 1 = 936, as QRect::bottom() is the last row inside the
    // rectangle.
    EXPECT_GE(line->geometry().top(), canvas()->geometry().bottom());
    EXPECT_LE(line->geometry().bottom(), window->controlArea()->height() - 1);
    EXPECT_LE(window->controlArea()->height() - 942, 24);

    struct Case {
        const char* when;
        std::function<void()> make;
        QString expected;
    };
    std::vector<QString> inPauses;
    // Called during the pauses of a run, the one time the step texts can be read: once key()
    // returns, the line already says how the run ended.
    pump.onEvents = [&](int) { inPauses.push_back(status()); };
    // The order matters: each case goes on from the state the one before it left in the same
    // window.
    const Case cases[] = {
        {"before the first run", [] {}, QString()},
        {"after the run", [&] { key(Qt::Key_Space); },
         QStringLiteral("Ended at the outer limit after 19 steps, 18 pauses")},
        {"after the run back onto the start", [&] { key(Qt::Key_Space); },
         QStringLiteral("Ended back at the start after 1 step, 0 pauses")},
        {"after a stroke", [&] {
             press(Qt::LeftButton, cellCentre(0, 0));
             release(Qt::LeftButton, cellCentre(0, 0));
         }, QString()},
    };
    for (const Case& c : cases) {
        c.make();
        EXPECT_EQ(status(), c.expected) << c.when;
    }
    // 18 from the first run and none from the second, which has 0 pauses. It also guards front()
    // and back() against an empty vector.
    ASSERT_EQ(inPauses.size(), 18u);
    EXPECT_EQ(inPauses.front(), QStringLiteral("Step 1") + dot + "heading east" + dot + "centre (23, 11)");
    EXPECT_TRUE(inPauses.back().startsWith(QStringLiteral("Step 18") + dot + "heading ")) << inPauses.back().toStdString();
}

TEST_F(Playback, TheKeysStepThroughTheFramesAndChangeNothing)
{
    open();
    key(Qt::Key_Home);
    EXPECT_EQ(status(), QString()) << "nothing to play back before a run";
    run();
    // Taken after the run and before the first playback key, so that a difference at the end can
    // come only from playback.
    const QStringList files = folderFiles();
    const QString before = QString::fromStdString(gridText(tracer().grid()));

    struct Step {
        Qt::Key key;
        QString status;
        QColor cell; // (19, 10) as the canvas shows it
    };
    const QString end = QStringLiteral("Ended at the outer limit after 19 steps, 18 pauses");
    // Covers frames 0 to 18, such as "Step 1 of 19"; frame 19 is the last one and shows the text
    // of the ended run instead.
    auto playback = [&](int k) { return QStringLiteral("Step %1 of 19").arg(k) + dot + "playback" + dot + "End returns"; };
    // Left at frame 0 and Right at the last frame stay where they are. Left from the end gives 18,
    // and Right from there ends playback again.
    const Step steps[] = {
        {Qt::Key_Home, playback(0), toQColor(Blue)},     {Qt::Key_Left, playback(0), toQColor(Blue)},
        {Qt::Key_Right, playback(1), toQColor(DarkGreen)}, {Qt::Key_End, end, toQColor(DarkGreen)},
        {Qt::Key_Right, end, toQColor(DarkGreen)},       {Qt::Key_Left, playback(18), toQColor(DarkGreen)},
        {Qt::Key_Right, end, toQColor(DarkGreen)},       {Qt::Key_Home, playback(0), toQColor(Blue)},
    };
    for (const Step& s : steps) {
        key(s.key);
        EXPECT_EQ(status(), s.status);
        EXPECT_EQ(shownAt(19, 10), s.cell) << s.status.toStdString();
    }
    // The last key was Home, so the canvas shows frame 0 here while the model must still hold the
    // state after step 19.
    EXPECT_EQ(QString::fromStdString(gridText(tracer().grid())), before) << "the model stays as the run left it";
    EXPECT_EQ(tracer().disc().centre(), (Cell{23, 9}));
    EXPECT_EQ(folderFiles(), files);
    EXPECT_EQ(tracer().document().saveState(), SaveState::Saved);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(Playback, TheKeysMoveNoFocusBetweenButtons)
{
    openActive();
    run();
    auto* clear = control<QWidget>("clear");
    clear->setFocus();
    // Sent to the button itself, since Qt's buttons use arrow keys to move the focus to a
    // neighbour.
    for (Qt::Key k : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Home, Qt::Key_End, Qt::Key_Left})
        key(k, clear);
    EXPECT_EQ(QApplication::focusWidget(), clear);
}

// Any command, key of the table or click on the canvas shows the last frame
// first, then does what it does.
TEST_F(Playback, AnyOtherCommandFirstReturnsToTheLastFrame)
{
    struct Case {
        const char* what;
        std::function<void()> make;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"Esc", [&] { key(Qt::Key_Escape); }, [] {}},
        {"Ctrl+P", [&] { QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier); },
         [&] { EXPECT_EQ(dialogs.prompts.size(), 1u); }},
        {"the pause label", [&] { click("pauseSeconds"); }, [&] { EXPECT_EQ(dialogs.prompts.size(), 1u); }},
        {"a click on the canvas", [&] {
             press(Qt::LeftButton, cellCentre(0, 0));
             release(Qt::LeftButton, cellCentre(0, 0));
         }, [&] { EXPECT_EQ(cell(0, 0), Blue); }},
        {"Space", [&] { key(Qt::Key_Space); },
         [&] { EXPECT_EQ(status(), QStringLiteral("Ended back at the start after 1 step, 0 pauses")); }},
    };
    // Each pass opens the window again, because run() expects the full 19 steps.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.prompts.clear();
        openActive();
        run();
        key(Qt::Key_Home);
        // Without this the checks below would also pass if playback had not begun.
        ASSERT_TRUE(canvas()->showsFrame());
        c.make();
        EXPECT_FALSE(canvas()->showsFrame());
        EXPECT_FALSE(status().contains(QStringLiteral("playback"))) << status().toStdString();
        // Compared with the model and not with fixed colours, as the click and Space cases change
        // the grid after leaving playback.
        EXPECT_EQ(shownAt(0, 0), QColor(toQColor(cell(0, 0))));
        EXPECT_EQ(shownAt(19, 10), QColor(toQColor(cell(19, 10))));
        c.check();
    }
}

TEST_F(Playback, CtrlEInPlaybackWritesTheFrameShownAndStaysOnIt)
{
    openActive();
    run();
    key(Qt::Key_Home);
    key(Qt::Key_Right);
    ASSERT_TRUE(canvas()->showsFrame());
    const QString frameStatus = status();
    // Both images are brought to one format, so that the comparison is about pixels and not about
    // how they are stored.
    const QImage shown = canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString out = dir.filePath("frame.png");
    dialogs.fileNames = {out.toStdString()};
    QTest::keyClick(window.get(), Qt::Key_E, Qt::ControlModifier);
    // The message is read only when the check fails, so messages[0] is not touched while the list
    // is empty.
    ASSERT_TRUE(dialogs.messages.empty()) << dialogs.messages[0];
    const QImage exported = QImage(out).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(exported, shown);
    EXPECT_EQ(exported, renderPicture(tracer().record().stateAt(1).grid, tracer().record().stateAt(1).disc,
                                      canvas()->pictureColours())
                            .convertToFormat(QImage::Format_RGB32));
    // Frame 1 and the last frame must differ, or the test could not tell an export of the frame
    // from one of the model.
    EXPECT_NE(exported, renderPicture(tracer().grid(), tracer().disc(), canvas()->pictureColours())
                            .convertToFormat(QImage::Format_RGB32))
        << "not the last frame";
    EXPECT_TRUE(canvas()->showsFrame());
    EXPECT_EQ(status(), frameStatus);
}

TEST_F(Playback, TheKeysGoToTheFileListWhileItShows)
{
    // More files give the list several rows, so that Home and End lead to different ones.
    writeFile("another.txt", imageBytes({1}));
    writeFile("third.txt", imageBytes({2}));
    openActive();
    run();
    QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
    auto* list = control<QListWidget>("fileList");
    ASSERT_TRUE(session().fileListVisible());
    key(Qt::Key_Home, list);
    EXPECT_EQ(list->currentRow(), 0);
    key(Qt::Key_End, list);
    EXPECT_EQ(list->currentRow(), list->count() - 1);
    EXPECT_FALSE(canvas()->showsFrame());
    EXPECT_FALSE(status().contains(QStringLiteral("playback")));
}

} // namespace
} // namespace disctrace::testing
