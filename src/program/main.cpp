#include "picture/pngrows.h"
#include "program/trace.h"
#include "session/folderlock.h"
#include "session/imagehome.h"
#include "window/mainwindow.h"
#include "window/qtplatform.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QLocale>
#include <QPixmap>
#include <QStandardPaths>
#include <QTranslator>

#include <fontconfig/fontconfig.h>

#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

const QCommandLineOption folderOption(QStringLiteral("folder"),
                                      QStringLiteral("Keep the images in DIR instead of the program's folder "
                                                     "(or the per-user data folder, when installed or when that can't be written)."),
                                      QStringLiteral("DIR"));

void describe(QCommandLineParser& parser)
{
    parser.setApplicationDescription(
        QStringLiteral("Traces the contour a rolling disc leaves around a path drawn on a grid of cells.\n"
                       "Also: disctrace trace ...  (the headless trace; see disctrace trace --help)"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(folderOption);
}

// --help and --version print and exit; they must work without a display.
bool asksForText(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        for (const char* flag : {"-h", "--help", "-?", "--help-all", "-v", "--version"})
            if (std::strcmp(argv[i], flag) == 0)
                return true;
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "trace") == 0)
        return disctrace::traceProgram(std::vector<std::string>(argv + 2, argv + argc), std::cout, std::cerr);

    QCoreApplication::setApplicationName(QStringLiteral("disctrace"));
    QCoreApplication::setApplicationVersion(QStringLiteral(DISCTRACE_VERSION));
    QCommandLineParser parser;
    describe(parser);
    if (asksForText(argc, argv)) {
        QCoreApplication textOnly(argc, argv);
        parser.process(textOnly);
        return 0;
    }

    // Fontconfig reads its configuration and caches while the platform
    // plugin loads and connects; the window's first text would wait for it.
    std::jthread fontConfiguration([] { FcInit(); });
    QApplication app(argc, argv);
    // The words in the user's language, when a translation is there for it:
    // disctrace_LANG.qm in share/disctrace/translations of an installed
    // program, or beside the program. None: the English source.
    QTranslator translation;
    const QString exeDir = QCoreApplication::applicationDirPath();
    for (const QString& dir : {exeDir + QStringLiteral("/../share/disctrace/translations"), exeDir})
        if (translation.load(QLocale(), QStringLiteral("disctrace"), QStringLiteral("_"), dir)) {
            QCoreApplication::installTranslator(&translation);
            break;
        }
    // Decoded by libpng straight: Qt's image reader would first look
    // through every image plugin, a good part of the start-up.
    if (QFile icon(QStringLiteral(":/disctrace.png")); icon.open(QIODevice::ReadOnly))
        QApplication::setWindowIcon(QIcon(QPixmap::fromImage(disctrace::decodePng(icon.readAll().toStdString()))));
    // Matches the installed share/applications/disctrace.desktop.
    QGuiApplication::setDesktopFileName(QStringLiteral("disctrace"));
    parser.process(app);
    std::optional<QString> given;
    if (parser.isSet(folderOption)) {
        given = parser.value(folderOption);
        // An empty name would quietly be the current folder.
        if (given->isEmpty()) {
            std::cerr << "disctrace: --folder needs the name of a folder\n";
            return 2;
        }
        if (!QDir(*given).exists()) {
            std::cerr << "disctrace: no such folder: " << given->toStdString() << '\n';
            return 2;
        }
    }
    // No organisation name: the data folder is ~/.local/share/disctrace.
    const disctrace::ImageHome home = disctrace::chooseImageHome(
        QCoreApplication::applicationDirPath(), given, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));

    disctrace::QtDialogs dialogs;
    disctrace::QtClock clock;
    disctrace::QtEventPump pump;
    // One window per folder. Nothing is written before the lock is held: a
    // second window says so and ends.
    disctrace::FolderLock lock(QFile::encodeName(home.folder).toStdString());
    if (!disctrace::openFolder(lock, dialogs))
        return 1;
    // Temporaries left by a write that a crash cut short. Only the lock's
    // holder may remove them: another window's write could be under way.
    if (lock.held())
        disctrace::ImageFolder(lock.folder()).removeStaleTemporaries();
    // The window outlives every run: a run that was pausing when the window
    // closed unwinds before exec() returns.
    fontConfiguration.join();
    disctrace::MainWindow window(home.folder, dialogs, clock, pump, &lock);
    dialogs.setParentWidget(&window);
    window.show();
    // Told before the event loop starts: the window takes no input until the
    // box is answered.
    disctrace::tellImageHome(home, dialogs);
    return app.exec();
}
