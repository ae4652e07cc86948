#include "session_fixture.h"

#include <string>

using namespace disctrace;
using namespace disctrace::testing;

namespace {

// The autosave file's text for these cells.
std::string lines(std::initializer_list<int> cells)
{
    std::string s;
    for (int c : cells)
        s += " " + std::to_string(c) + " \r\n";
    return s;
}

struct History : SessionFixture {
    // A left drag over the cells of row 1 from column c0 to c1.
    void drag(int c0, int c1, Qt::MouseButton button = Qt::LeftButton)
    {
        session.mousePress(button, cx(c0), cy(1));
        for (int c = c0 + 1; c <= c1; ++c)
            session.mouseMove(cx(c), cy(1));
        session.mouseRelease();
    }
    void markSaved()
    {
        tracer.document().markSaved();
        tracer.setStart(5, tracer.startCentre());
    }
};

TEST_F(History, AStrokeIsOneStepAndUndoIsAChangeLikeAnyOther)
{
    drag(1, 3);
    ASSERT_EQ(session.history().undoSteps(), 1u);
    markSaved();
    session.undo();
    EXPECT_EQ(at(1, 1), White);
    EXPECT_EQ(at(1, 3), White);
    EXPECT_EQ(tracer.document().saveState(), SaveState::Unsaved);
    EXPECT_TRUE(tracer.startDue());
    EXPECT_EQ(file("unsaved.dat"), "");

    markSaved();
    session.redo();
    EXPECT_EQ(at(1, 2), Blue);
    EXPECT_EQ(tracer.document().saveState(), SaveState::Unsaved);
    EXPECT_TRUE(tracer.startDue());
    EXPECT_EQ(file("unsaved.dat"), lines({21, 22, 23}));
    // Nothing further to redo: nothing happens.
    markSaved();
    session.redo();
    EXPECT_EQ(tracer.document().saveState(), SaveState::Saved);
}

TEST_F(History, NothingToUndoChangesNothing)
{
    const SaveState before = tracer.document().saveState();
    session.undo();
    session.redo();
    EXPECT_EQ(tracer.document().saveState(), before);
    EXPECT_EQ(file("unsaved.dat"), "<missing>");
}

TEST_F(History, ClearAndReduceAreAStepEachAndRunsAreNone)
{
    writeFile("pic.txt", lines({390}));
    session.openListedFile("pic.txt");
    tracer.setPauseCaption("0");
    tracer.startNext(); // paints the contour: no step
    ASSERT_EQ(at(19, 10), DarkGreen);
    ASSERT_EQ(session.history().undoSteps(), 0u);
    const EdgeCells traced = edgeCellsOf(tracer.grid());

    session.reduceBlueToGreen();
    session.clearImage();
    ASSERT_EQ(session.history().undoSteps(), 2u);

    session.undo(); // before Clear: the reduced contour, blue
    EXPECT_EQ(at(19, 10), Blue);
    EXPECT_EQ(file("unsaved.dat"), lines({390}));
    // Before Reduce: the traced image as its file would store it, drawn blue.
    session.undo();
    EXPECT_EQ(edgeCellsOf(tracer.grid()), traced);
    for (int i = 0; i < GridSize::textCellCount; ++i)
        EXPECT_TRUE(tracer.grid().colour(i) == (traced.test(i) ? Blue : White)) << i;
    session.redo();
    session.redo();
    EXPECT_EQ(edgeCellsOf(tracer.grid()).count(), 0u);
    EXPECT_EQ(file("unsaved.dat"), "");
}

// Clear and Reduce Blue to Green empty the name: undoing either brings it
// back, unsaved, and redoing empties it again.
TEST_F(History, UndoingClearOrReduceBringsBackTheNameTheyEmptied)
{
    struct Command {
        const char* name;
        void (Session::*run)();
    };
    for (const Command& c : {Command{"Clear", &Session::clearImage}, Command{"Reduce", &Session::reduceBlueToGreen}}) {
        SCOPED_TRACE(c.name);
        writeFile("pic.txt", lines({390}));
        session.openListedFile("pic.txt");
        drag(1, 1); // a stroke leaves the name alone, undone or not
        (session.*c.run)();
        ASSERT_EQ(tracer.document().fileName(), "");
        ASSERT_EQ(file("lastopened.dat"), "\r\n");

        markSaved();
        session.undo();
        EXPECT_EQ(tracer.document().fileName(), "pic");
        EXPECT_EQ(tracer.document().saveState(), SaveState::Unsaved);
        EXPECT_EQ(file("unsaved.dat"), lines({21, 390}));
        EXPECT_EQ(file("lastopened.dat"), "pic\r\n");
        session.undo();
        EXPECT_EQ(tracer.document().fileName(), "pic");

        session.redo();
        EXPECT_EQ(tracer.document().fileName(), "pic");
        session.redo();
        EXPECT_EQ(tracer.document().fileName(), "");
        EXPECT_EQ(tracer.document().saveState(), SaveState::Unsaved);
        EXPECT_EQ(file("lastopened.dat"), "\r\n");
        EXPECT_EQ(file("pic.txt"), lines({390}));
    }
}

TEST_F(History, ANameGivenSinceClearIsKeptByItsUndoAndRedo)
{
    writeFile("pic.txt", lines({390}));
    session.openListedFile("pic.txt");
    session.clearImage();
    dialogs.inputs = {"fresh"};
    session.saveAs();
    ASSERT_EQ(tracer.document().fileName(), "fresh");

    session.undo();
    EXPECT_EQ(at(19, 10), Blue);
    EXPECT_EQ(tracer.document().fileName(), "fresh");
    session.redo();
    EXPECT_EQ(tracer.document().fileName(), "fresh");
}

TEST_F(History, AStrokeLastsFromPressToReleaseWhateverTheButtons)
{
    session.mousePress(Qt::LeftButton, cx(1), cy(1));
    session.mouseMove(cx(2), cy(1));
    session.mousePress(Qt::RightButton, cx(2), cy(1)); // right button joins: white from here
    session.mousePress(Qt::MiddleButton, cx(1), cy(1));
    session.mouseRelease();
    drag(5, 5); // a click painting nothing new is no step
    drag(5, 5);
    EXPECT_EQ(session.history().undoSteps(), 2u);
    session.undo();
    session.undo();
    EXPECT_EQ(edgeCellsOf(tracer.grid()).count(), 0u);
}

TEST_F(History, UndoDuringADragEndsTheStrokeFirst)
{
    session.mousePress(Qt::LeftButton, cx(1), cy(1));
    session.mouseMove(cx(2), cy(1));
    session.undo();
    EXPECT_EQ(at(1, 1), White);
    // The drag goes on as a stroke of its own.
    session.mouseMove(cx(3), cy(1));
    session.mouseRelease();
    EXPECT_EQ(session.history().undoSteps(), 1u);
    EXPECT_EQ(session.history().redoSteps(), 0u); // the new change dropped the undone one
    session.undo();
    EXPECT_EQ(at(1, 3), White);
}

TEST_F(History, ReloadsKeepTheHistoryAndAChosenFileStartsANewOne)
{
    drag(1, 2);
    session.reload();
    EXPECT_EQ(session.history().undoSteps(), 1u);

    writeFile("pic.txt", lines({390}));
    session.openListedFile("pic.txt");
    EXPECT_EQ(session.history().undoSteps(), 0u);
    session.undo();
    EXPECT_EQ(at(19, 10), Blue);
    EXPECT_EQ(tracer.document().saveState(), SaveState::Saved);
}

TEST_F(History, AThousandStepsGoBackToTheStart)
{
    for (int k = 0; k < 1000; ++k)
        drag(k % 20, k % 20, k / 20 % 2 ? Qt::RightButton : Qt::LeftButton);
    ASSERT_EQ(session.history().undoSteps(), 1000u);
    for (int k = 0; k < 1000; ++k)
        session.undo();
    EXPECT_EQ(edgeCellsOf(tracer.grid()).count(), 0u);
    for (int k = 0; k < 1000; ++k)
        session.redo();
    EXPECT_EQ(edgeCellsOf(tracer.grid()).count(), 0u); // 50 rows of 20 clicks, blue then white
    session.undo();
    EXPECT_EQ(at(1, 19), Blue);
}

TEST(ImageHistory, KeepsTheNewestStepsPastItsBound)
{
    ImageHistory h;
    EdgeCells image;
    for (std::size_t k = 0; k < ImageHistory::maxSteps + 10; ++k) {
        EdgeCells next = image;
        const int cell = int(k % GridSize::textCellCount);
        next.set(cell, !next.test(cell));
        h.record(image, next);
        image = next;
    }
    EXPECT_EQ(h.undoSteps(), ImageHistory::maxSteps);
    std::optional<EdgeCells> oldest;
    while (const auto back = h.undo())
        oldest = back->image;
    ASSERT_TRUE(oldest);
    EXPECT_EQ(oldest->count(), 10u); // the image before step 10
}

TEST_F(History, AFailedAutosaveOfAnUndoIsReported)
{
    drag(1, 1);
    ImageFolder::setWriteFault([](const std::string&) { return std::optional<std::size_t>(0); });
    session.undo();
    ImageFolder::setWriteFault(nullptr);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_NE(dialogs.messages[0].find("unsaved.dat"), std::string::npos);
    EXPECT_EQ(file("unsaved.dat"), lines({21}));
}

} // namespace
