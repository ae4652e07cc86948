// The window tests need a QApplication; they run on the offscreen platform
// unless told otherwise, so they need no display. Its screen is made large
// enough for the window at full size (its own is 800 x 800): a test that
// wants a smaller one gives the window its screen area. Numbers are shown
// with "." whatever the machine's settings, so the captions tested are the
// same. The user's settings are kept in Qt's test folders, never the user's
// own.
#include <QApplication>
#include <QLocale>
#include <QStandardPaths>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen")
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" DISCTRACE_OFFSCREEN_SCREEN);
    ::testing::InitGoogleTest(&argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale::c());
    return RUN_ALL_TESTS();
}
