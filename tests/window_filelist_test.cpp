// Load's file list as a keyboard user meets it, and what the shown list hides.
#include "window_fixture.h"

#include <QGroupBox>
#include <QListWidget>

#include <vector>

namespace disctrace::testing {
namespace {

class FileList : public WindowTest {
protected:
    // Three images, "b" the open one.
    void SetUp() override
    {
        // Each image has a different single cell blue, so the blue cell tells which file was
        // loaded.
        writeFile("a.txt", imageBytes({0}));
        writeFile("c.txt", imageBytes({2}));
        recordImage("b", {1});
    }
    // focusWidget() can be null while the window is inactive, and type() needs a focus. A failed
    // ASSERT here leaves only this helper, not the test that called it.
    void openActive()
    {
        open();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    QWidget* frame() { return control<QWidget>("fileListFrame"); }
    QListWidget* list() { return control<QListWidget>("fileList"); }
    // A key as the keyboard gives it: to the widget with the focus.
    void type(Qt::Key k)
    {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, k);
    }
};

TEST_F(FileList, LoadGivesTheListTheKeyboardOnTheOpenImagesLine)
{
    openActive();
    QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(frame()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), list());
    ASSERT_NE(list()->currentItem(), nullptr);
    EXPECT_EQ(list()->currentItem()->text(), "b.txt");
}

// A row of the keyboard test: the keys that move the current line, the key that chooses it, then
// the expected image name and the one cell of 0 to 2 that is blue.
struct KeyChoice {
    std::vector<Qt::Key> moves;
    Qt::Key choose;
    const char* chosen;
    int blueCell;
};

TEST_F(FileList, ReturnOrEnterChoosesTheCurrentLineAsAClickDoes)
{
    // The rows depend on their order: lastopened.dat is not reset between them, so each window
    // opens on the image the row before chose. Row 2 starts on b, and Down reaches c; row 5 starts
    // on a, the top line, where Up stays; row 6 starts on a too, goes to c with End and back up to
    // b.
    const KeyChoice table[] = {
        {{}, Qt::Key_Return, "b", 1},
        {{Qt::Key_Down}, Qt::Key_Enter, "c", 2},
        {{Qt::Key_End}, Qt::Key_Return, "c", 2},
        {{Qt::Key_Home}, Qt::Key_Enter, "a", 0},
        {{Qt::Key_Up}, Qt::Key_Return, "a", 0},
        {{Qt::Key_End, Qt::Key_Up}, Qt::Key_Return, "b", 1},
    };
    for (const KeyChoice& k : table) {
        SCOPED_TRACE(k.chosen);
        SCOPED_TRACE(k.moves.size());
        openActive();
        press(Qt::LeftButton, cellCentre(5, 5)); // unsaved: Load asks first
        release(Qt::LeftButton, cellCentre(5, 5));
        dialogs.answers = {Dialogs::Answer::No};
        click("load");
        ASSERT_TRUE(frame()->isVisible());
        for (Qt::Key move : k.moves)
            type(move);
        type(k.choose);

        EXPECT_FALSE(frame()->isVisible());
        EXPECT_EQ(caption("imageName"), k.chosen);
        EXPECT_EQ(background("imageName"), QColor(0, 255, 0));
        EXPECT_EQ(caption("reload"), "Redraw Blue");
        EXPECT_EQ(readFile("lastopened.dat"), QByteArray(k.chosen) + "\r\n");
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(tracer().grid().state(i), i == k.blueCell ? Blue : White) << i;
        EXPECT_EQ(cell(5, 5), White);
        EXPECT_TRUE(discShown());
        EXPECT_EQ(session().history().undoSteps(), 0u); // a new image's history
        // openActive() builds the next window before its assignment drops the old one; without
        // this, two would be open on the folder at once.
        window.reset();
    }
}

TEST_F(FileList, EscHidesTheListWithoutAChoice)
{
    openActive();
    click("load");
    ASSERT_EQ(QApplication::focusWidget(), list());
    // Makes c the current line, so the checks below show that Esc drops the move.
    type(Qt::Key_Down);
    type(Qt::Key_Escape);
    EXPECT_FALSE(frame()->isVisible());
    EXPECT_NE(QApplication::focusWidget(), list());
    EXPECT_EQ(caption("imageName"), "b");
    EXPECT_EQ(cell(0, 1), Blue);
    EXPECT_EQ(cell(0, 2), White);
    EXPECT_EQ(readFile("lastopened.dat"), "b\r\n");
    // Return no longer chooses anything.
    if (QWidget* focus = QApplication::focusWidget())
        QTest::keyClick(focus, Qt::Key_Return);
    EXPECT_EQ(caption("imageName"), "b");
}

TEST_F(FileList, EscDuringAPauseHidesTheListAndEndsThePause)
{
    recordImage("single", {390}); // a run of 18 pauses
    openActive();
    pump.stepMs = 0; // only Esc ends a pause
    bool listWasShown = false;
    pump.onEvents = [&](int pass) {
        // A bound for the case that Esc fails to end a pause, which with the clock standing still
        // would never end.
        if (pass > 1000)
            tracer().closeRuns();
        if (pass == 1) {
            click("load");
            listWasShown = frame()->isVisible();
        }
        // On pass 1 this goes to the list, which Load gave the focus; on later passes, to whatever
        // has the focus once the list is hidden.
        type(Qt::Key_Escape);
    };
    key(Qt::Key_Space);
    // The hook holds a reference to the local listWasShown and must not outlive it.
    pump.onEvents = nullptr;
    EXPECT_TRUE(listWasShown);
    EXPECT_FALSE(frame()->isVisible());
    // Had the first Esc only hidden the list, the first pause would have needed a second pass,
    // making 19.
    EXPECT_EQ(pump.passes, 18); // one pass per pause: the first Esc ended one too
    EXPECT_EQ(cell(19, 10), DarkGreen);
    EXPECT_EQ(caption("imageName"), "single");
}

// The frame over the canvas is opaque: with it shown, each control it covers
// looks the same whether that control is there or not.
TEST_F(FileList, TheShownListHidesEveryControlItCovers)
{
    open();
    click("load");
    ASSERT_TRUE(frame()->isVisible());
    const QRect over = frame()->geometry();
    const QImage shown = window->controlArea()->grab().toImage();
    for (const char* name : {"pauseLabel", "pauseSeconds", "reload", "clear", "save", "saveAs", "load",
                             "startNext", "reduceBlueToGreen", "canvas"}) {
        SCOPED_TRACE(name);
        QWidget* covered = control<QWidget>(name);
        const QRect area = covered->geometry() & over;
        // Only the overlap is compared; an empty one would let the test pass without looking at a
        // pixel.
        ASSERT_FALSE(area.isEmpty());
        QWidget* onTop = window->controlArea()->childAt(area.center());
        EXPECT_TRUE(onTop == frame() || frame()->isAncestorOf(onTop));

        covered->hide();
        const QImage without = window->controlArea()->grab().toImage();
        // Shown again before the next control, as the picture in shown was taken with all of them
        // there.
        covered->show();
        int differing = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                differing += shown.pixel(x, y) != without.pixel(x, y);
        EXPECT_EQ(differing, 0) << "of " << area.width() * area.height() << " pixels";
    }
    EXPECT_EQ(control<QGroupBox>("fileListFrame")->title(), "Files");
}

} // namespace
} // namespace disctrace::testing
