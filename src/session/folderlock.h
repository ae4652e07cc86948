#pragma once
#include "follower/platform.h"
#include "grid/document.h"
#include "grid/imagefolder.h"

#include <QLockFile>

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
    enum class Outcome {
        Held,          // this process holds the folder
        HeldElsewhere, // another live process holds it: holderPid()
        Unavailable    // no lock can be made here (a folder that can't be written)
    };

    explicit FolderLock(std::string folder);
    // A clean end: release().
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes the lock, or a stale one left by a process that died. Writes
    // nothing unless it gets the lock.
    Outcome acquire();
    const std::string& folder() const { return folder_.folder(); }
    bool held() const { return lock_.isLocked(); }
    long long holderPid() const { return holderPid_; }
    // After acquire(): the window before ended without closing while its
    // image was unsaved, and the autosave file that then held it.
    bool endedUnsaved() const { return !restoreFile_.empty(); }
    const std::string& restoreFile() const { return restoreFile_; }
    // After acquire(): why the lock's own files could not be used, naming
    // the file; empty when there was no such problem.
    const std::string& problem() const { return problem_; }

    // Keeps on disk whether the window's image is unsaved, and in which
    // autosave file; nothing without the lock.
    WriteResult recordUnsaved(bool unsaved, const std::string& autosaveFile = autosaveFileName);
    // The window closed: nothing to restore at the next start, and the lock
    // is given up.
    void release();

private:
    std::string readState() const;
    WriteResult record(const std::string& line);

    ImageFolder folder_;
    QLockFile lock_;
    long long holderPid_ = 0;
    std::string restoreFile_; // empty: nothing to restore
    std::string problem_;
    std::string recorded_; // what the state file holds, as this process wrote it
};

// "Another disctrace (process N) is using the image folder FOLDER. ..."
std::string anotherWindowMessage(long long pid, const std::string& folder);

// A window's start on its folder: takes the lock. false when another window
// has the folder: the box saying so has been shown and the program must end,
// with status 1, having written nothing. Where no lock can be made the
// window goes on without one; a lock file it must not touch is named in a
// box first.
bool openFolder(FolderLock& lock, Dialogs& dialogs);

} // namespace disctrace
