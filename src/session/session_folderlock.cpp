#include "session/folderlock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace disctrace {

namespace {

// The state file's one line. An unsaved image in the picture autosave
// names it after the word; the line of the text one is the word alone.
const std::string unsavedLine = "unsaved";
const std::string savedLine = "saved";
const std::string closedLine = "closed"; // the window closed: nothing to restore

QString qpath(const std::string& path) { return QString::fromStdString(path); }

// QLockFile reads what stands under its names and may remove it: only a
// plain file, or nothing, may be there. A FIFO would block the read, and a
// link or a folder is nothing this program made.
bool plainFileOrNone(const std::string& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(qpath(path)).constData(), &st) != 0)
        return true; // missing, or out of sight: then QLockFile fails on its own
    return S_ISREG(st.st_mode);
}

// The process that left the lock is gone. Only a process of this machine
// can be looked up.
bool holderGone(qint64 pid, const QString& host)
{
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        return false;
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return false;
    return ::kill(pid_t(pid), 0) == -1 && errno == ESRCH;
}

// The errors of a folder that this user can't write, or that can't hold
// files at all: no lock there, and nothing to tell.
bool cannotWrite(int error)
{
    return error == EACCES || error == EPERM || error == EROFS || error == ENOENT || error == ENOTDIR;
}

// QLockFile tells no reason when its file can't be made or written. A file
// of a lock's size, written and synced under a name of the lock's own and
// removed again, finds it: the error, or 0 when it could be written.
int probeWrite(const std::string& path)
{
    // O_NONBLOCK: a FIFO under the name never holds the probe up.
    const int fd = ::open(QFile::encodeName(qpath(path)).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    static const char bytes[128] = {};
    errno = 0;
    int error = 0;
    if (::write(fd, bytes, sizeof bytes) != ssize_t(sizeof bytes) || ::fsync(fd) != 0)
        error = errno ? errno : EIO;
    struct stat st {};
    const bool plain = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (::close(fd) != 0 && !error)
        error = errno;
    if (plain)
        ::unlink(QFile::encodeName(qpath(path)).constData());
    return error;
}

} // namespace

FolderLock::FolderLock(std::string folder)
    : folder_(std::move(folder)), lock_(qpath(folder_.pathOf(folderLockFileName)))
{
    // A window holds its lock for hours: only a lock whose process is gone
    // is stale, never one that is merely old.
    lock_.setStaleLockTime(0);
}

FolderLock::~FolderLock() { release(); }

FolderLock::Outcome FolderLock::acquire()
{
    if (held())
        return Outcome::Held;
    problem_ = {};
    const std::string lockPath = folder_.pathOf(folderLockFileName);
    for (const std::string& path : {lockPath, lockPath + ".rmlock"}) {
        if (!plainFileOrNone(path)) {
            problem_ = Failure::of(FailureReason::NotRegularFile).doing(FailedAction::Lock, path);
            return Outcome::Unavailable;
        }
    }

    const bool leftBehind = QFileInfo::exists(qpath(lockPath));
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (lock_.tryLock(0)) {
            // Only the lock's holder writes the state file, so it now holds
            // the last word of the window that left the lock behind. Read
            // before the lock was taken, it could still change: that window
            // might have been closing just then.
            const std::string state = readState();
            restoreFile_.clear();
            if (leftBehind) {
                if (state == unsavedLine)
                    restoreFile_ = autosaveFileName;
                else if (state == unsavedLine + " " + autosavePictureName)
                    restoreFile_ = autosavePictureName;
            }
            // What the file already says: a start whose image is saved then
            // writes nothing, where it says so or that the window closed.
            recorded_ = state == savedLine || state == closedLine ? state : std::string();
            return Outcome::Held;
        }
        if (lock_.error() == QLockFile::PermissionError)
            return Outcome::Unavailable;
        if (lock_.error() == QLockFile::LockFailedError) {
            qint64 pid = 0;
            QString host;
            QString application;
            if (!lock_.getLockInfo(&pid, &host, &application)) {
                // Removed meanwhile, or a file that holds no lock: one cut
                // short as its writer died. Only a file that no live process
                // holds as its lock is removed.
                lock_.removeStaleLockFile();
                continue;
            }
            if (!holderGone(pid, host)) {
                holderPid_ = pid;
                return Outcome::HeldElsewhere;
            }
            // A stale lock that tryLock could not take over: the folder
            // can't be written, or has no room for the removal's own lock.
        }
        if (const std::optional<Outcome> o = whyNotLocked())
            return *o;
        // The probe could write: there is room again.
    }
    return Outcome::Unavailable;
}

std::optional<FolderLock::Outcome> FolderLock::whyNotLocked()
{
    const int error = probeWrite(folder_.pathOf(folderLockFileName) + ".probe");
    if (error == 0)
        return std::nullopt;
    if (cannotWrite(error))
        return Outcome::Unavailable;
    writeFailed(Failure::ofSystem(std::generic_category().message(error)));
    return Outcome::NotWritten;
}

void FolderLock::writeFailed(const Failure& reason)
{
    retryDue_ = true;
    if (!failureTold_) {
        failureTold_ = true;
        message_ = Message::of(Message::Kind::LockNotWritten).withPath(folder()).withFailure(reason);
    }
}

void FolderLock::retry()
{
    if (!retryDue_)
        return;
    if (!held()) {
        const Outcome o = acquire();
        if (o == Outcome::HeldElsewhere)
            message_ = Message::of(Message::Kind::FolderInUse).withNumber(holderPid_).withPath(folder());
        if (o != Outcome::Held) {
            retryDue_ = o == Outcome::NotWritten;
            return;
        }
    }
    if (wanted_.empty())
        retryDue_ = false;
    else
        (void)record(wanted_); // a failure keeps the retry due
}

std::optional<Message> FolderLock::takeMessage() { return std::exchange(message_, std::nullopt); }

std::string FolderLock::readState() const
{
    // The reader takes regular files only: a FIFO here never blocks.
    return folder_.readFirstLine(windowStateFileName).value_or(std::string());
}

WriteResult FolderLock::record(const std::string& line)
{
    wanted_ = line;
    if (!held())
        return {};
    // "saved" and "closed" tell the next start the same: nothing to restore.
    const bool told = recorded_ == line || (line == savedLine && recorded_ == closedLine);
    WriteResult r = told ? WriteResult{} : folder_.write(windowStateFileName, line + "\r\n");
    if (r) {
        if (!told)
            recorded_ = line;
        retryDue_ = false; // the lock is held and the state in place
    } else {
        writeFailed(r.failure);
    }
    return r;
}

WriteResult FolderLock::recordUnsaved(bool unsaved, const std::string& autosaveFile)
{
    if (!unsaved)
        return record(savedLine);
    return record(autosaveFile == autosaveFileName ? unsavedLine : unsavedLine + " " + autosaveFile);
}

void FolderLock::release()
{
    if (!held())
        return;
    // Should this fail, the lock's removal still tells the next start that
    // the window closed.
    (void)record(closedLine);
    lock_.unlock();
}

bool openFolder(FolderLock& lock, Dialogs& dialogs) { return openFolder(lock.acquire(), lock, dialogs); }

bool openFolder(FolderLock::Outcome acquired, FolderLock& lock, Dialogs& dialogs)
{
    switch (acquired) {
    case FolderLock::Outcome::Held:
        return true;
    case FolderLock::Outcome::HeldElsewhere:
        dialogs.message(Message::of(Message::Kind::AnotherWindow).withNumber(lock.holderPid()).withPath(lock.folder()),
                        Dialogs::Buttons::Ok);
        return false;
    case FolderLock::Outcome::Unavailable:
        if (lock.problem().failed())
            dialogs.message(Message::ofFailure(lock.problem()), Dialogs::Buttons::Ok);
        return true;
    case FolderLock::Outcome::NotWritten:
        tellFolderLockNews(lock, dialogs);
        return true;
    }
    return true;
}

void retryFolderLock(FolderLock& lock, Dialogs& dialogs)
{
    lock.retry();
    tellFolderLockNews(lock, dialogs);
}

void tellFolderLockNews(FolderLock& lock, Dialogs& dialogs)
{
    if (const std::optional<Message> message = lock.takeMessage())
        dialogs.message(*message, Dialogs::Buttons::Ok);
}

} // namespace disctrace
