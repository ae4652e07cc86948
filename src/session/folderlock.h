#pragma once
#include "follower/platform.h"
#include "grid/document.h"
#include "grid/imagefolder.h"

#include <QLockFile>

#include <optional>
#include <string>

namespace disctrace {

// The lock a window holds on its image folder while it runs, and, beside
// it, whether that window's image is unsaved. A window that ends without
// closing leaves both behind: the next window on the folder finds the lock
// stale and learns whether an unsaved drawing waits in the autosave file.
inline const std::string folderLockFileName = "disctrace.lock";
inline const std::string windowStateFileName = "windowstate.dat";

class FolderLock {
public:
    enum class [[nodiscard]] Outcome {
        Held,          // this process holds the folder
        HeldElsewhere, // another live process holds it: holderPid()
        Unavailable,   // no lock can be made here (a folder that can't be written)
        NotWritten     // the folder can be written, but the lock could not (a full disk): retry()
    };

    explicit FolderLock(std::string folder);
    // A clean end: release().
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes the lock, or a stale one left by a process that died. Writes
    // nothing unless it gets the lock, but for a probe that finds why it
    // could not, removed again.
    Outcome acquire();
    const std::string& folder() const { return folder_.folder(); }
    bool held() const { return lock_.isLocked(); }
    long long holderPid() const { return holderPid_; }
    // After acquire(): the window before ended without closing while its
    // image was unsaved, and the autosave file that then held it.
    bool endedUnsaved() const { return !restoreFile_.empty(); }
    const std::string& restoreFile() const { return restoreFile_; }
    // After acquire(): why the lock's own files could not be used, naming
    // the file; none failed when there was no such problem.
    const Failure& problem() const { return problem_; }

    // Keeps on disk whether the window's image is unsaved, and in which
    // autosave file; nothing without the lock. A failed write is tried again
    // by retry().
    WriteResult recordUnsaved(bool unsaved, const std::string& autosaveFile = autosaveFileName);

    // A write failure (a full disk) kept the lock or the state file from the
    // folder: retry() is due until both are in place.
    bool retryDue() const { return retryDue_; }
    // Takes the lock and writes the state last recorded, when a write
    // failure kept them back; due again when a write fails again. Another
    // window that has taken the folder meanwhile ends the retries: this one
    // stays without the lock for good.
    void retry();
    // What the window must be told since it last asked, once each: that a
    // write failure keeps the lock from the folder, that another window took
    // the folder meanwhile. None when there is nothing new.
    std::optional<Message> takeMessage();
    // The window closed: nothing to restore at the next start, and the lock
    // is given up.
    void release();

private:
    std::string readState() const;
    WriteResult record(const std::string& line);
    // The lock could not be taken although no live process holds it: a
    // folder that can't be written, or a write failure, as a probe finds;
    // none when the probe could write.
    std::optional<Outcome> whyNotLocked();
    void writeFailed(const Failure& reason);

    ImageFolder folder_;
    QLockFile lock_;
    long long holderPid_ = 0;
    std::string restoreFile_; // empty: nothing to restore
    Failure problem_;
    std::string recorded_; // what the state file holds, as this process wrote it
    std::string wanted_;   // what it should hold; empty: nothing recorded yet
    bool retryDue_ = false;
    bool failureTold_ = false; // a write failure is told once, however often retried
    std::optional<Message> message_;
};

// A window's start on its folder: takes the lock. false when another window
// has the folder: the box saying so has been shown and the program must end,
// with status 1, having written nothing. Where no lock can be made the
// window goes on without one; a lock file it must not touch is named in a
// box first, and so is a write failure, which later retries may overcome.
bool openFolder(FolderLock& lock, Dialogs& dialogs);
// The same, told of what acquire() gave: the lock taken elsewhere, on a
// thread of its own, while the window is made.
bool openFolder(FolderLock::Outcome acquired, FolderLock& lock, Dialogs& dialogs);
// After each autosave, written or failed: the retry, when one is due, and
// a box for what it found, once.
void retryFolderLock(FolderLock& lock, Dialogs& dialogs);
// The lock's news in a box, if there is any.
void tellFolderLockNews(FolderLock& lock, Dialogs& dialogs);

} // namespace disctrace
