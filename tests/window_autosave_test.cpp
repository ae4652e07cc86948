// The window with its autosaves written on a thread, as the program writes
// them, on real files: the state file says "unsaved" only once the drawing
// is on disk, a change made while a write waits follows it, the close
// waits for the write, and a failed write shows its box once and leaves
// the state as it was.
#include "autosave_writers.h"
#include "session/folderlock.h"
#include "window_fixture.h"

#include <QElapsedTimer>

#include <chrono>
#include <thread>

namespace disctrace::testing {
namespace {

class ThreadedAutosave : public WindowTest {
protected:
    std::unique_ptr<FolderLock> lock;

    void TearDown() override
    {
        window.reset();
        ImageFolder::setWriteFault(nullptr);
    }
    void openLocked()
    {
        lock = std::make_unique<FolderLock>(QFile::encodeName(dir.path()).toStdString());
        ASSERT_EQ(lock->acquire(), FolderLock::Outcome::Held);
        window = std::make_unique<MainWindow>(dir.path(), dialogs, clock, pump, lock.get());
        window->session().setAutosaveWriter(std::make_unique<ThreadedAutosaveWriter>());
        window->show();
    }
    void paint(int row, int col)
    {
        press(Qt::LeftButton, cellCentre(row, col));
        release(Qt::LeftButton, cellCentre(row, col));
    }
    QByteArray state() const { return readFile("windowstate.dat"); }
    // The event loop runs until no write is under way.
    void awaitAutosave()
    {
        QElapsedTimer waited;
        waited.start();
        while (window->session().autosaveWriting() && waited.elapsed() < 10000)
            QTest::qWait(5);
        ASSERT_FALSE(window->session().autosaveWriting());
    }
};

TEST_F(ThreadedAutosave, UnsavedIsRecordedOnceTheDrawingIsOnDiskAndAChangeDuringTheWriteFollowsIt)
{
    recordImage("named", {3});
    openLocked();
    ASSERT_EQ(state(), "saved\r\n");
    WriteGate gate(autosaveFileName);
    paint(0, 5);
    gate.awaitWriter(); // the write waits with its temporary open; the window does not
    EXPECT_TRUE(window->session().tracer().document().isUnsaved());
    EXPECT_EQ(state(), "saved\r\n");
    paint(0, 6);
    EXPECT_EQ(readFile("unsaved.dat"), "<missing>");

    gate.open();
    awaitAutosave();
    EXPECT_EQ(readFile("unsaved.dat"), imageBytes({3, 5, 6}));
    EXPECT_EQ(state(), "unsaved\r\n");
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(ThreadedAutosave, TheCloseWaitsForTheWriteUnderWay)
{
    recordImage("named", {3});
    openLocked();
    WriteGate gate(autosaveFileName);
    paint(0, 5);
    gate.awaitWriter();
    paint(0, 6);
    std::thread opener([&gate] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        gate.open();
    });
    dialogs.answers = {Dialogs::Answer::No};
    EXPECT_TRUE(window->close());
    opener.join();
    EXPECT_EQ(readFile("unsaved.dat"), imageBytes({3, 5, 6}));
    EXPECT_EQ(state(), "closed\r\n");
    EXPECT_FALSE(lock->held());
}

TEST_F(ThreadedAutosave, AFailedWriteShowsItsBoxOnceAndTheStateStaysSaved)
{
    recordImage("named", {3});
    openLocked();
    ImageFolder::setWriteFault([](const std::string& name) -> std::optional<std::size_t> {
        return name == autosaveFileName ? std::optional<std::size_t>(1) : std::nullopt;
    });
    paint(0, 5);
    awaitAutosave();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_NE(dialogs.messages[0].find(dir.filePath("unsaved.dat").toStdString()), std::string::npos)
        << dialogs.messages[0];
    EXPECT_EQ(state(), "saved\r\n");
    EXPECT_EQ(readFile("unsaved.dat"), "<missing>");

    // Once the disk takes writes again, the next change is on it.
    ImageFolder::setWriteFault(nullptr);
    paint(0, 6);
    awaitAutosave();
    EXPECT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(readFile("unsaved.dat"), imageBytes({3, 5, 6}));
    EXPECT_EQ(state(), "unsaved\r\n");
}

} // namespace
} // namespace disctrace::testing
