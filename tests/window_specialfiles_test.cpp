// The window and the picture export on FIFOs, device nodes and a full disk.
#include "window_fixture.h"

#include "program/trace.h"
#include "special_files.h"
#include "picture/picture.h"

#include <QImage>

#include <sstream>

namespace disctrace::testing {
namespace {

// Fixture for tests that put a FIFO, a device node or a full file system where the program expects
// plain files. Messages are compared whole, path included, so the expected text must be built from
// the same full path the window is given.
class SpecialFiles : public WindowTest {
protected:
    std::string at(const std::string& name) const { return localPath(dir.path()) + "/" + name; }
    // Key clicks reach Qt shortcuts only in the active window, so tests that use exportTo() must
    // open this way first.
    void openActive()
    {
        open();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    // Ctrl+E, answering the file dialog with path.
    void exportTo(const std::string& path)
    {
        // The answer has to be queued before the key goes out, as the export asks for its file
        // name while keyClick() is still running.
        dialogs.fileNames = {path};
        QTest::keyClick(window.get(), Qt::Key_E, Qt::ControlModifier);
    }
    static std::string writeError(const std::string& path, const std::string& reason)
    {
        return "Could not write the file \"" + path + "\": " + reason;
    }
};

TEST_F(SpecialFiles, ARecordedImageThatIsAFifoOpensAWhiteGridAndABoxSayingWhy)
{
    // The FIFO must exist before open(), which reads the record and tries the image it names. The
    // record says "pipe" and the image is pipe.txt.
    WatchedFifo fifo(at("pipe.txt"));
    ASSERT_TRUE(fifo.made());
    writeFile("lastopened.dat", "pipe\r\n");
    open();
    EXPECT_EQ(caption("imageName"), "pipe");
    EXPECT_EQ(dialogs.messages,
              std::vector<std::string>{"Could not open the file \"" + fifo.path() + "\": It is not a regular file"});
    for (int i = 0; i < GridSize::textCellCount; ++i)
        ASSERT_EQ(tracer().grid().state(i), White) << i;
    // Opening a FIFO for reading can block until a writer comes, which would hang the start-up, so
    // the refusal has to happen without an open.
    EXPECT_FALSE(fifo.openedForReading());
}

// The record a FIFO: no name at start-up, and every write of the record is
// refused with its box, the FIFO left as it is.
TEST_F(SpecialFiles, ARecordThatIsAFifoIsNoNameAndIsNeverWritten)
{
    WatchedFifo fifo(at("lastopened.dat"));
    ASSERT_TRUE(fifo.made());
    open();
    EXPECT_EQ(caption("imageName"), "");
    EXPECT_TRUE(dialogs.messages.empty());

    press(Qt::LeftButton, cellCentre(19, 2));
    release(Qt::LeftButton, cellCentre(19, 2));
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{writeError(fifo.path(), "It is not a regular file")});
    // The drawing itself is still autosaved although the record is refused: cell (19, 2) is 19 *
    // 20 + 2 = 382.
    EXPECT_EQ(readFile("unsaved.dat"), imageBytes({382}));
    // Still a FIFO: a write that renamed a new file over it would leave a regular file here.
    EXPECT_EQ(kindOf(fifo.path()), 'p');
    EXPECT_FALSE(fifo.openedForReading());
}

TEST_F(SpecialFiles, CtrlEWritesADeviceInPlaceAndRefusesAFifoThatNoOneReads)
{
    // Made with mkfifo() alone, so nothing holds the read end.
    const std::string fifo = at("pipe.png");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    openActive();
    exportTo(fifo);
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{writeError(fifo, "It is a FIFO that no program is reading")});
    EXPECT_EQ(kindOf(fifo), 'p');

    const std::string node = at("null");
    // Creating a device node usually needs privileges. The FIFO half has already been checked when
    // this skips.
    if (const std::string why = makeNullDevice(node); !why.empty())
        GTEST_SKIP() << why;
    // The FIFO's message is still in the list and would fail the check for silence below.
    dialogs.messages.clear();
    exportTo(node);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(kindOf(node), 'c');
}

TEST_F(SpecialFiles, OnAFullDiskCtrlEAndTracePngFailWithTheReasonAndWriteNothing)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("disk")));
    const SmallTmpfs disk(dir.filePath(QStringLiteral("disk")));
    if (!disk.mounted())
        GTEST_SKIP() << disk.why();
    recordImage("star", {390});
    const std::string old = at("disk/old.png");
    // The old picture has to be stored before fill() takes the remaining space, and the listing is
    // taken after it so that it counts whatever fill() leaves there.
    ASSERT_TRUE(ImageFolder::writeFile(old, "old picture"));
    ASSERT_TRUE(disk.fill());
    const std::vector<std::string> before = entriesOf(at("disk"));
    // The system's words, in the locale the application set.
    const std::string noSpace = std::strerror(ENOSPC);

    openActive();
    exportTo(at("disk/shot.png"));
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{writeError(at("disk/shot.png"), noSpace)});

    // One target is new and the other exists, so both creating and replacing a picture meet the
    // full disk.
    for (const std::string& png : {at("disk/traced.png"), old}) {
        SCOPED_TRACE(png);
        std::ostringstream out, err;
        EXPECT_EQ(traceCommand({"--png", png, at("star.txt")}, out, err, writeTracePng), 1);
        EXPECT_EQ(err.str(), "disctrace trace: " + writeError(png, noSpace) + "\n");
    }
    EXPECT_EQ(entriesOf(at("disk")), before) << "no picture, no temporary file";
    // The listing compares names only, so the old picture is read back to show that it was neither
    // truncated nor overwritten.
    QFile kept(QString::fromStdString(old));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "old picture");
}

} // namespace
} // namespace disctrace::testing
