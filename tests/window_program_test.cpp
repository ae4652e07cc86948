// The built program run as a process of its own, where what is tested is
// the process: its standard output, its exit status, its arguments.
#include "not_root.h"
#include "special_files.h"
#include "worked_images.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace disctrace::testing {
namespace {

// Starts the built program as a child process in a temporary folder and checks what a caller sees:
// exit status, standard output, error text and the files left behind. Program::run() puts the
// command together, waits for its end and returns the result as a Ran, which the tests compare
// with exact messages, picture data or the output of another run. Status 1 stands for output that
// could not be written, status 2 for an image or argument that was refused. Tests that need a
// special device, a user other than root or setpriv skip themselves where these can't be had.
struct Ran {
    bool finished = false;
    int status = -1; // -1: killed or crashed
    QByteArray out;
    std::string err;
};

class Program : public ::testing::Test {
protected:
    QTemporaryDir dir;

    // An empty name gives the folder itself with a slash at the end, which chmod and entriesOf are
    // called with.
    std::string at(const std::string& name) const { return localPath(dir.path()) + "/" + name; }
    // Writes the same image.txt anew on each call. A number is row * 20 + column, so 390 is (19,
    // 10) and 391 is (19, 11). The file is closed on return, so its bytes are written before the
    // program reads them.
    QString image(const QByteArray& bytes = " 390 \r\n 391 \r\n")
    {
        QFile f(dir.filePath(QStringLiteral("image.txt")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    // stdoutTo: a file standard output goes to, else it is read. runAs: a
    // command that runs the program, such as setpriv with its options.
    Ran run(const QStringList& args, const QString& stdoutTo = {}, const QStringList& runAs = {})
    {
        QProcess p;
        // The first word is what gets started: the program itself, or the command in runAs, which
        // then receives the program and its arguments as its own.
        const QStringList command = runAs + QStringList{QStringLiteral(DISCTRACE_PROGRAM)} + args;
        p.setProgram(command.first());
        p.setArguments(command.mid(1));
        // A relative name the program writes to ends up in the temporary folder, where entriesOf
        // can find it.
        p.setWorkingDirectory(dir.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Lets the program run on a machine without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        // With the output sent to a file there is nothing to read back, and out stays empty.
        if (!stdoutTo.isEmpty())
            p.setStandardOutputFile(stdoutTo);
        p.start();
        Ran r;
        // A bound on a hang, not on speed: every run here takes well under a second.
        r.finished = p.waitForFinished(30000);
        if (!r.finished) {
            p.kill();
            // Waits for the killed process to be gone before its exit status is read and p is
            // destroyed.
            p.waitForFinished();
        }
        // A killed or crashed process has no exit code of its own, so status keeps its -1.
        if (p.exitStatus() == QProcess::NormalExit)
            r.status = p.exitCode();
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError().toStdString();
        return r;
    }
};

TEST_F(Program, AFullStandardOutputIsAFailureWithTheReason)
{
    // Writes to this device fail as on a full disk, which gives the error without filling one.
    if (kindOf("/dev/full") != 'c')
        GTEST_SKIP() << "no /dev/full here";
    const Ran text = run({QStringLiteral("trace"), image()}, QStringLiteral("/dev/full"));
    EXPECT_EQ(text.status, 1);
    // trace sets no locale: the system's words are the C locale's.
    const std::string noSpace = "No space left on device";
    EXPECT_EQ(text.err, "disctrace trace: could not write the standard output: " + noSpace + "\n");

    const Ran picture = run({QStringLiteral("trace"), QStringLiteral("--png"), QStringLiteral("-"), image()},
                            QStringLiteral("/dev/full"));
    EXPECT_EQ(picture.status, 1);
    EXPECT_EQ(picture.err, "disctrace trace: Could not write the standard output: " + noSpace + "\n");
}

TEST_F(Program, PngDashPutsThePictureOnStandardOutputAndNoText)
{
    const QString img = image();
    const Ran piped = run({QStringLiteral("trace"), QStringLiteral("--runs"), QStringLiteral("2"), QStringLiteral("--png"),
                           QStringLiteral("-"), img});
    ASSERT_EQ(piped.status, 0) << piped.err;
    // The eight bytes that open a PNG file; text printed first would push them from the start.
    EXPECT_TRUE(piped.out.startsWith("\x89PNG\r\n\x1a\n")) << "nothing but the picture";
    const Ran toFile = run({QStringLiteral("trace"), QStringLiteral("--runs"), QStringLiteral("2"),
                            QStringLiteral("--png"), dir.filePath(QStringLiteral("out.png")), img});
    ASSERT_EQ(toFile.status, 0) << toFile.err;
    EXPECT_TRUE(toFile.out.startsWith("run 1: "));
    // Compares decoded pixels, so the two files need not be the same byte for byte.
    const QImage fromPipe = QImage::fromData(piped.out, "PNG");
    ASSERT_FALSE(fromPipe.isNull());
    EXPECT_EQ(fromPipe, QImage(dir.filePath(QStringLiteral("out.png"))));
}

TEST_F(Program, GifDashPutsTheAnimationOnStandardOutputAndNoText)
{
    const QString img = image();
    const Ran piped = run({QStringLiteral("trace"), QStringLiteral("--gif"), QStringLiteral("-"), img});
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_TRUE(piped.out.startsWith("GIF89a")) << "nothing but the animation";
    // One run with two pictures: the animation goes to a file while the PNG takes standard output.
    const Ran toFile = run({QStringLiteral("trace"), QStringLiteral("--gif"), dir.filePath(QStringLiteral("out.gif")),
                            QStringLiteral("--png"), QStringLiteral("-"), img});
    ASSERT_EQ(toFile.status, 0) << toFile.err;
    EXPECT_TRUE(toFile.out.startsWith("\x89PNG")) << "the other picture may take standard output";
    QFile f(dir.filePath(QStringLiteral("out.gif")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), piped.out);
}

// A device node named by --png is written, not replaced by a file: the fault
// that, run as root, would have replaced /dev/null.
TEST_F(Program, ADeviceNodeNamedForThePictureStaysADevice)
{
    const std::string node = at("null");
    if (const std::string why = makeNullDevice(node); !why.empty())
        GTEST_SKIP() << why;
    struct stat before {};
    // lstat looks at the name itself and would not follow a link put in its place.
    ASSERT_EQ(::lstat(node.c_str(), &before), 0);
    const Ran r = run({QStringLiteral("trace"), QStringLiteral("--png"), QString::fromStdString(node), image()});
    EXPECT_EQ(r.status, 0) << r.err;
    struct stat after {};
    ASSERT_EQ(::lstat(node.c_str(), &after), 0);
    EXPECT_TRUE(S_ISCHR(after.st_mode));
    // The same inode shows that the node was kept, and not removed and made again as another
    // device.
    EXPECT_EQ(after.st_ino, before.st_ino);
}

// The rename that replaces a picture asks only the folder, which here anyone
// may write; the picture itself is read-only. Root writes any file, so a root
// test run has the program run as nobody.
TEST_F(Program, APictureTheUserMayNotWriteIsRefusedAndKept)
{
    const NotRoot user;
    if (!user.why().empty())
        GTEST_SKIP() << user.why();
    QStringList asUser;
    if (user.asNobody()) {
        if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            GTEST_SKIP() << "no setpriv here to run the program as nobody";
        // Drops the user, the group and the supplementary groups, so that no right of root's
        // groups remains.
        asUser = QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                             QStringLiteral("--clear-groups")};
    }
    // Anyone may create and rename files here, so a refusal can come only from the mode of the
    // picture itself.
    ASSERT_EQ(::chmod(at("").c_str(), 0777), 0);
    const std::string precious = at("precious.png");
    {
        QFile f(QString::fromStdString(precious));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("precious");
    }
    ASSERT_EQ(::chmod(precious.c_str(), 0444), 0);
    const QString img = image();

    const Ran r = run({QStringLiteral("trace"), QStringLiteral("--png"), QString::fromStdString(precious), img}, {}, asUser);

    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Could not write the file \"" + precious + "\": Permission denied"), std::string::npos) << r.err;
    QFile f(QString::fromStdString(precious));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "precious");
    struct stat st {};
    ASSERT_EQ(::stat(precious.c_str(), &st), 0);
    // The mask drops the file type and keeps the permission bits.
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_EQ(entriesOf(at("")), (std::vector<std::string>{"image.txt", "precious.png"})) << "no temporary file left";
}

TEST_F(Program, AnImageThatIsADeviceOrAFifoEndsAtOnceWithStatusTwo)
{
    WatchedFifo fifo(at("pipe.txt"));
    ASSERT_TRUE(fifo.made());
    // Reading /dev/zero would never reach an end, and opening a FIFO that has no writer would
    // block, so both have to be refused by their type.
    for (const std::string& path : {std::string("/dev/zero"), fifo.path()}) {
        SCOPED_TRACE(path);
        if (kindOf(path) == '-')
            continue;
        const Ran r = run({QStringLiteral("trace"), QString::fromStdString(path)});
        EXPECT_TRUE(r.finished);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "disctrace trace: cannot open \"" + path + "\": It is not a regular file\n");
        EXPECT_TRUE(r.out.isEmpty());
    }
    // The refusal must come before the open, not after it.
    EXPECT_FALSE(fifo.openedForReading());
}

TEST_F(Program, AnEmptyFolderNameIsRefused)
{
    // The empty name is passed as an argument of its own, so --folder does have a value here.
    const Ran r = run({QStringLiteral("--folder"), QString()});
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("disctrace: --folder needs the name of a folder\n"), std::string::npos) << r.err;
    // This test calls no image(), so the folder starts empty and any entry would be the program's.
    EXPECT_TRUE(entriesOf(at("")).empty()) << "nothing written in the current folder";
}

// The worked images as real pictures, through the built program and Qt's
// readers: ink of any dark colour, light paper and transparent paper must
// trace exactly as the text file does.
TEST_F(Program, TheWorkedImagesTracedFromPicturesRunAsTheirTextFiles)
{
    struct Worked {
        const char* name;
        Cells cells;
    };
    const Worked images[] = {{"single", singleCell()}, {"dotted", dottedLine()}, {"gapped", gappedSquare()}};
    struct Form {
        const char* suffix;
        const char* format;
        QRgb ink;
        QRgb paper;
    };
    const Form forms[] = {
        {".png", "PNG", qRgb(0, 0, 0), qRgb(255, 255, 255)},
        {".png", "PNG", qRgba(0, 0, 255, 255), qRgba(0, 0, 0, 0)}, // blue on transparent paper
        {".bmp", "BMP", qRgb(90, 20, 20), qRgb(230, 230, 200)},    // dark red on cream
        {".ppm", "PPM", qRgb(0, 0, 0), qRgb(255, 255, 255)},
        {".jpg", "JPEG", qRgb(0, 0, 0), qRgb(255, 255, 255)},
    };
    for (const Worked& w : images) {
        // Builds the text form of the cells: (19, 10) becomes " 390 " and a line end.
        QByteArray text;
        for (const auto& [row, col] : w.cells)
            text += " " + QByteArray::number(row * 20 + col) + " \r\n";
        // The text file is traced once for each image, and its output is the measure for every
        // picture form below.
        const Ran expected = run({QStringLiteral("trace"), QStringLiteral("--runs"), QStringLiteral("3"), image(text)});
        ASSERT_EQ(expected.status, 0) << expected.err;
        for (const Form& f : forms) {
            SCOPED_TRACE(std::string(w.name) + f.suffix + " " + f.format);
            // One pixel for each cell of the 20 x 20 grid, with an alpha channel so that
            // transparent paper stays transparent.
            QImage picture(20, 20, QImage::Format_ARGB32);
            picture.fill(f.paper);
            for (const auto& [row, col] : w.cells)
                picture.setPixel(col, row, f.ink);
            // Both PNG forms use the same name; the second overwrites the first, which has been
            // traced by then.
            const QString path = dir.filePath(QString::fromLatin1(w.name) + QString::fromLatin1(f.suffix));
            // Quality 100 keeps the losses of JPEG small, so that ink and paper stay far apart.
            ASSERT_TRUE(picture.save(path, f.format, 100));
            const Ran traced = run({QStringLiteral("trace"), QStringLiteral("--runs"), QStringLiteral("3"), path});
            EXPECT_EQ(traced.status, 0) << traced.err;
            // The inputs have different file names, so the output can match only if it does not
            // name the image.
            EXPECT_EQ(traced.out.toStdString(), expected.out.toStdString());
        }
    }
}

TEST_F(Program, APictureThatCantBeReadOrIsTooLargeEndsWithStatusTwo)
{
    QFile garbage(dir.filePath(QStringLiteral("garbage.png")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("not a picture at all");
    // Closed by hand, since the object lives on while the program reads the file.
    garbage.close();
    QImage wide(4097, 1, QImage::Format_RGB32);
    wide.fill(Qt::white);
    ASSERT_TRUE(wide.save(dir.filePath(QStringLiteral("wide.png")), "PNG"));
    // Three ways to fail with the same status: content that is no picture, a picture that is too
    // wide, and a file that does not exist.
    for (const char* name : {"garbage.png", "wide.png", "missing.png"}) {
        SCOPED_TRACE(name);
        const Ran r = run({QStringLiteral("trace"), dir.filePath(QString::fromLatin1(name))});
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_NE(r.err.find(name), std::string::npos) << r.err;
    }
    // The message for the large picture also has to give its size, width first.
    EXPECT_NE(run({QStringLiteral("trace"), dir.filePath(QStringLiteral("wide.png"))}).err.find("4097 x 1"),
              std::string::npos);
}

} // namespace
} // namespace disctrace::testing
