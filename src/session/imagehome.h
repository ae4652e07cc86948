#pragma once
#include "follower/platform.h"

#include <QString>

#include <optional>

namespace disctrace {

// Where the images are kept, and what the user must be told about it.
struct ImageHome {
    QString folder;                // absolute
    std::optional<Message> notice; // for one OK box; none when there is nothing to tell
};

// The samples built into the program: the repository's examples, its .txt
// images and its pictures.
inline const QString builtInSamples = QStringLiteral(":/samples");

// Whether this process can create files in the folder. The permission bits
// alone don't tell: root writes read-only folders, nobody writes a read-only
// mount, so a file is made and removed. reason, when given, gets why not.
bool canCreateFilesIn(const QString& folder, Failure* reason = nullptr);

// Copies each image of samples (the text images and the pictures, as the
// folder's list shows them) into folder unless that name is there already:
// a sample the user changed is kept, one the user deleted comes back. The
// copies can be written by their owner, so a sample can be saved over.
// Returns the names placed.
QStringList placeMissingSamples(const QString& samples, const QString& folder);

// An installed program: its folder is a bin folder with the program's
// desktop entry in ../share/applications.
bool isInstalledIn(const QString& exeDir);

// The image folder: the one given with --folder; else the executable's
// folder, when it can be written and is no installed bin folder (a build
// tree); else the per-user data folder, created when missing and given the
// samples it lacks. Its first set-up is told, as is a data folder that can't be used,
// which leaves the executable's folder as the image folder.
ImageHome chooseImageHome(const QString& exeDir, const std::optional<QString>& folderOption, const QString& dataDir,
                          const QString& samples = builtInSamples);

// Shows the notice, if any, with OK.
void tellImageHome(const ImageHome& home, Dialogs& dialogs);

} // namespace disctrace
