/*
 * Picks one of three ways to run from the arguments: the headless trace, printed help or version
 * text, or the window. The order matters: the trace returns before Qt's parser sees its arguments,
 * and the text requests are served by a QCoreApplication, which needs no display. Otherwise a
 * QApplication is made and the image folder checked before the window opens.
 */
#include "follower/trace.h"
#include "window/mainwindow.h"
#include "window/picture.h"
#include "window/qtplatform.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Shared so that describe() registers the same option that main() later looks up.
const QCommandLineOption folderOption(QStringLiteral("folder"),
                                      QStringLiteral("Keep the images in DIR instead of the program's folder."),
                                      QStringLiteral("DIR"));

void describe(QCommandLineParser& parser)
{
    parser.setApplicationDescription(
        QStringLiteral("Traces the contour a rolling disc leaves around a path drawn on a 20 x 20 grid.\n"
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
    // With "trace" alone, argc is 2 and the argument list is empty; the argc test keeps argv + 2
    // within the array.
    if (argc > 1 && std::strcmp(argv[1], "trace") == 0)
        return disctrace::traceCommand(std::vector<std::string>(argv + 2, argv + argc), std::cout, std::cerr,
                                       disctrace::writeTracePng);

    QCoreApplication::setApplicationName(QStringLiteral("disctrace"));
    QCoreApplication::setApplicationVersion(QStringLiteral(DISCTRACE_VERSION));
    QCommandLineParser parser;
    describe(parser);
    if (asksForText(argc, argv)) {
        QCoreApplication textOnly(argc, argv);
        parser.process(textOnly);
        return 0;
    }

    QApplication app(argc, argv);
    parser.process(app);
    // applicationDirPath() needs the application object to exist already.
    const QString folder = parser.isSet(folderOption) ? parser.value(folderOption) : QCoreApplication::applicationDirPath();
    if (!QDir(folder).exists()) {
        std::cerr << "disctrace: no such folder: " << folder.toStdString() << '\n';
        return 2;
    }

    // Locals are destroyed in reverse order, so the window goes before the dialogs, clock and pump
    // handed to it, and app goes last.
    disctrace::QtDialogs dialogs;
    disctrace::QtClock clock;
    disctrace::QtEventPump pump;
    // The window outlives every run: a run that was pausing when the window
    // closed unwinds before exec() returns.
    disctrace::Main window(QDir(folder).absolutePath(), dialogs, clock, pump);
    dialogs.setParentWidget(&window);
    window.show();
    return app.exec();
}
