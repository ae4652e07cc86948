// Strokes through the session, given as the cells they cross: the autosaves
// of a stroke are put off but never lost, and a box that opens during a
// stroke ends it.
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
};

TEST_F(StrokeFixture, AFastStrokeWritesTheAutosaveOnceAtItsEnd)
{
    countWrites();
    mouse.press(Qt::LeftButton, 5, 0);
    for (int c = 1; c < 20; ++c)
        mouse.move(5, c);
    EXPECT_TRUE(session.autosavePending());
    EXPECT_EQ(writes["unsaved.dat"], 0);
    EXPECT_EQ(file("unsaved.dat"), "<missing>");
    mouse.release();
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
    mouse.press(Qt::LeftButton, 5, 0);
    paintedAt[100] = clock.ms;
    for (int c = 1; c < 20; ++c) {
        clock.ms += moveMs;
        mouse.move(5, c);
        paintedAt[100 + c] = clock.ms;
        // Every cell painted at least the delay ago is in the file.
        const std::string stored = file("unsaved.dat");
        for (const auto& [cell, when] : paintedAt)
            if (clock.ms - when >= Session::autosaveDelayMs) {
                EXPECT_NE(stored.find(" " + std::to_string(cell) + " "), std::string::npos)
                    << "cell " << cell << " at " << clock.ms << " ms";
            }
    }
    mouse.release();
    EXPECT_EQ(file("unsaved.dat"), lines(row(5)));
    const std::int64_t strokeMs = 19 * moveMs;
    EXPECT_GE(writes["unsaved.dat"], 2);
    EXPECT_LE(writes["unsaved.dat"], 1 + strokeMs / Session::autosaveDelayMs);
}

TEST_F(StrokeFixture, ThePointerAtRestLeavesTheChangesDueForTheWindowToWrite)
{
    mouse.press(Qt::LeftButton, 3, 3);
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
        {"Ctrl+E", [&] { session.dialogs().saveFileName("Export Picture", "", "", "png"); },
         [&] { EXPECT_EQ(file("unsaved.dat"), stroke); }},
    };
    for (const Command& c : commands) {
        session.clearImage();
        seen.clear();
        dialogs.answers = {Dialogs::Answer::No};
        mouse.press(Qt::LeftButton, 5, 5);
        mouse.move(5, 6);
        ASSERT_TRUE(session.autosavePending());
        c.run();
        c.check();
        EXPECT_FALSE(session.autosavePending()) << c.what;
        mouse.release();
    }

    // Save of a named image writes what the screen shows.
    writeFile("pic.txt", "");
    session.openListedFile("pic.txt");
    mouse.press(Qt::LeftButton, 5, 5);
    mouse.move(5, 6);
    session.save();
    EXPECT_EQ(file("pic.txt"), stroke);
    mouse.release();
}

TEST_F(StrokeFixture, ASessionEndedInTheMiddleOfAStrokeLeavesItInTheAutosave)
{
    QTemporaryDir other;
    {
        Session s(other.path().toStdString(), dialogs, clock, pump);
        s.load();
        CellMouse m(s);
        m.press(Qt::LeftButton, 0, 0);
        m.move(0, 2);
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
    mouse.press(Qt::LeftButton, 2, 2);
    clock.ms += Session::autosaveDelayMs;
    mouse.move(2, 3); // the autosave is due, and fails
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_NE(dialogs.messages[0].find("unsaved.dat"), std::string::npos) << dialogs.messages[0];
    EXPECT_FALSE(session.pen());
    EXPECT_EQ(session.history().undoSteps(), 1u);

    // The release went to the box: moves with no button paint nothing.
    mouse.move(2, 4);
    mouse.move(2, 9);
    EXPECT_EQ(cellsOf(Blue), (std::vector<int>{42, 43}));
    mouse.release();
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
        {"the export's file dialog", [&] { session.dialogs().saveFileName("Export Picture", "", "", "png"); }},
    };
    for (const Opener& o : openers) {
        session.clearImage();
        const std::size_t steps = session.history().undoSteps();
        std::optional<CellState> penWhileOpen = Blue;
        dialogs.onMessage = dialogs.onInput = [&] { penWhileOpen = session.pen(); };
        dialogs.answers = {Dialogs::Answer::No};
        mouse.press(Qt::LeftButton, 5, 5);
        mouse.move(5, 6);
        o.open();
        if (!dialogs.messages.empty() || !dialogs.prompts.empty()) {
            EXPECT_FALSE(penWhileOpen) << o.what;
        }
        EXPECT_FALSE(session.pen()) << o.what;
        EXPECT_EQ(session.history().undoSteps(), steps + 1) << o.what;
        EXPECT_EQ(file("unsaved.dat"), lines({105, 106})) << o.what;
        mouse.move(9, 9);
        EXPECT_EQ(at(9, 9), White) << o.what;
        mouse.release();
        EXPECT_EQ(session.history().undoSteps(), steps + 1) << o.what;
        dialogs.messages.clear();
        dialogs.prompts.clear();
        dialogs.fileDialogs.clear();
    }
}

} // namespace
