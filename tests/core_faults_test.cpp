// What hostile files and a folder that refuses writes can do to the model.
#include "session_fixture.h"

#include <QFileInfo>

#include <unistd.h>
#include <sys/stat.h>

using namespace disctrace;
using namespace disctrace::testing;

namespace {

// Paints in row 0, where the cell number equals the column, so paint(7) turns cell 7 blue. Cells
// are numbered row by row, 20 to a row.
struct FaultFixture : SessionFixture {
    void paint(int col) { click(0, col); }
    std::vector<int> blueCells() const
    {
        std::vector<int> cells;
        for (int i = 0; i < 400; ++i)
            if (tracer.grid().state(i) == Blue)
                cells.push_back(i);
        return cells;
    }
    // Every write to the folder fails after a few bytes.
    static void failEveryWrite()
    {
        // The hook is static, so it holds for every folder until it is set back to null; the 4 is
        // the number of bytes let through.
        ImageFolder::setWriteFault([](const std::string&) { return std::optional<std::size_t>(4); });
    }
};

TEST_F(FaultFixture, EveryWriteFailingLeavesTheOldFilesWholeAndSaysWhich)
{
    writeFile("pic.txt", " 1 \r\n 2 \r\n");
    session.openListedFile("pic.txt");
    writeFile("unsaved.dat", " 3 \r\n");
    // Taken after a good opening, to show later that the failed record write left these bytes
    // alone.
    const std::string record = file("lastopened.dat");
    failEveryWrite();

    paint(7); // the autosave fails
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_NE(dialogs.messages[0].find("unsaved.dat"), std::string::npos);

    session.save(); // Save on a named image
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_NE(dialogs.messages[1].find("pic.txt"), std::string::npos);

    dialogs.inputs = {"other"};
    session.saveAs();
    ASSERT_EQ(dialogs.messages.size(), 3u);
    EXPECT_NE(dialogs.messages[2].find("other.txt"), std::string::npos);

    // Reading still works, so the image is opened and the message is about the record alone.
    session.openListedFile("pic.txt"); // the record fails
    ASSERT_EQ(dialogs.messages.size(), 4u);
    EXPECT_NE(dialogs.messages[3].find("lastopened.dat"), std::string::npos);

    ImageFolder::setWriteFault(nullptr);
    EXPECT_EQ(file("pic.txt"), " 1 \r\n 2 \r\n");
    EXPECT_EQ(file("unsaved.dat"), " 3 \r\n");
    EXPECT_EQ(file("lastopened.dat"), record);
    EXPECT_EQ(file("other.txt"), "<missing>");
    // The cells of pic.txt: the reopening replaced the drawing, so the painted 7 is gone.
    EXPECT_EQ(blueCells(), (std::vector<int>{1, 2}));
}

// A full disk: the autosave fails, and the image on screen is still what
// Start/Next and Redraw trace, never the stale autosave file or a white grid.
TEST_F(FaultFixture, AFailedAutosaveLeavesStartNextAndRedrawOnTheImageShownAndSaysSoEachTime)
{
    writeFile("pic.txt", " 391 \r\n");
    session.openListedFile("pic.txt");
    writeFile("unsaved.dat", " 3 \r\n"); // stale, from another drawing
    // Fails the autosave alone, before its first byte; image files and the record can still be
    // written.
    ImageFolder::setWriteFault([](const std::string& name) {
        return name == autosaveFileName ? std::optional<std::size_t>(0) : std::nullopt;
    });
    paint(7);
    // Row 19, column 10 is cell 19 * 20 + 10 = 390, beside the 391 from the file.
    click(19, 10);
    ASSERT_EQ(dialogs.messages.size(), 2u) << "once a stroke";
    const std::vector<int> drawn = {7, 390, 391};
    ASSERT_EQ(blueCells(), drawn);

    const NextResult next = session.startNext();
    // The command tries the autosave again before it traces, which makes the third message.
    EXPECT_EQ(dialogs.messages.size(), 3u) << "the command that can't write it says so again";
    EXPECT_NE(dialogs.messages.back().find("unsaved.dat"), std::string::npos);
    EXPECT_EQ(next.start, StartOutcome::Placed);
    // The centre stands one contact radius below the blue cell (19, 10): 19 + 4 = 23. The stale
    // file's cell 3 is in the top row and would not give this place.
    EXPECT_EQ(tracer.startCentre(), (Cell{23, 10})) << "the run started at the image shown";
    EXPECT_EQ(tracer.grid().state(7), Blue);
    EXPECT_NE(tracer.grid().state(390), Blue) << "traced";

    session.reload();
    EXPECT_EQ(dialogs.messages.size(), 4u);
    // Redraw brings back the drawing without the trace, though no file holds it.
    EXPECT_EQ(blueCells(), drawn);
    EXPECT_TRUE(tracer.document().isUnsaved());
    EXPECT_EQ(file("unsaved.dat"), " 3 \r\n");

    // Space again: the next command writes it, and says nothing.
    ImageFolder::setWriteFault(nullptr);
    session.reload();
    EXPECT_EQ(dialogs.messages.size(), 4u);
    EXPECT_EQ(file("unsaved.dat"), " 7 \r\n 390 \r\n 391 \r\n");
    EXPECT_EQ(blueCells(), drawn);
}

TEST_F(FaultFixture, AReadOnlyFolderRefusesWritesWithAReason)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders; see the next test";
    writeFile("pic.txt", " 1 \r\n");
    // Leaves reading and entering allowed but takes away writing, so new files can't be created.
    ASSERT_EQ(chmod(dir.path().toLocal8Bit().constData(), 0555), 0);
    paint(7);
    dialogs.inputs = {"other"};
    session.saveAs();
    // Restored before the first check, as an assert that fails would otherwise leave a folder that
    // can't be emptied.
    chmod(dir.path().toLocal8Bit().constData(), 0755);
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_NE(dialogs.messages[0].find("unsaved.dat"), std::string::npos);
    EXPECT_NE(dialogs.messages[1].find("other.txt"), std::string::npos);
    EXPECT_EQ(file("pic.txt"), " 1 \r\n");
}

// A folder that nobody, root included, may create files in.
TEST(ReadOnlyFolder, EveryWriteIsRefusedWithTheFileNamed)
{
    // The kernel makes up the contents of /proc and takes no new files there, whatever the user's
    // rights.
    const std::string folder = "/proc";
    if (!QFileInfo(QString::fromStdString(folder)).isDir())
        GTEST_SKIP() << "no /proc here";
    StartedSession started{folder};
    ScriptedDialogs& dialogs = started.dialogs;
    started.click(19, 4);
    dialogs.inputs = {"other"};
    started.session.saveAs();
    // Exactly two, one for the stroke's autosave and one for Save As, so the start-up in this
    // folder raised none.
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_NE(dialogs.messages[0].find("unsaved.dat"), std::string::npos) << dialogs.messages[0];
    EXPECT_NE(dialogs.messages[1].find("other.txt"), std::string::npos) << dialogs.messages[1];
    EXPECT_EQ(started.session.tracer().grid().state(19 * 20 + 4), Blue);
    EXPECT_TRUE(started.session.tracer().document().isUnsaved());
}

TEST_F(FaultFixture, AHugeFileOfNoiseIsReadQuietly)
{
    // 50 MB: one long line of digits, then binary noise with NUL and lone CR bytes.
    std::string bytes = " 17 \r\n";
    bytes += std::string(20 * 1000 * 1000, '7');
    bytes += "\r\n";
    std::uint32_t x = 12345;
    while (bytes.size() < 50u * 1000 * 1000) {
        // A fixed seed and unsigned wrap-around give the same noise on each run. The top byte is
        // used because the low bits of such a generator repeat after short cycles.
        x = x * 1103515245u + 12345u;
        bytes += char(x >> 24);
    }
    writeFile("big.txt", bytes);
    session.openListedFile("big.txt");
    EXPECT_EQ(blueCells(), std::vector<int>{17}); // the long number stops the reading
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(FaultFixture, NonAsciiNamesAndBlanksRoundTrip)
{
    for (const std::string name : {"Grüße", "  Zürich ", "日本"}) {
        // size counts UTF-8 bytes: 7, 10 and 6 for the three names, so each round paints a
        // different cell.
        paint(int(name.size() % 20));
        dialogs.inputs = {name};
        session.saveAs();
        ASSERT_EQ(tracer.document().fileName(), name);
        const std::vector<std::string> listed = session.listedFiles();
        // The list gives names with their ending while the document keeps them without it, and the
        // blanks around a name survive in both.
        ASSERT_NE(std::find(listed.begin(), listed.end(), name + ".txt"), listed.end()) << name;
        session.openListedFile(name + ".txt");
        EXPECT_EQ(tracer.document().fileName(), name);
        EXPECT_EQ(tracer.document().lastName(), name);
        EXPECT_FALSE(blueCells().empty());
    }
}

} // namespace
