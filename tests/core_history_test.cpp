#include "seeded_random.h"
#include "session_fixture.h"
#include "texts/messages.h"

#include <string>

using namespace disctrace;
using namespace disctrace::testing;

namespace {

struct History : SessionFixture {
    // A left drag over the cells of row 1 from column c0 to c1.
    void drag(int c0, int c1, Qt::MouseButton button = Qt::LeftButton)
    {
        mouse.press(button, 1, c0);
        for (int c = c0 + 1; c <= c1; ++c)
            mouse.move(1, c);
        mouse.release();
    }
    void markSaved()
    {
        tracer.markSaved();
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
        EXPECT_TRUE(tracer.grid().state(i) == (traced.test(i) ? Blue : White)) << i;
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
    mouse.press(Qt::LeftButton, 1, 1);
    mouse.move(1, 2);
    mouse.press(Qt::RightButton, 1, 2); // right button joins: white from here
    mouse.press(Qt::MiddleButton, 1, 1);
    mouse.release();
    drag(5, 5); // a click painting nothing new is no step
    drag(5, 5);
    EXPECT_EQ(session.history().undoSteps(), 2u);
    session.undo();
    session.undo();
    EXPECT_EQ(edgeCellsOf(tracer.grid()).count(), 0u);
}

TEST_F(History, UndoDuringADragEndsTheStrokeFirst)
{
    mouse.press(Qt::LeftButton, 1, 1);
    mouse.move(1, 2);
    session.undo();
    EXPECT_EQ(at(1, 1), White);
    // The drag goes on as a stroke of its own.
    mouse.move(1, 3);
    mouse.release();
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

namespace {

// Cells [first, first + count) of an image of that size, blue.
EdgeCells cellsFrom(GridSize size, int first, int count)
{
    EdgeCells cells(size);
    for (int i = first; i < first + count; ++i)
        cells.set(i);
    return cells;
}

// Every other cell of an image of that size.
EdgeCells everyOther(GridSize size, int offset = 0)
{
    EdgeCells cells(size);
    for (int i = offset; i < size.cellCount(); i += 2)
        cells.set(i);
    return cells;
}

constexpr GridSize largest{GridSize::maxSide, GridSize::maxSide};

// The bytes of the one image the history keeps, at that size.
std::size_t imageBytes(GridSize size) { return EdgeCells(size).words().size() * sizeof(std::uint64_t); }

} // namespace

// Small steps at a large size cost their cells, not copies of the image: a
// copy of a 1024 x 1024 image is 128 KB, and 64 MB would keep 500 of them.
TEST(ImageHistory, FullOfSmallStepsItStaysSmall)
{
    const GridSize size{1024, 1024};
    ImageHistory h;
    EdgeCells image(size);
    for (std::size_t k = 0; k < ImageHistory::maxSteps; ++k) {
        EdgeCells next = image;
        const int cell = int(k * 7919 % std::size_t(size.cellCount()));
        next.set(cell, !next.test(cell));
        h.record(image, next);
        image = next;
    }
    EXPECT_EQ(h.undoSteps(), ImageHistory::maxSteps);
    EXPECT_LT(h.byteCount(), imageBytes(size) + ImageHistory::maxSteps * 200);
    EXPECT_GT(h.byteCount(), imageBytes(size) + ImageHistory::maxSteps * 4);
    for (std::size_t k = 0; k < ImageHistory::maxSteps; ++k)
        ASSERT_TRUE(h.undo());
    EXPECT_EQ(h.redo()->image.count(), 1u);
}

// Each step as big as a bit per cell of the largest image: the oldest go
// once the history would hold more than 64 MB, and what is left undoes to
// the image before the oldest kept.
TEST(ImageHistory, LargeStepsStopAt64MegabytesAndTheOldestGo)
{
    const EdgeCells half = everyOther(largest), empty(largest);
    ImageHistory h;
    const std::size_t steps = 40;
    for (std::size_t k = 0; k < steps; ++k)
        h.record(k % 2 ? empty : half, k % 2 ? half : empty); // Clear, then its undoing drawn again
    const std::size_t stepBytes = std::size_t(largest.cellCount()) / 8;
    EXPECT_LE(h.byteCount(), ImageHistory::maxBytes);
    EXPECT_GT(h.byteCount(), ImageHistory::maxBytes - stepBytes - 4096);
    const std::size_t kept = h.undoSteps();
    EXPECT_EQ(kept, (ImageHistory::maxBytes - imageBytes(largest)) / (stepBytes + 200));
    std::optional<HistoryState> oldest;
    while (const auto back = h.undo())
        oldest = back;
    ASSERT_TRUE(oldest);
    EXPECT_EQ(oldest->image, (steps - kept) % 2 ? empty : half);
    EXPECT_EQ(h.redoSteps(), kept);
}

struct StepKind {
    const char* what;
    EdgeCells lastAfter; // the image after the step before
    EdgeCells before;    // as the step found it: what a run painted since is in it
    EdgeCells after;
    std::optional<NameChange> name;
    std::size_t cellBytes; // what its cells take, at least
};

// What each kind of step adds to the history, beside a small fixed part: its
// cells as indices, or a bit per cell where that is smaller; both whole
// images for a change of size; the names; and the kept image's own change.
TEST(ImageHistory, AStepCostsTheCellsItChanged)
{
    const GridSize text{}, small{64, 64}, other{40, 30};
    const std::string longName(100, 'n');
    const StepKind kinds[] = {
        {"a click at 20 x 20", EdgeCells(text), EdgeCells(text), cellsFrom(text, 5, 1), {}, 4},
        {"a click at 4096 x 4096", EdgeCells(largest), EdgeCells(largest), cellsFrom(largest, 5, 1), {}, 4},
        {"a stroke of 1000 cells", EdgeCells(largest), EdgeCells(largest), cellsFrom(largest, 70000, 1000), {},
         4000},
        {"128 cells of 4096: indices", EdgeCells(small), EdgeCells(small), cellsFrom(small, 0, 128), {}, 512},
        {"200 cells of 4096: a bit per cell", EdgeCells(small), EdgeCells(small), cellsFrom(small, 0, 200), {}, 512},
        {"Clear of half the largest image", everyOther(largest), everyOther(largest), EdgeCells(largest), {},
         2 << 20},
        {"a run painted 500 cells before a click", EdgeCells(largest), cellsFrom(largest, 0, 500),
         cellsFrom(largest, 0, 501), {}, 2004},
        {"Clear emptying a long name", cellsFrom(text, 0, 3), cellsFrom(text, 0, 3), EdgeCells(text),
         NameChange{longName, ""}, 12 + longName.size()},
        {"a new size", cellsFrom(text, 0, 3), cellsFrom(text, 0, 3), EdgeCells(other), NameChange{"pic", ""}, 12},
        {"a new size of the largest image", everyOther(largest), everyOther(largest), EdgeCells(GridSize{1, 1}), {},
         2 << 20},
        {"a reload at another size before a click", EdgeCells(text), cellsFrom(other, 0, 2), cellsFrom(other, 0, 3),
         {}, 12},
    };
    for (const StepKind& k : kinds) {
        SCOPED_TRACE(k.what);
        ImageHistory h;
        h.record(EdgeCells(k.lastAfter.size()), k.lastAfter);
        const std::size_t bytes = h.byteCount();
        h.record(k.before, k.after, k.name);
        const std::size_t added = h.byteCount() + imageBytes(k.lastAfter.size()) - imageBytes(k.after.size()) - bytes;
        EXPECT_GE(added, k.cellBytes);
        EXPECT_LE(added, k.cellBytes + 200);

        ASSERT_EQ(h.undoSteps(), 2u);
        const HistoryState undone = *h.undo();
        EXPECT_EQ(undone.image, k.before);
        EXPECT_EQ(undone.name.has_value(), k.name.has_value());
        EXPECT_EQ(h.undo()->image, EdgeCells(k.lastAfter.size()));
        EXPECT_EQ(h.redo()->image, k.lastAfter);
        const HistoryState redone = *h.redo();
        EXPECT_EQ(redone.image, k.after);
        if (k.name) {
            EXPECT_EQ(redone.name->from, k.name->from);
        }
    }
}

struct SizeAnswer {
    const char* answer;
    std::optional<GridSize> size;
};

TEST(NewImageSize, TheAnswerIsColumnsThenRows)
{
    using S = GridSize;
    const SizeAnswer table[] = {
        {"40 x 30", S{40, 30}},
        {"40x30", S{40, 30}},
        {"40 30", S{40, 30}},
        {"40X30", S{40, 30}},
        {"40 \xC3\x97 30", S{40, 30}}, // the multiplication sign
        {"40\xC3\x97" "30", S{40, 30}},
        {"  40 x 30\t", S{40, 30}},
        {"\t40\t\t30\r\n", S{40, 30}},
        {"40 x30", S{40, 30}},
        {"40x 30", S{40, 30}},
        {"1 x 1", S{1, 1}},
        {"007 x 010", S{7, 10}},
        {"4096 x 4096", S{4096, 4096}},
        {"5000 x 3", S{5000, 3}}, // read, for the refusal to name it
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"40", std::nullopt},
        {"40 x", std::nullopt},
        {"x 30", std::nullopt},
        {"4030", std::nullopt},
        {"0 x 30", std::nullopt},
        {"40 x 0", std::nullopt},
        {"-40 x 30", std::nullopt},
        {"+40 x 30", std::nullopt},
        {"40 x 30 x 2", std::nullopt},
        {"40 x x 30", std::nullopt},
        {"40 * 30", std::nullopt},
        {"40,30", std::nullopt},
        {"40.5 x 30", std::nullopt},
        {"40 x 30 rows", std::nullopt},
        {"forty x thirty", std::nullopt},
        {"99999999999 x 2", std::nullopt}, // no side is that long
        {"40 \xC3 30", std::nullopt},      // half a multiplication sign
    };
    for (const SizeAnswer& c : table)
        EXPECT_EQ(sizeAnswerValue(c.answer), c.size) << '"' << c.answer << '"';
    EXPECT_EQ(sizeText({40, 30}), "40 x 30");
    EXPECT_EQ(sizeAnswerValue(sizeText({1, 4096})), (GridSize{1, 4096}));
}

TEST_F(History, ANewImageIsAStepThatUndoesToTheImageItsSizeAndItsName)
{
    writeFile("pic.txt", lines({21, 390}));
    session.openListedFile("pic.txt");
    session.newImage({40, 30});
    const CellGrid& grid = tracer.grid();
    ASSERT_EQ(grid.size(), (GridSize{40, 30}));
    EXPECT_EQ(edgeCellsOf(grid).count(), 0u);
    EXPECT_EQ(tracer.document().fileName(), "");
    EXPECT_EQ(tracer.document().saveState(), SaveState::Unsaved);
    EXPECT_EQ(file("unsaved.png"), FakePictureCodec::picture(EdgeCells({40, 30})));
    EXPECT_TRUE(tracer.startDue());
    for (const RingCell& s : tracer.disc().ringCells())
        EXPECT_FALSE(s.shown());

    // A stroke at the new size, on the new geometry: cell (29, 39) is the last.
    mouse.press(Qt::LeftButton, 29, 39);
    mouse.release();
    ASSERT_EQ(grid.state(29 * 40 + 39), Blue);

    markSaved();
    session.undo(); // the stroke
    session.undo(); // the new image
    EXPECT_EQ(grid.size(), GridSize{});
    EdgeCells before;
    before.set(21);
    before.set(390);
    EXPECT_EQ(edgeCellsOf(grid), before);
    EXPECT_EQ(tracer.document().fileName(), "pic");
    EXPECT_EQ(tracer.document().saveState(), SaveState::Unsaved);
    EXPECT_EQ(file("unsaved.dat"), lines({21, 390}));
    EXPECT_TRUE(tracer.startDue());

    session.redo();
    EXPECT_EQ(grid.size(), (GridSize{40, 30}));
    EXPECT_EQ(edgeCellsOf(grid).count(), 0u);
    EXPECT_EQ(tracer.document().fileName(), "");
    session.redo();
    EXPECT_EQ(grid.state(29 * 40 + 39), Blue);
    EXPECT_EQ(session.history().redoSteps(), 0u);
}

TEST_F(History, ANewImageOfTheSameSizeIsAClear)
{
    click(1, 1);
    session.newImage(GridSize{});
    EXPECT_EQ(at(1, 1), White);
    EXPECT_EQ(session.history().undoSteps(), 2u);
    session.undo();
    EXPECT_EQ(at(1, 1), Blue);
}

TEST_F(History, ASizeThatIsNoImageChangesNothing)
{
    click(1, 1);
    for (const GridSize size : {GridSize{0, 5}, GridSize{5, 0}, GridSize{4097, 1}, GridSize{1, -1}}) {
        session.newImage(size);
        EXPECT_EQ(tracer.grid().size(), GridSize{});
        EXPECT_EQ(at(1, 1), Blue);
        EXPECT_EQ(session.history().undoSteps(), 1u);
    }
}

struct NewImageAnswer {
    const char* answer;
    GridSize size;       // the image's size after it
    const char* message; // the box shown, or ""
};

// The question offers the current size; what can't be a size the window
// shows changes nothing, and a size beyond its limit is named in a box.
TEST_F(History, TheNewImageQuestionOffersTheSizeAndRefusesWhatTheWindowCantShow)
{
    const NewImageAnswer table[] = {
        {"", {20, 20}, ""},
        {"forty by thirty", {20, 20}, ""},
        {"0 x 3", {20, 20}, ""},
        {"5000 x 200", {20, 20}, "The window opens images up to 4096 x 4096; 5000 x 200 is too large."},
        {"4097 x 1", {20, 20}, "The window opens images up to 4096 x 4096; 4097 x 1 is too large."},
        {"5000 x 5000", {20, 20}, "The window opens images up to 4096 x 4096; 5000 x 5000 is too large."},
        {"40 x 30", {40, 30}, ""},
        {"4096x2", {4096, 2}, ""},
        {"128x128", {128, 128}, ""},
        {"1 1", {1, 1}, ""},
    };
    click(1, 1);
    GridSize now{};
    for (const NewImageAnswer& c : table) {
        SCOPED_TRACE(c.answer);
        dialogs.inputs = {c.answer};
        dialogs.prompts.clear();
        dialogs.defaultAnswers.clear();
        dialogs.messages.clear();
        const std::size_t steps = session.history().undoSteps();
        session.askNewImage();
        EXPECT_EQ(dialogs.prompts, std::vector<std::string>{"Size of the new image (columns x rows)?"});
        EXPECT_EQ(dialogs.defaultAnswers, std::vector<std::string>{sizeText(now)});
        EXPECT_EQ(tracer.grid().size(), c.size);
        if (*c.message) {
            EXPECT_EQ(dialogs.messages, std::vector<std::string>{c.message});
        } else {
            EXPECT_TRUE(dialogs.messages.empty());
        }
        const bool changed = c.size != now;
        EXPECT_EQ(session.history().undoSteps(), steps + (changed ? 1 : 0));
        if (!changed) {
            EXPECT_EQ(at(1, 1), Blue) << "the image stays";
        }
        now = tracer.grid().size();
    }
    EXPECT_EQ(
        messageString(
            Message::of(Message::Kind::TooLargeForWindow).withSize({5000, 200}).withNumber(Session::maxWindowSide)),
        "The window opens images up to 4096 x 4096; 5000 x 200 is too large.");
}

namespace disctrace::testing {
namespace {

// The edge cells are taken, and drawn back, many cells at once: at sizes
// whose cells fill whole words of 64 and sizes that end within one, every
// cell agrees with its own state, and drawing tells only of the cells that
// change.
TEST(EdgeCellsOfAGrid, AgreeWithEachCellAtEverySizeAndDrawBackOnlyTheCellsThatDiffer)
{
    struct CountingObserver : ImageObserver {
        std::vector<int> changed;
        void cellChanged(int index) override { changed.push_back(index); }
    };
    SeededRandom random(26);
    for (const GridSize size : {GridSize{1, 1}, GridSize{7, 9}, GridSize{64, 1}, GridSize{65, 3}, GridSize{8, 8},
                                GridSize{127, 5}, GridSize{20, 20}}) {
        SCOPED_TRACE(sizeText(size));
        CellGrid grid;
        grid.resize(size);
        CellGrid other;
        other.resize(size);
        for (int i = 0; i < grid.cellCount(); ++i) {
            // Mostly white, as drawings are, so that whole words are white too.
            grid.setState(i, random.chance(70) ? White : CellState(random.below(4)));
            other.setState(i, random.chance(70) ? White : CellState(random.below(4)));
        }
        const EdgeCells cells = edgeCellsOf(grid);
        EdgeCells oneByOne(size);
        std::vector<int> expectedChanges;
        for (int i = 0; i < grid.cellCount(); ++i) {
            oneByOne.set(i, grid.isEdgeCell(i));
            if (other.state(i) != (grid.isEdgeCell(i) ? Blue : White))
                expectedChanges.push_back(i);
        }
        EXPECT_EQ(cells, oneByOne); // the words compared: nothing set past the last cell either

        CountingObserver observer;
        other.setObserver(&observer);
        drawEdgeCells(other, cells);
        other.setObserver(nullptr);
        for (int i = 0; i < other.cellCount(); ++i)
            ASSERT_EQ(other.state(i), cells.test(i) ? Blue : White) << i;
        EXPECT_EQ(observer.changed, expectedChanges);
    }
}

} // namespace
} // namespace disctrace::testing
