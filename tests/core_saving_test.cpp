// Saving: the exact bytes of an image file, the autosave file and the record
// of the last name, the save state they leave, and what a failed write
// leaves behind.
#include "files_fixture.h"
#include "grid/imagefolder.h"
#include "grid/imageformat.h"
#include "texts/messages.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace disctrace;
using namespace disctrace::testing;

namespace {

// ---- Writing ---------------------------------------------------------------

TEST_F(Files, SaveWritesOneLinePerEdgeCellAndReloadShowsThemBlue)
{
    // The border cells, blue and dark green alike, are written; the two green ones set below are
    // the trace's filling and must not reach the file.
    tracer.setCell(0, Blue);
    tracer.setCell(21, DarkGreen);
    tracer.setCell(399, Blue);
    tracer.setCell(22, Green); // never written
    tracer.setCell(200, Green);
    tracer.nameImage("star");
    tracer.markUnsaved();

    ASSERT_TRUE(tracer.save());

    // A line is a blank, the cell's number, a blank, CR and LF: 5 bytes for cell 0, 6 for 21 and 7
    // for 399, which makes 18.
    const std::string expected("\x20\x30\x20\x0D\x0A\x20\x32\x31\x20\x0D\x0A\x20\x33\x39\x39\x20\x0D\x0A", 18);
    EXPECT_EQ(bytesOf("star.txt"), expected);
    // The folder adds nothing of its own: the file is byte for byte what the encoder returns.
    EXPECT_EQ(encodeImage(tracer.grid()), expected);

    ASSERT_EQ(tracer.reload(), StartOutcome::Placed); // (19, 19) is a blue border cell
    // The file holds numbers without colours, so cell 21, dark green when saved, comes back blue.
    EXPECT_EQ(blueCells(), (std::vector<int>{0, 21, 399}));
}

TEST_F(Files, EmptyImageIsAnEmptyFileAndItsReloadHidesTheDisc)
{
    placeDiscFrom("line");
    tracer.clearImage();
    tracer.markUnsaved();
    ASSERT_TRUE(tracer.saveTo(autosaveFileName));
    // An empty string means that the file is there with no bytes in it; bytesOf gives
    // \"<missing>\" for one that isn't.
    EXPECT_EQ(bytesOf(autosaveFileName), "");

    // No start due: no message, the disc hidden, not moved.
    const Cell at{tracer.disc().centre().row, tracer.disc().centre().col};
    // With no start due, a reload of an image without cells has nothing to look for and keeps the
    // disc where it stands.
    EXPECT_EQ(tracer.reload(), StartOutcome::Kept);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_FALSE(bodyRingVisible());
    EXPECT_EQ((Cell{tracer.disc().centre().row, tracer.disc().centre().col}), at);

    // A start due: the message first, while the ring is hidden, then hidden again.
    tracer.showDisc();
    // The same empty image now has to yield a start, which it can't, so this reload ends with None
    // and a message.
    tracer.requireStart();
    std::vector<bool> visibleDuringMessage;
    // Reads the ring while the message is up; after reload() returns it would be too late to tell
    // whether hiding came first.
    dialogs.onMessage = [&] { visibleDuringMessage.push_back(bodyRingVisible()); };
    EXPECT_EQ(tracer.reload(), StartOutcome::None);
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{messageString(Message::of(Message::Kind::NoStart))});
    EXPECT_EQ(visibleDuringMessage, std::vector<bool>{false});
    EXPECT_FALSE(bodyRingVisible());
    EXPECT_TRUE(blueCells().empty());
}

TEST_F(Files, AutosaveKeepsTheSaveStateAndTheName)
{
    tracer.nameImage("star");
    tracer.setCell(5, Blue);
    // Run from both states, since an autosave that always marked the image saved, or always
    // unsaved, would pass with one of them.
    for (SaveState state : {SaveState::Saved, SaveState::Unsaved}) {
        state == SaveState::Saved ? tracer.markSaved() : tracer.markUnsaved();
        ASSERT_TRUE(tracer.saveTo(autosaveFileName));
        EXPECT_EQ(tracer.document().saveState(), state);
        EXPECT_EQ(bytesOf(autosaveFileName), " 5 \r\n");
        // The image has a name, yet the autosave writes to its own file and leaves the named one
        // uncreated.
        EXPECT_EQ(bytesOf("star.txt"), "<missing>");
    }
}

TEST_F(Files, SaveUnderTheCurrentNameWritesItAndMarksSaved)
{
    tracer.nameImage("star");
    tracer.setCell(5, Blue);
    tracer.markUnsaved();
    ASSERT_TRUE(tracer.save());
    EXPECT_EQ(tracer.document().saveState(), SaveState::Saved);
    EXPECT_EQ(bytesOf("star.txt"), " 5 \r\n");
}

TEST_F(Files, EverySaveRecordsTheCurrentName)
{
    tracer.nameImage("star");
    // The record follows the document's name and not the file written: this writes the autosave
    // file, and \"star\" is recorded although star.txt doesn't exist.
    ASSERT_TRUE(tracer.saveTo(autosaveFileName));
    EXPECT_EQ(bytesOf(lastNameFileName), "star\r\n");

    tracer.nameImage("moon");
    ASSERT_TRUE(tracer.save());
    EXPECT_EQ(bytesOf(lastNameFileName), "moon\r\n");

    // Clear drops the name; its autosave records the empty one.
    tracer.nameImage("");
    ASSERT_TRUE(tracer.saveTo(autosaveFileName));
    // An empty name is still a line, so the record is a bare line end and reads back as the empty
    // name.
    EXPECT_EQ(bytesOf(lastNameFileName), "\r\n");
    EXPECT_EQ(tracer.document().lastName(), "");
}

// ---- Failed writes ----------------------------------------------------------

TEST_F(Files, FailedWriteLeavesTheOldFileWholeAndNamesTheFile)
{
    tracer.nameImage("star");
    tracer.setCell(5, Blue);
    // A good save comes first, so that there is an old image and an old record for the failures to
    // leave alone.
    ASSERT_TRUE(tracer.save());
    const std::string oldImage = bytesOf("star.txt");
    const std::string oldRecord = bytesOf(lastNameFileName);

    // The new image starts with \" 5 \\r\\n\", 5 bytes, followed by lines of 7. The cuts therefore
    // fall before the first byte, inside the first line and inside the second.
    for (std::size_t cutAt : {std::size_t(0), std::size_t(3), std::size_t(7)}) {
        SCOPED_TRACE(cutAt);
        ImageFolder::setWriteFault([cutAt](const std::string& name) -> std::optional<std::size_t> {
            if (name == "star.txt")
                return cutAt;
            return std::nullopt;
        });
        // Ten more cells make the new image differ from the old, so an unchanged file can't be the
        // result of a write that went through.
        for (int i = 100; i < 110; ++i)
            tracer.setCell(i, Blue);
        tracer.nameImage("star");
        tracer.markUnsaved();

        // Kept as a WriteResult, not tested on the spot, because the failure inside it is turned
        // into text below.
        const WriteResult r = tracer.save();

        EXPECT_FALSE(r.ok);
        EXPECT_NE(failureString(r.failure).find("star.txt"), std::string::npos) << failureString(r.failure);
        EXPECT_EQ(bytesOf("star.txt"), oldImage);
        EXPECT_EQ(tracer.document().saveState(), SaveState::Unsaved) << "not saved while the file isn't";
        EXPECT_EQ(tracer.grid().state(105), Blue) << "the grid stays as it was";
        EXPECT_EQ(bytesOf(lastNameFileName), oldRecord);
    }
    // No half-written file is left beside the image.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{QString::fromStdString(lastNameFileName), QStringLiteral("star.txt")}));
}

TEST_F(Files, FailedRecordWriteLeavesTheOldRecordAndNamesIt)
{
    tracer.nameImage("star");
    // Records \"star\" before the fault is set, as the old record that must survive.
    ASSERT_TRUE(tracer.saveTo(autosaveFileName));
    ImageFolder::setWriteFault([](const std::string& name) -> std::optional<std::size_t> {
        return name == lastNameFileName ? std::optional<std::size_t>(2) : std::nullopt;
    });
    tracer.nameImage("moon");
    tracer.setCell(9, Blue);

    // The image is written first and the record second, so this result is a failure although the
    // autosave file already holds the new cell.
    const WriteResult r = tracer.saveTo(autosaveFileName);

    EXPECT_FALSE(r.ok);
    EXPECT_NE(failureString(r.failure).find(lastNameFileName), std::string::npos) << failureString(r.failure);
    EXPECT_EQ(bytesOf(lastNameFileName), "star\r\n");
    EXPECT_EQ(bytesOf(autosaveFileName), " 9 \r\n") << "the image itself was written";
}

TEST(FolderWrite, FolderThatDoesNotExistFailsNamingTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The path lies inside the temporary folder but is never created. The last check makes sure
    // that write() didn't create it either.
    const ImageFolder folder(dir.filePath(QStringLiteral("gone")).toStdString());
    const WriteResult r = folder.write("star.txt", " 1 \r\n");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(failureString(r.failure).find("star.txt"), std::string::npos) << failureString(r.failure);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("gone"))));
}

TEST(FolderWrite, NameTakenByAFolderFailsAndLeavesIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A folder with the file's own name: the write can't replace it and must not remove it.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("star.txt")));
    const ImageFolder folder(dir.path().toStdString());
    const WriteResult r = folder.write("star.txt", " 1 \r\n");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(failureString(r.failure).find("star.txt"), std::string::npos) << failureString(r.failure);
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("star.txt"))).isDir());
}

TEST(FolderWrite, ReadOnlyFolderFailsAndLeavesTheOldFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const ImageFolder folder(dir.path().toStdString());
    // Written while the folder still allows it, to give the later attempt an old file to spare.
    ASSERT_TRUE(folder.write("star.txt", " 1 \r\n"));
    // Without the write permission on the folder no entry can be created or renamed in it, while
    // its files can still be read.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Root writes anyway; the injected faults above cover that case.
    const bool writable = QFile(dir.filePath(QStringLiteral("probe"))).open(QIODevice::WriteOnly);
    // The permissions are given back before the skip, because GTEST_SKIP returns from the test at
    // once and the temporary folder must be writable to be deleted.
    if (writable) {
        QFile::remove(dir.filePath(QStringLiteral("probe")));
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        GTEST_SKIP() << "permissions don't stop this user";
    }
    const WriteResult r = folder.write("star.txt", " 2 \r\n");
    // Restored ahead of the checks, so the folder can be cleaned up whatever they find.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(failureString(r.failure).find("star.txt"), std::string::npos) << failureString(r.failure);
    EXPECT_EQ(readBytes(dir.filePath(QStringLiteral("star.txt"))), " 1 \r\n");
}

} // namespace
