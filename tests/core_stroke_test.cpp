// Strokes through the session: every cell the pointer passes over is painted
// however few positions are reported, a far-off position costs only the
// cells crossed, the autosaves of a stroke are put off but never lost, and a
// box that opens during a stroke ends it.
#include "session_fixture.h"

#include "grid/imageformat.h"

#include <QDir>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

using namespace disctrace;
using namespace disctrace::testing;

namespace {

struct StrokeFixture : SessionFixture {
    std::map<std::string, int> writes; // per file name

    // Counts the writes to the folder, which go on as normal.
    void countWrites()
    {
        ImageFolder::setWriteFault([this](const std::string& name) -> std::optional<std::size_t> {
            ++writes[name];
            return std::nullopt;
        });
    }
    std::vector<int> cellsOf(CellState colour) const
    {
        std::vector<int> cells;
        for (int i = 0; i < 400; ++i)
            if (tracer.grid().state(i) == colour)
                cells.push_back(i);
        return cells;
    }
    // The file's text for these cells.
    static std::string lines(std::vector<int> cells)
    {
        std::sort(cells.begin(), cells.end());
        std::string s;
        for (int c : cells)
            s += " " + std::to_string(c) + " \r\n";
        return s;
    }
    static std::vector<int> row(int r, int from = 0, int to = 19)
    {
        std::vector<int> cells;
        for (int c = from; c <= to; ++c)
            cells.push_back(r * 20 + c);
        return cells;
    }
};

struct Drag {
    const char* what;
    Qt::MouseButton button;
    std::vector<Position> positions; // the press, then the moves
    std::vector<int> painted;
};

TEST_F(StrokeFixture, AFastDragPaintsEveryCellItsPathPassesOver)
{
    std::vector<int> diagonal;
    for (int k = 0; k < 20; ++k)
        diagonal.push_back(k * 21);
    std::vector<int> column7;
    for (int r = 0; r < 20; ++r)
        column7.push_back(r * 20 + 7);
    const Drag drags[] = {
        {"one move along a row", Qt::LeftButton, {{cx(0), cy(5)}, {cx(19), cy(5)}}, row(5)},
        {"two moves far apart", Qt::LeftButton, {{cx(0), cy(5)}, {cx(11), cy(5)}, {cx(19), cy(5)}}, row(5)},
        {"back and forth", Qt::LeftButton, {{cx(10), cy(5)}, {cx(19), cy(5)}, {cx(0), cy(5)}}, row(5)},
        // Corner to corner: the line runs through the squares' corners, which
        // hit nothing, so only the diagonal is painted.
        {"the diagonal", Qt::LeftButton, {{cx(0), cy(0)}, {cx(19), cy(19)}}, diagonal},
        // From far above the window to far below it.
        {"through the grid from far off", Qt::LeftButton, {{cx(7), -1e9}, {cx(7), 1e9}}, column7},
        // Leaving the grid and coming back in elsewhere.
        {"out and back in", Qt::LeftButton, {{cx(2), cy(3)}, {cx(2), 0}, {cx(5), 0}, {cx(5), cy(3)}}, {62, 42, 22, 2, 5, 25, 45, 65}},
        {"only the margin", Qt::LeftButton, {{0, 0}, {14000, 0}, {14000, 14000}}, {}},
    };
    for (const Drag& d : drags) {
        session.clearImage();
        // Where the pointer was before the press is no part of the stroke.
        mouse.mouseMove(cx(0), cy(19));
        mouse.mousePress(d.button, d.positions[0].x, d.positions[0].y);
        for (std::size_t k = 1; k < d.positions.size(); ++k)
            mouse.mouseMove(d.positions[k].x, d.positions[k].y);
        mouse.mouseRelease();
        std::vector<int> painted = d.painted;
        std::sort(painted.begin(), painted.end());
        EXPECT_EQ(cellsOf(Blue), painted) << d.what;
        EXPECT_EQ(file("unsaved.dat"), lines(painted)) << d.what;
    }
}

TEST_F(StrokeFixture, AFastRightDragWipesTheWholeRowAndTheLabelShowsTheLastRealPosition)
{
    for (int c = 0; c < 20; ++c)
        tracer.setCell(5 * 20 + c, Blue);
    mouse.mousePress(Qt::RightButton, cx(0), cy(5));
    mouse.mouseMove(cx(19) + 150, cy(5) + 150); // in the corner of (5, 19)
    EXPECT_EQ(session.pointerText(), "( 5, 19 )");
    EXPECT_EQ(session.pointerCell(), -1);
    mouse.mouseRelease();
    EXPECT_EQ(cellsOf(Blue), std::vector<int>());
    ASSERT_EQ(session.history().undoSteps(), 1u); // one stroke, one step
    session.undo();
    EXPECT_EQ(cellsOf(Blue), row(5));
}

TEST_F(StrokeFixture, AFarOffPositionCostsOnlyTheCellsCrossed)
{
    // Hit tests a move may make for each cell it crosses: one a pixel (15
    // twips), plus the move's own position and the entry into the grid.
    const std::uint64_t perCell = canvasLayout(CellGrid().size()).cellSize / 15;
    struct Move {
        const char* what;
        Position from, to;
        std::uint64_t cellsCrossed;
        bool paintsThem; // beyond the precision of a double only the cost counts
    };
    const Move moves[] = {
        {"out to far off", {cx(19), cy(5)}, {1e12, cy(5)}, 1, true},
        {"back from far off", {1e12, cy(5)}, {cx(0), cy(5)}, 20, true},
        {"far off past the grid", {-1e15, -1e15}, {1e15, -1e15 + 1}, 0, true},
        {"diagonally from far off", {-1e9, -1e9}, {1e9, 1e9}, 20, true},
        {"from one far side to the other", {-1e300, cy(3)}, {1e300, -1e300}, 20, false},
        {"an end at infinity: the pressed cell alone", {cx(3), cy(3)}, {HUGE_VAL, cy(3)}, 1, true},
    };
    for (const Move& m : moves) {
        session.clearImage();
        mouse.mousePress(Qt::LeftButton, m.from.x, m.from.y);
        const std::uint64_t before = mouse.hitTestCount();
        mouse.mouseMove(m.to.x, m.to.y);
        const std::uint64_t tests = mouse.hitTestCount() - before;
        mouse.mouseRelease();
        EXPECT_LE(tests, m.cellsCrossed * perCell + 2) << m.what;
        EXPECT_GE(tests, 1u) << m.what;
        if (m.paintsThem) {
            EXPECT_EQ(cellsOf(Blue).size(), m.cellsCrossed) << m.what;
        }
    }
}

TEST_F(StrokeFixture, AFastStrokeWritesTheAutosaveOnceAtItsEnd)
{
    countWrites();
    mouse.mousePress(Qt::LeftButton, cx(0), cy(5));
    for (int c = 1; c < 20; ++c)
        mouse.mouseMove(cx(c), cy(5));
    EXPECT_TRUE(session.autosavePending());
    EXPECT_EQ(writes["unsaved.dat"], 0);
    EXPECT_EQ(file("unsaved.dat"), "<missing>");
    mouse.mouseRelease();
    EXPECT_FALSE(session.autosavePending());
    EXPECT_EQ(writes["unsaved.dat"], 1);
    EXPECT_EQ(file("unsaved.dat"), lines(row(5)));
    EXPECT_EQ(writes["lastopened.dat"], 1);
    EXPECT_EQ(file("lastopened.dat"), "\r\n");

    // The record is not rewritten while it holds the name.
    click(6, 6);
    EXPECT_EQ(writes["unsaved.dat"], 2);
    EXPECT_EQ(writes["lastopened.dat"], 1);
    // A changed name is written: Clear empties it, here from "pic".
    session.clearImage();
    writeFile("pic.txt", "");
    session.openListedFile("pic.txt");
    writes.clear();
    click(6, 6);
    EXPECT_EQ(writes["lastopened.dat"], 0); // the choice wrote "pic"
    session.clearImage();
    EXPECT_EQ(writes["lastopened.dat"], 1);
    EXPECT_EQ(file("lastopened.dat"), "\r\n");
    // Changed outside the program: written again.
    writeFile("lastopened.dat", "other\r\n");
    writes.clear();
    click(7, 7);
    EXPECT_EQ(writes["lastopened.dat"], 1);
    EXPECT_EQ(file("lastopened.dat"), "\r\n");
}

TEST_F(StrokeFixture, ASlowStrokeIsAutosavedEveryFewMomentsNeverLaterThanTheDelay)
{
    countWrites();
    constexpr std::int64_t moveMs = 70;
    std::map<int, std::int64_t> paintedAt;
    mouse.mousePress(Qt::LeftButton, cx(0), cy(5));
    paintedAt[100] = clock.ms;
    for (int c = 1; c < 20; ++c) {
        clock.ms += moveMs;
        mouse.mouseMove(cx(c), cy(5));
        paintedAt[100 + c] = clock.ms;
        // Every cell painted at least the delay ago is in the file.
        const std::string stored = file("unsaved.dat");
        for (const auto& [cell, when] : paintedAt)
            if (clock.ms - when >= Session::autosaveDelayMs) {
                EXPECT_NE(stored.find(" " + std::to_string(cell) + " "), std::string::npos)
                    << "cell " << cell << " at " << clock.ms << " ms";
            }
    }
    mouse.mouseRelease();
    EXPECT_EQ(file("unsaved.dat"), lines(row(5)));
    const std::int64_t strokeMs = 19 * moveMs;
    EXPECT_GE(writes["unsaved.dat"], 2);
    EXPECT_LE(writes["unsaved.dat"], 1 + strokeMs / Session::autosaveDelayMs);
}

TEST_F(StrokeFixture, ThePointerAtRestLeavesTheChangesDueForTheWindowToWrite)
{
    mouse.mousePress(Qt::LeftButton, cx(3), cy(3));
    EXPECT_EQ(session.autosaveDueInMs(), Session::autosaveDelayMs);
    clock.ms += 150;
    EXPECT_EQ(session.autosaveDueInMs(), Session::autosaveDelayMs - 150);
    clock.ms += 1000;
    EXPECT_EQ(session.autosaveDueInMs(), 0);
    session.completeAutosave();
    EXPECT_FALSE(session.autosavePending());
    EXPECT_EQ(file("unsaved.dat"), lines({63}));
    EXPECT_EQ(session.pen(), Blue); // the stroke goes on
}

TEST_F(StrokeFixture, EveryCommandThatReadsOrReplacesTheImageFirstCompletesTheAutosave)
{
    struct Command {
        const char* what;
        std::function<void()> run;
        std::function<void()> check;
    };
    // What each command saw: the autosave file while its box was open, or
    // the grid it reloaded.
    std::string seen;
    dialogs.onMessage = [&] { seen = file("unsaved.dat"); };
    dialogs.onInput = [&] { seen = file("unsaved.dat"); };
    const std::string stroke = lines({105, 106});
    const Command commands[] = {
        {"Redraw", [&] { session.reload(); }, [&] { EXPECT_EQ(cellsOf(Blue), (std::vector<int>{105, 106})); }},
        {"Start/Next", [&] { session.startNext(); }, [&] { EXPECT_EQ(seen, stroke); }}, // the no-start box
        {"Save As", [&] { session.saveAs(); }, [&] { EXPECT_EQ(seen, stroke); }},
        {"Load", [&] { session.load(); }, [&] { EXPECT_EQ(seen, stroke); }},
        {"the close", [&] { session.maybeSave(); }, [&] { EXPECT_EQ(seen, stroke); }},
        {"Ctrl+E", [&] { tracer.dialogs().saveFileName("Export Picture", "", "", "png"); },
         [&] { EXPECT_EQ(file("unsaved.dat"), stroke); }},
    };
    for (const Command& c : commands) {
        session.clearImage();
        seen.clear();
        dialogs.answers = {Dialogs::Answer::No};
        mouse.mousePress(Qt::LeftButton, cx(5), cy(5));
        mouse.mouseMove(cx(6), cy(5));
        ASSERT_TRUE(session.autosavePending());
        c.run();
        c.check();
        EXPECT_FALSE(session.autosavePending()) << c.what;
        mouse.mouseRelease();
    }

    // Save of a named image writes what the screen shows.
    writeFile("pic.txt", "");
    session.openListedFile("pic.txt");
    mouse.mousePress(Qt::LeftButton, cx(5), cy(5));
    mouse.mouseMove(cx(6), cy(5));
    session.save();
    EXPECT_EQ(file("pic.txt"), stroke);
    mouse.mouseRelease();
}

TEST_F(StrokeFixture, ASessionEndedInTheMiddleOfAStrokeLeavesItInTheAutosave)
{
    QTemporaryDir other;
    {
        Session s(other.path().toStdString(), dialogs, clock, pump);
        s.load();
        PointerInput m(s);
        m.mousePress(Qt::LeftButton, cx(0), cy(0));
        m.mouseMove(cx(2), cy(0));
        ASSERT_TRUE(s.autosavePending());
    }
    QFile f(other.filePath("unsaved.dat"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().toStdString(), lines({0, 1, 2}));
}

// A box opened during a stroke takes the button's release: the stroke ends
// before it opens, as at a release.
TEST_F(StrokeFixture, AFailedAutosaveBoxDuringAStrokeEndsIt)
{
    // The autosave file is a folder: every write of it fails.
    ASSERT_TRUE(QDir(dir.path()).mkdir("unsaved.dat"));
    mouse.mousePress(Qt::LeftButton, cx(2), cy(2));
    clock.ms += Session::autosaveDelayMs;
    mouse.mouseMove(cx(3), cy(2)); // the autosave is due, and fails
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_NE(dialogs.messages[0].find("unsaved.dat"), std::string::npos) << dialogs.messages[0];
    EXPECT_FALSE(session.pen());
    EXPECT_EQ(session.history().undoSteps(), 1u);

    // The release went to the box: moves with no button paint nothing.
    mouse.mouseMove(cx(4), cy(2));
    mouse.mouseMove(cx(9), cy(2));
    EXPECT_EQ(cellsOf(Blue), (std::vector<int>{42, 43}));
    mouse.mouseRelease();
    EXPECT_EQ(session.history().undoSteps(), 1u);
    EXPECT_EQ(dialogs.messages.size(), 1u);

    // The next stroke is told again.
    click(9, 9);
    EXPECT_EQ(dialogs.messages.size(), 2u);
}

TEST_F(StrokeFixture, AnyBoxOrInputDuringAStrokeEndsItFirst)
{
    struct Opener {
        const char* what;
        std::function<void()> open;
    };
    const Opener openers[] = {
        {"the pause prompt", [&] { session.askPause(); }},
        {"Start/Next finding no start", [&] { session.startNext(); }},
        {"Save As", [&] { session.saveAs(); }},
        {"the save question of Load", [&] { session.load(); }},
        {"the save question of the close", [&] { session.maybeSave(); }},
        {"the export's file dialog", [&] { tracer.dialogs().saveFileName("Export Picture", "", "", "png"); }},
    };
    for (const Opener& o : openers) {
        session.clearImage();
        const std::size_t steps = session.history().undoSteps();
        std::optional<CellState> penWhileOpen = Blue;
        dialogs.onMessage = dialogs.onInput = [&] { penWhileOpen = session.pen(); };
        dialogs.answers = {Dialogs::Answer::No};
        mouse.mousePress(Qt::LeftButton, cx(5), cy(5));
        mouse.mouseMove(cx(6), cy(5));
        o.open();
        if (!dialogs.messages.empty() || !dialogs.prompts.empty()) {
            EXPECT_FALSE(penWhileOpen) << o.what;
        }
        EXPECT_FALSE(session.pen()) << o.what;
        EXPECT_EQ(session.history().undoSteps(), steps + 1) << o.what;
        EXPECT_EQ(file("unsaved.dat"), lines({105, 106})) << o.what;
        mouse.mouseMove(cx(9), cy(9));
        EXPECT_EQ(at(9, 9), White) << o.what;
        mouse.mouseRelease();
        EXPECT_EQ(session.history().undoSteps(), steps + 1) << o.what;
        dialogs.messages.clear();
        dialogs.prompts.clear();
        dialogs.fileDialogs.clear();
    }
}

} // namespace
