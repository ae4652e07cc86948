#include "session/folderlock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <limits>
#include <sys/stat.h>

namespace disctrace {

namespace {

// The state file's one line. An unsaved image in the picture autosave
// names it after the word; the line of the text one is the word alone.
const std::string unsavedLine = "unsaved";
const std::string savedLine = "saved";
const std::string closedLine = "closed"; // the window closed: nothing to restore

QString qpath(const std::string& path) { return QString::fromStdString(path); }

std::string shown(const std::string& path) { return QDir::toNativeSeparators(qpath(path)).toStdString(); }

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
    problem_.clear();
    const std::string lockPath = folder_.pathOf(folderLockFileName);
    for (const std::string& path : {lockPath, lockPath + ".rmlock"}) {
        if (!plainFileOrNone(path)) {
            problem_ = "Could not lock the image folder with the file \"" + shown(path) + "\": it is not a regular file.";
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
            restoreFile_.clear();
            if (leftBehind) {
                const std::string state = readState();
                if (state == unsavedLine)
                    restoreFile_ = autosaveFileName;
                else if (state == unsavedLine + " " + autosavePictureName)
                    restoreFile_ = autosavePictureName;
            }
            recorded_.clear();
            return Outcome::Held;
        }
        if (lock_.error() != QLockFile::LockFailedError)
            return Outcome::Unavailable;
        qint64 pid = 0;
        QString host;
        QString application;
        if (!lock_.getLockInfo(&pid, &host, &application)) {
            // Removed meanwhile, or a file that holds no lock: one cut short
            // as its writer died. Only a file that no live process holds
            // as its lock is removed.
            lock_.removeStaleLockFile();
            continue;
        }
        // A stale lock that tryLock could not take over: the folder can't
        // be written.
        if (holderGone(pid, host))
            return Outcome::Unavailable;
        holderPid_ = pid;
        return Outcome::HeldElsewhere;
    }
    return Outcome::Unavailable;
}

std::string FolderLock::readState() const
{
    // The reader takes regular files only: a FIFO here never blocks.
    return folder_.readFirstLine(windowStateFileName).value_or(std::string());
}

WriteResult FolderLock::record(const std::string& line)
{
    if (!held() || recorded_ == line)
        return {};
    WriteResult r = folder_.write(windowStateFileName, line + "\r\n");
    if (r)
        recorded_ = line;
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
    record(closedLine);
    lock_.unlock();
}

std::string anotherWindowMessage(long long pid, const std::string& folder)
{
    return "Another disctrace (process " + std::to_string(pid) + ") is using the image folder " + shown(folder)
           + ". Use --folder to work in another folder.";
}

bool openFolder(FolderLock& lock, Dialogs& dialogs)
{
    switch (lock.acquire()) {
    case FolderLock::Outcome::Held:
        return true;
    case FolderLock::Outcome::HeldElsewhere:
        dialogs.message(anotherWindowMessage(lock.holderPid(), lock.folder()), Dialogs::Buttons::Ok);
        return false;
    case FolderLock::Outcome::Unavailable:
        if (!lock.problem().empty())
            dialogs.message(lock.problem(), Dialogs::Buttons::Ok);
        return true;
    }
    return true;
}

} // namespace disctrace
