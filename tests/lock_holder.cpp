// A second process for the tests of the folder lock: it takes the lock as a
// window does and holds it until its standard input ends, then releases it
// as a window that closes. Killed, it leaves the lock stale.
//
//   lock_holder FOLDER [unsaved|unsaved.png|saved]
//
// Prints "held" once it holds the lock (after recording the save state, if
// given), or what stopped it, and exits 1 then.
#include "session/folderlock.h"
#include "texts/messages.h"

#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: lock_holder FOLDER [unsaved|unsaved.png|saved]\n";
        return 2;
    }
    disctrace::FolderLock lock(argv[1]);
    switch (lock.acquire()) {
    case disctrace::FolderLock::Outcome::Held:
        break;
    case disctrace::FolderLock::Outcome::HeldElsewhere:
        std::cout << "held by " << lock.holderPid() << std::endl;
        return 1;
    case disctrace::FolderLock::Outcome::Unavailable:
        std::cout << "unavailable " << disctrace::failureString(lock.problem()) << std::endl;
        return 1;
    case disctrace::FolderLock::Outcome::NotWritten:
        const std::optional<disctrace::Message> told = lock.takeMessage();
        std::cout << "not written " << (told ? disctrace::messageString(*told) : std::string()) << std::endl;
        return 1;
    }
    // unsaved.png: unsaved, in the autosave of an image of another size.
    const std::string state = argc == 3 ? argv[2] : "";
    const bool picture = state == disctrace::autosavePictureName;
    if (argc == 3
        && !lock.recordUnsaved(state == "unsaved" || picture,
                               picture ? disctrace::autosavePictureName : disctrace::autosaveFileName)) {
        std::cout << "state not recorded" << std::endl;
        return 1;
    }
    std::cout << "held" << std::endl;
    for (std::string line; std::getline(std::cin, line);) {
    }
    lock.release();
    return 0;
}
