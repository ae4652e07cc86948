// One window per image folder, and the start after a window that ended
// without closing: the folder lock against a real second process, a lock
// left by a process killed with SIGKILL, folders where no lock can be made,
// lock files that are no plain files, and a folder full at start-up.
#include "fakes.h"
#include "folder_listing.h"
#include "lock_holder.h"
#include "session/folderlock.h"
#include "special_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace disctrace;
using namespace disctrace::testing;

namespace {

struct LockTest : ::testing::Test {
    QTemporaryDir dir;
    std::string folder = dir.path().toStdString();
    ScriptedDialogs dialogs;

    std::string path(const std::string& name) const { return folder + "/" + name; }
    std::string read(const std::string& name) const
    {
        QFile f(QString::fromStdString(path(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : "<missing>";
    }
    void write(const std::string& name, const std::string& bytes) const
    {
        QFile f(QString::fromStdString(path(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), qint64(bytes.size()));
    }
};

TEST_F(LockTest, AWindowOnAFolderThatAnotherProcessHoldsSaysSoAndWritesNothing)
{
    write("named.txt", " 5 \r\n");
    write("lastopened.dat", "named\r\n");
    LockHolder other(folder, "unsaved");
    ASSERT_EQ(other.line(), "held");
    const Listing before = listing(dir.path());

    {
        FolderLock lock(folder);
        EXPECT_FALSE(openFolder(lock, dialogs));
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0], "Another disctrace (process " + std::to_string(other.pid())
                                           + ") is using the image folder " + folder
                                           + ". Use --folder to work in another folder.");
        EXPECT_EQ(dialogs.buttons[0], Dialogs::Buttons::Ok);
        EXPECT_FALSE(lock.held());
        EXPECT_TRUE(lock.recordUnsaved(false)); // without the lock: nothing to write
        lock.release();
    }
    EXPECT_EQ(listing(dir.path()), before);

    // The lock is the other's still, and theirs to give up.
    EXPECT_EQ(other.endCleanly(), 0);
    EXPECT_EQ(read(folderLockFileName), "<missing>");
}

struct Ending {
    const char* name;
    const char* state; // recorded by the other process before it ends; "" none
    bool killed;       // SIGKILL, or a clean end
    bool endedUnsaved; // what this start then learns
};

void PrintTo(const Ending& e, std::ostream* os) { *os << e.name; }

class LeftLock : public LockTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(LeftLock, IsTakenOverAndTellsWhetherAnUnsavedImageWaits)
{
    const Ending& e = GetParam();
    {
        LockHolder other(folder, e.state);
        ASSERT_EQ(other.line(), "held");
        if (e.killed)
            other.kill9();
        else
            ASSERT_EQ(other.endCleanly(), 0);
    }
    EXPECT_EQ(read(folderLockFileName) != "<missing>", e.killed); // a kill leaves it

    FolderLock lock(folder);
    EXPECT_TRUE(openFolder(lock, dialogs));
    EXPECT_TRUE(dialogs.messages.empty());
    ASSERT_TRUE(lock.held());
    EXPECT_EQ(lock.endedUnsaved(), e.endedUnsaved);

    // Taken over for good: a third process finds this one holding it.
    LockHolder third(folder);
    EXPECT_EQ(third.line(), "held by " + std::to_string(getpid()));
}

INSTANTIATE_TEST_SUITE_P(Endings, LeftLock,
                         ::testing::Values(Ending{"KilledUnsaved", "unsaved", true, true},
                                           Ending{"KilledSaved", "saved", true, false},
                                           Ending{"KilledBeforeAnyState", "", true, false},
                                           Ending{"ClosedUnsaved", "unsaved", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LockTest, TheStateFileFollowsTheImageAndAClosedWindowLeavesNothingToRestore)
{
    FolderLock lock(folder);
    ASSERT_EQ(lock.acquire(), FolderLock::Outcome::Held);
    EXPECT_FALSE(lock.endedUnsaved());
    EXPECT_NE(read(folderLockFileName), "<missing>");
    ASSERT_TRUE(lock.recordUnsaved(true));
    EXPECT_EQ(read(windowStateFileName), "unsaved\r\n");
    ASSERT_TRUE(lock.recordUnsaved(false));
    EXPECT_EQ(read(windowStateFileName), "saved\r\n");
    ASSERT_TRUE(lock.recordUnsaved(true));
    lock.release();
    EXPECT_EQ(read(windowStateFileName), "closed\r\n");
    EXPECT_EQ(read(folderLockFileName), "<missing>");

    // Even with the lock file left behind, a closed window asks for nothing.
    write(folderLockFileName, "");
    FolderLock next(folder);
    ASSERT_EQ(next.acquire(), FolderLock::Outcome::Held);
    EXPECT_FALSE(next.endedUnsaved());
}

// A start whose image is saved writes no state where the file already says
// there is nothing to restore; an unsaved image still reaches it at once.
TEST_F(LockTest, ASavedStartLeavesAStateOfNothingToRestoreAsItIs)
{
    struct NoFaultAfter {
        ~NoFaultAfter() { ImageFolder::setWriteFault(nullptr); }
    } noFaultAfter;
    for (const std::string line : {"closed", "saved"}) {
        SCOPED_TRACE(line);
        write(windowStateFileName, line + "\r\n");
        int stateWrites = 0;
        ImageFolder::setWriteFault([&stateWrites](const std::string& name) {
            stateWrites += name == windowStateFileName;
            return std::optional<std::size_t>();
        });
        {
            FolderLock lock(folder);
            ASSERT_EQ(lock.acquire(), FolderLock::Outcome::Held);
            ASSERT_TRUE(lock.recordUnsaved(false));
            EXPECT_EQ(stateWrites, 0);
            EXPECT_EQ(read(windowStateFileName), line + "\r\n");
            ASSERT_TRUE(lock.recordUnsaved(true));
            EXPECT_EQ(read(windowStateFileName), "unsaved\r\n");
            ASSERT_TRUE(lock.recordUnsaved(false));
            EXPECT_EQ(read(windowStateFileName), "saved\r\n");
        }
        ImageFolder::setWriteFault(nullptr);
        EXPECT_EQ(read(windowStateFileName), "closed\r\n");
    }
}

TEST_F(LockTest, ALockFileThatHoldsNoLockIsTakenOver)
{
    // What a process that died while writing its lock file leaves.
    for (const char* bytes : {"", "not a lock\n"}) {
        SCOPED_TRACE(bytes);
        write(folderLockFileName, bytes);
        write(windowStateFileName, "unsaved\r\n");
        FolderLock lock(folder);
        ASSERT_EQ(lock.acquire(), FolderLock::Outcome::Held);
        EXPECT_TRUE(lock.endedUnsaved());
    }
}

// A folder that nobody, root included, may create files in.
TEST_F(LockTest, WhereNoLockCanBeMadeTheWindowGoesOnWithoutOne)
{
    if (!QFileInfo(QStringLiteral("/proc")).isDir())
        GTEST_SKIP() << "no /proc here";
    FolderLock lock("/proc");
    EXPECT_TRUE(openFolder(lock, dialogs));
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_FALSE(lock.held());
    EXPECT_TRUE(lock.recordUnsaved(true));
}

TEST_F(LockTest, AStaleLockInAFolderThatCantBeWrittenIsNoOtherWindow)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    {
        LockHolder other(folder, "unsaved");
        ASSERT_EQ(other.line(), "held");
        other.kill9();
    }
    const QByteArray bytes = QFile::encodeName(dir.path());
    ASSERT_EQ(chmod(bytes.constData(), 0555), 0);
    const Listing before = listing(dir.path());
    FolderLock lock(folder);
    const FolderLock::Outcome outcome = lock.acquire();
    chmod(bytes.constData(), 0755);
    EXPECT_EQ(outcome, FolderLock::Outcome::Unavailable);
    EXPECT_FALSE(lock.endedUnsaved());
    EXPECT_EQ(listing(dir.path()), before);
}

struct Squatter {
    const char* name;
    std::string file;                                // under this name in the folder
    std::function<int(const std::string&)> make;     // 0 when made
};

TEST_F(LockTest, LockFilesThatAreNoPlainFilesAreRefusedNotReadOrWaitedOn)
{
    QTemporaryDir outside;
    const std::string target = outside.path().toStdString() + "/target";
    {
        QFile f(QString::fromStdString(target));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    const Squatter table[] = {
        {"a FIFO", folderLockFileName, [](const std::string& p) { return mkfifo(p.c_str(), 0600); }},
        {"a FIFO for the removal's lock", folderLockFileName + ".rmlock",
         [](const std::string& p) { return mkfifo(p.c_str(), 0600); }},
        {"a folder", folderLockFileName, [](const std::string& p) { return mkdir(p.c_str(), 0700); }},
        {"a link out of the folder", folderLockFileName,
         [&](const std::string& p) { return symlink(target.c_str(), p.c_str()); }},
        {"a dangling link", folderLockFileName,
         [](const std::string& p) { return symlink("/nonexistent/disctrace", p.c_str()); }},
    };
    for (const Squatter& s : table) {
        SCOPED_TRACE(s.name);
        QTemporaryDir here;
        const std::string file = here.path().toStdString() + "/" + s.file;
        ASSERT_EQ(s.make(file), 0) << std::strerror(errno);
        const Listing before = listing(here.path());
        ScriptedDialogs asked;
        FolderLock lock(here.path().toStdString());
        EXPECT_TRUE(openFolder(lock, asked)); // the window goes on, without the lock
        EXPECT_FALSE(lock.held());
        ASSERT_EQ(asked.messages.size(), 1u);
        EXPECT_EQ(asked.messages[0],
                  "Could not lock the image folder with the file \"" + file + "\": it is not a regular file.");
        EXPECT_EQ(listing(here.path()), before);
    }
    QFile f(QString::fromStdString(target));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "keep");
}

// ---- A folder full at start-up ------------------------------------------------

std::string lockNotWritten(const std::string& folder)
{
    return "disctrace could not lock the image folder " + folder
           + ": No space left on device. Another window could use it too, and a crash could not be recovered.";
}

// A tmpfs of its own over the test's folder: filled to its last byte, or
// remounted read-only.
struct SmallFolder : LockTest {
    std::optional<SmallTmpfs> disk;

    void SetUp() override
    {
        disk.emplace(dir.path());
        if (!disk->mounted())
            GTEST_SKIP() << disk->why();
    }
    void fill() const { ASSERT_TRUE(disk->fill()) << "the tmpfs did not fill up"; }
    void makeReadOnly() const
    {
        ASSERT_EQ(::mount("tmpfs", folder.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, "size=64k"), 0)
            << std::strerror(errno);
    }
};

struct StartOn {
    const char* name;
    void (SmallFolder::*make)() const;
    bool told; // the box that the lock could not be written, and retries due
};

void PrintTo(const StartOn& s, std::ostream* os) { *os << s.name; }

class AStartOnASmallFolder : public SmallFolder, public ::testing::WithParamInterface<StartOn> {};

TEST_P(AStartOnASmallFolder, TellsAWriteFailureButNotAFolderThatCantBeWritten)
{
    const StartOn& s = GetParam();
    (this->*s.make)();
    const std::vector<std::string> before = entriesOf(folder);

    FolderLock lock(folder);
    EXPECT_TRUE(openFolder(lock, dialogs)); // the window goes on, without the lock
    EXPECT_FALSE(lock.held());
    EXPECT_EQ(dialogs.messages, s.told ? std::vector<std::string>{lockNotWritten(folder)} : std::vector<std::string>{});
    EXPECT_EQ(lock.retryDue(), s.told);
    EXPECT_EQ(entriesOf(folder), before) << "no lock file, no probe left";
}

INSTANTIATE_TEST_SUITE_P(Folders, AStartOnASmallFolder,
                         ::testing::Values(StartOn{"Full", &SmallFolder::fill, true},
                                           StartOn{"ReadOnly", &SmallFolder::makeReadOnly, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RoomBack {
    const char* name;
    bool otherWindowFirst; // another process takes the folder before the retry
};

void PrintTo(const RoomBack& r, std::ostream* os) { *os << r.name; }

class WhenRoomComesBack : public SmallFolder, public ::testing::WithParamInterface<RoomBack> {};

TEST_P(WhenRoomComesBack, TheRetryTakesTheLockOrGivesUpToTheOtherWindowSayingSoOnce)
{
    const RoomBack& r = GetParam();
    fill();
    FolderLock lock(folder);
    ASSERT_TRUE(openFolder(lock, dialogs));
    ASSERT_EQ(dialogs.messages, std::vector<std::string>{lockNotWritten(folder)});
    lock.recordUnsaved(true); // the window's state meanwhile, kept for the retry
    retryFolderLock(lock, dialogs);
    EXPECT_FALSE(lock.held()) << "still full";
    EXPECT_TRUE(lock.retryDue());

    disk->unfill();
    std::optional<LockHolder> other;
    if (r.otherWindowFirst) {
        other.emplace(folder);
        ASSERT_EQ(other->line(), "held");
    }
    for (int k = 0; k < 2; ++k)
        retryFolderLock(lock, dialogs);
    std::vector<std::string> told{lockNotWritten(folder)};
    if (r.otherWindowFirst)
        told.push_back("Another disctrace (process " + std::to_string(other->pid()) + ") is using the image folder "
                       + folder + ".");
    EXPECT_EQ(dialogs.messages, told);
    EXPECT_FALSE(lock.retryDue());
    EXPECT_EQ(lock.held(), !r.otherWindowFirst);
    EXPECT_EQ(read(windowStateFileName), r.otherWindowFirst ? "<missing>" : "unsaved\r\n");

    if (r.otherWindowFirst) {
        // Given up for good: once the other window has closed, the folder
        // stays free.
        ASSERT_EQ(other->endCleanly(), 0);
        retryFolderLock(lock, dialogs);
        EXPECT_FALSE(lock.held());
        EXPECT_EQ(dialogs.messages, told);
        EXPECT_EQ(read(folderLockFileName), "<missing>");
    } else {
        LockHolder third(folder);
        EXPECT_EQ(third.line(), "held by " + std::to_string(getpid()));
    }
}

INSTANTIATE_TEST_SUITE_P(Retries, WhenRoomComesBack,
                         ::testing::Values(RoomBack{"TheLockIsTaken", false}, RoomBack{"AnotherWindowWasFirst", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Room for the lock file alone: the state file is what fails, told as the
// lock is, once, and written by the retry.
TEST_F(SmallFolder, AStateFileThatCantBeWrittenIsToldOnceAndRetried)
{
    fill();
    ASSERT_EQ(::truncate(disk->filler().c_str(), ::off_t(QFileInfo(QString::fromStdString(disk->filler())).size() - 4096)), 0)
        << std::strerror(errno);
    FolderLock lock(folder);
    ASSERT_TRUE(openFolder(lock, dialogs));
    ASSERT_TRUE(lock.held());
    EXPECT_TRUE(dialogs.messages.empty());

    for (const bool unsaved : {false, true}) {
        EXPECT_FALSE(lock.recordUnsaved(unsaved));
        tellFolderLockNews(lock, dialogs);
    }
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{lockNotWritten(folder)});
    EXPECT_TRUE(lock.retryDue());
    EXPECT_EQ(read(windowStateFileName), "<missing>");

    disk->unfill();
    retryFolderLock(lock, dialogs);
    EXPECT_FALSE(lock.retryDue());
    EXPECT_EQ(read(windowStateFileName), "unsaved\r\n");
    EXPECT_EQ(dialogs.messages.size(), 1u);
}

} // namespace
