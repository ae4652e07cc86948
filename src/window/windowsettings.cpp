/*
 * Keeps two user settings in QSettings, through a fresh object for each call, so no value is
 * cached here between calls.
 */
#include "window/windowsettings.h"

#include <QSettings>

namespace disctrace::WindowSettings {

namespace {

QSettings settings() { return QSettings(QStringLiteral("disctrace"), QStringLiteral("disctrace")); }

const QString startAnywhereKey = QStringLiteral("startAnywhere");
const QString recentFilesKey = QStringLiteral("recentFiles");

} // namespace

bool startsAnywhere() { return settings().value(startAnywhereKey, false).toBool(); }

void setStartsAnywhere(bool on) { settings().setValue(startAnywhereKey, on); }

QStringList recentFiles()
{
    QStringList files = settings().value(recentFilesKey).toStringList();
    // Dropped before the cut below, so that empty entries take none of the places.
    files.removeAll(QString());
    return files.mid(0, maxRecentFiles);
}

void addRecentFile(const QString& path)
{
    QStringList files = recentFiles();
    // A path already listed moves to the front; a new one pushes out the last of ten.
    files.removeAll(path);
    files.prepend(path);
    settings().setValue(recentFilesKey, files.mid(0, maxRecentFiles));
}

} // namespace disctrace::WindowSettings
