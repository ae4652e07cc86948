#pragma once
#include <QStringList>

namespace disctrace {

// The window's settings, kept with QSettings in the user's configuration
// folder: the one file of the program outside its image folder.
namespace WindowSettings {

// Start Anywhere as the user left it; off at a first start.
bool startsAnywhere();
void setStartsAnywhere(bool on);

// The pictures opened last, the latest first, at most maxRecentFiles.
constexpr int maxRecentFiles = 10;
QStringList recentFiles();
// Puts path first, once.
void addRecentFile(const QString& path);

} // namespace WindowSettings
} // namespace disctrace
