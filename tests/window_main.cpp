// The window tests need a QApplication; they run on the offscreen platform
// unless told otherwise, so they need no display. Its screen is made large
// enough for the window at full size (its own is 800 x 800): a test that
// wants a smaller one gives the window its screen area. Numbers are shown
// with "." whatever the machine's settings, so the captions tested are the
// same. The user's settings are kept in a folder of this process's own,
// never the user's, nor one that another test process clears while this
// one reads it.
#include <QApplication>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen")
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" DISCTRACE_OFFSCREEN_SCREEN);
    ::testing::InitGoogleTest(&argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    const QTemporaryDir settingsDir;
    if (!settingsDir.isValid())
        return 1;
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, settingsDir.path());
    QLocale::setDefault(QLocale::c());
    return RUN_ALL_TESTS();
}
