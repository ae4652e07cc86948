// Strokes in the real window: Qt merges the moves of a fast drag, and every
// cell passed over is still painted; a box opened during a drag ends it; a
// stroke's put-off autosave is written also while the pointer rests.
#include "window_fixture.h"

#include <QDir>

namespace disctrace::testing {
namespace {

class Strokes : public WindowTest {
protected:
    void openActive()
    {
        open();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    // The colour the canvas shows at a cell's centre.
    QColor shown(const QImage& canvasImage, int row, int col)
    {
        return canvasImage.pixelColor(cellCentre(row, col));
    }
};

TEST_F(Strokes, AFastDragWhoseMovesSkipCellsPaintsEveryCellOnScreenAndInTheAutosave)
{
    struct Drag {
        const char* what;
        std::vector<QPoint> moves;
    };
    const Drag drags[] = {
        {"one move", {cellCentre(5, 19)}},
        {"two moves far apart", {cellCentre(5, 8), cellCentre(5, 19)}},
        {"out of the window and back", {{2000, 300}, cellCentre(5, 19)}},
    };
    open();
    for (const Drag& d : drags) {
        click("clear");
        press(Qt::LeftButton, cellCentre(5, 0));
        for (const QPoint& p : d.moves)
            move(p);
        release(Qt::LeftButton, d.moves.back());

        const QImage onScreen = canvas()->grab().toImage();
        QByteArray expected;
        for (int c = 0; c < 20; ++c) {
            EXPECT_EQ(cell(5, c), Blue) << d.what << ": column " << c;
            EXPECT_EQ(shown(onScreen, 5, c), QColor(0, 0, 255)) << d.what << ": column " << c;
            expected += " " + QByteArray::number(100 + c) + " \r\n";
        }
        EXPECT_EQ(shown(onScreen, 4, 10), QColor(255, 255, 255)) << d.what;
        EXPECT_EQ(readFile("unsaved.dat"), expected) << d.what;
        EXPECT_EQ(caption("pointerCell"), "( 5, 19 )") << d.what;
    }
}

TEST_F(Strokes, AFailedAutosaveBoxDuringADragEndsIt)
{
    open();
    // The autosave file is a folder: every write of it fails.
    ASSERT_TRUE(QDir(dir.path()).mkdir("unsaved.dat"));
    press(Qt::LeftButton, cellCentre(2, 2));
    clock.ms += Session::autosaveDelayMs;
    move(cellCentre(2, 3)); // the put-off autosave is due, and fails
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_NE(dialogs.messages[0].find("unsaved.dat"), std::string::npos) << dialogs.messages[0];

    // The box took the release: moving with no button paints nothing.
    hover(cellCentre(2, 6));
    hover(cellCentre(2, 9));
    EXPECT_EQ(cell(2, 6), White);
    EXPECT_EQ(cell(2, 9), White);
    EXPECT_EQ(session().history().undoSteps(), 1u);
    release(Qt::LeftButton, cellCentre(2, 9));
    EXPECT_EQ(session().history().undoSteps(), 1u);
    EXPECT_EQ(dialogs.messages.size(), 1u);
}

TEST_F(Strokes, AKeyThatOpensABoxDuringADragEndsIt)
{
    struct Key {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Key keys[] = {
        {"Space, finding no start", Qt::Key_Space, Qt::NoModifier},
        {"the pause prompt", Qt::Key_P, Qt::ControlModifier},
        {"Save As", Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier},
        {"Load's save question", Qt::Key_O, Qt::ControlModifier},
    };
    openActive();
    for (const Key& k : keys) {
        click("clear");
        dialogs.inputs = {"1"};
        dialogs.answers = {Dialogs::Answer::No};
        const std::size_t boxes = dialogs.messages.size() + dialogs.prompts.size();
        press(Qt::LeftButton, cellCentre(5, 5));
        move(cellCentre(5, 6));
        QTest::keyClick(window.get(), k.key, k.modifiers);
        EXPECT_GT(dialogs.messages.size() + dialogs.prompts.size(), boxes) << k.what;
        EXPECT_EQ(readFile("unsaved.dat"), imageBytes({105, 106})) << k.what;

        hover(cellCentre(9, 9));
        EXPECT_EQ(cell(9, 9), White) << k.what;
        release(Qt::LeftButton, cellCentre(9, 9));
        dialogs.answers.clear();
    }
}

TEST_F(Strokes, AChangeOfADragIsAutosavedWhileThePointerRests)
{
    open();
    press(Qt::LeftButton, cellCentre(3, 3));
    move(cellCentre(3, 4));
    // The button is held and no event comes: the window writes the change
    // once it is due.
    EXPECT_TRUE(QTest::qWaitFor([&] { return readFile("unsaved.dat") == imageBytes({63, 64}); }, 10000))
        << readFile("unsaved.dat").toStdString();
    EXPECT_FALSE(session().autosavePending());
    release(Qt::LeftButton, cellCentre(3, 4));
}

} // namespace
} // namespace disctrace::testing
