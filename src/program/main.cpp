#include "picture/pngrows.h"
#include "program/trace.h"
#include "session/folderlock.h"
#include "session/imagehome.h"
#include "window/mainwindow.h"
#include "window/qtplatform.h"
#include "window/startupstyle.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QLocale>
#include <QPixmap>
#include <QStandardPaths>
#include <QStyle>
#include <QTranslator>

#include <fontconfig/fontconfig.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <latch>
#include <streambuf>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/ioctl.h>
#include <unistd.h>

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

// Writes straight to a file descriptor, every byte or a failed stream.
class DescriptorBuffer : public std::streambuf {
public:
    explicit DescriptorBuffer(int fd) : fd_(fd) {}

protected:
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        const char byte = traits_type::to_char_type(c);
        return writeAll(&byte, 1) ? c : traits_type::eof();
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override { return writeAll(s, n) ? n : 0; }

private:
    bool writeAll(const char* s, std::streamsize n)
    {
        while (n > 0) {
            const ssize_t done = ::write(fd_, s, std::size_t(n));
            if (done < 0 && errno == EINTR)
                continue;
            if (done <= 0)
                return false;
            s += done;
            n -= done;
        }
        return true;
    }
    int fd_;
};

// "disctrace trace" on the process's streams. Its messages go to a copy of
// standard error, which a picture's decoding on another thread silences
// while it runs.
int traceMain(int argc, char** argv)
{
    QCoreApplication app(argc, argv); // for Qt's image plugins, from any thread
    const int errFd = ::dup(STDERR_FILENO);
    DescriptorBuffer errBuffer(errFd >= 0 ? errFd : STDERR_FILENO);
    std::ostream err(&errBuffer);
    winsize size{};
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    const int columns = terminal && ::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
    const int status = disctrace::traceProgram(std::vector<std::string>(argv + 2, argv + argc),
                                               {std::cout, err, &std::cin, terminal, columns});
    if (errFd >= 0)
        ::close(errFd);
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "trace") == 0)
        return traceMain(argc, argv);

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
    std::latch fontConfigurationDone(1);
    std::jthread fontConfiguration([&fontConfigurationDone] {
        FcInit();
        fontConfigurationDone.count_down();
    });
    // Decoded by libpng straight: Qt's image reader would first look
    // through every image plugin, a good part of the start-up.
    // Read here, decoded there: the first thread to make a QObject is the
    // one Qt takes for the main thread, and that must be this one.
    std::string iconBytes;
    if (QFile icon(QStringLiteral(":/disctrace.png")); icon.open(QIODevice::ReadOnly))
        iconBytes = icon.readAll().toStdString();
    QImage iconPicture;
    std::jthread iconDecoding([&iconPicture, &iconBytes] {
        if (!iconBytes.empty())
            iconPicture = disctrace::decodePng(iconBytes);
    });
    // The menus stay in the window, the layout below them, on every
    // desktop; nor does the menu bar then wait for the session bus to ask
    // whether the desktop would show them itself.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    QApplication app(argc, argv);
    // What the window's sizing would otherwise wait for, begun here on a
    // thread of its own: Qt's font database, filled from fontconfig, and the
    // fallbacks of the menu bar's font. Qt's font database starts with
    // FcInit too: begun before the first one ends, it would read the whole
    // configuration a second time.
    std::jthread fontLoading([&fontConfigurationDone] {
        fontConfigurationDone.wait();
        disctrace::MainWindow::loadFonts();
    });
    // And the session bus, which accessibility asks at the first text a
    // widget is given whether a screen reader listens: where there is none,
    // a launch of one is tried and given up.
    std::jthread sessionBus([] { (void)QDBusConnection::sessionBus(); });
    if (const QString style = QApplication::style()->name(); !style.isEmpty())
        QApplication::setStyle(new disctrace::StartupStyle(style));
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
    // second window says so and ends. The lock, with its durable writes, is
    // taken on a thread of its own while the window is made; the window
    // reads the folder only once it is held.
    disctrace::FolderLock lock(QFile::encodeName(home.folder).toStdString());
    disctrace::FolderLock::Outcome acquired{};
    std::jthread folderOpening([&lock, &acquired] {
        acquired = lock.acquire();
        // Temporaries left by a write that a crash cut short. Only the
        // lock's holder may remove them: another window's write could be
        // under way.
        if (lock.held())
            disctrace::ImageFolder(lock.folder()).removeStaleTemporaries();
    });
    fontConfiguration.join();
    // The window outlives every run: a run that was pausing when the window
    // closed unwinds before exec() returns.
    disctrace::MainWindow window(disctrace::MainWindow::Unstarted{}, home.folder, dialogs, clock, pump);
    // Its native window too is made while the fonts load.
    (void)window.winId();
    folderOpening.join();
    if (!disctrace::openFolder(acquired, lock, dialogs))
        return 1;
    window.start(&lock);
    // A large image's autosave is encoded and written while painting goes on.
    window.session().setAutosaveWriter(std::make_unique<disctrace::ThreadedAutosaveWriter>());
    dialogs.setParentWidget(&window);
    window.show();
    // Given after the window's map request: the icon's quarter of a
    // megabyte then goes to the X server behind it, not before it. The
    // window and the box below show it as they would have.
    iconDecoding.join();
    if (!iconPicture.isNull())
        QApplication::setWindowIcon(QIcon(QPixmap::fromImage(iconPicture)));
    // Told before the event loop starts: the window takes no input until the
    // box is answered.
    disctrace::tellImageHome(home, dialogs);
    return app.exec();
}
