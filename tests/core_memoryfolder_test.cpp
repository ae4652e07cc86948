// The image folder held in memory against the folder on disk: the same
// bytes read, list and refuse alike there; its writes fail on demand; and a
// session does all its file work through it.
#include "fakes.h"
#include "grid/memoryimagefolder.h"
#include "session_fixture.h"
#include "special_files.h"
#include "texts/messages.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

using namespace disctrace;
using namespace disctrace::testing;
using namespace std::string_literals;

namespace {

// One folder twice: on disk, in a fresh temporary folder, and in memory
// under the same path, so that their messages name the same files.
struct BothFolders : ::testing::Test {
    QTemporaryDir dir;
    ImageFolder disk{localPath(dir.path())};
    MemoryImageFolder memory{localPath(dir.path())};

    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    void TearDown() override { ImageFolder::setWriteFault(nullptr); }
    void writeBoth(const std::string& name, const std::string& bytes)
    {
        ASSERT_TRUE(disk.write(name, bytes));
        ASSERT_TRUE(memory.write(name, bytes));
    }
};

std::string describe(const ImageRead& r)
{
    std::string s = "opened " + std::to_string(r.opened) + ", missing " + std::to_string(r.missing) + ", error \""
                    + reasonString(r.failure) + "\", stopped " + std::to_string(r.stoppedOutOfRange) + ", failed "
                    + std::to_string(r.failed) + ", lines " + std::to_string(r.lines) + ", cells";
    r.cells.forEachIndex([&s](int cell) { s += " " + std::to_string(cell); });
    return s;
}

// ---- Reading ------------------------------------------------------------------

// The lines the program writes, and lines that only look like them.
struct WrittenFormCase {
    const char* name;
    std::string bytes;
    std::vector<int> cells;
    bool stopped;
    int lines;
};

const WrittenFormCase writtenFormCases[] = {
    {"Cells", " 0 \r\n 21 \r\n 399 \r\n", {0, 21, 399}, false, 3},
    {"FourHundredStops", " 3 \r\n 400 \r\n 4 \r\n", {3}, true, 2},
    {"NineHundredNinetyNineStops", " 999 \r\n", {}, true, 1},
    {"FourDigits", " 0399 \r\n 0400 \r\n", {399}, true, 2},
    {"LeadingZeros", " 007 \r\n", {7}, false, 1},
    {"Fraction", " 1 \r\n 2.5 \r\n 3.5 \r\n", {1, 2, 4}, false, 3},
    {"LastLineCut", " 5 \r\n 6 \r", {5, 6}, false, 2},
    {"NoLineEnd", " 12 ", {12}, false, 1},
    {"CrCrLf", " 5 \r\r\n 6 ", {0, 5, 6}, false, 3},
    {"LfOnly", " 7 \n 8 \n", {7, 8}, false, 2},
    {"BlankOnly", " \r\n", {0}, false, 1},
};

struct ReadCase {
    std::string name;
    std::string bytes;
};

// Lines of the written form " 1 \r\n" up to just before the disk's 64 KiB
// block ends, then one blank line and " 234 \r\n" starting `before` bytes
// before the end of the block, so that the block ends inside it.
std::string acrossTheBlockEnd(int before)
{
    constexpr int block = 65536;
    constexpr int fillerLines = 13000; // 65000 bytes
    std::string bytes;
    for (int k = 0; k < fillerLines; ++k)
        bytes += " 1 \r\n";
    bytes += std::string(std::size_t(block - before - int(bytes.size()) - 2), ' ') + "\r\n";
    return bytes + " 234 \r\n";
}

std::vector<ReadCase> readCases()
{
    std::vector<ReadCase> cases = {
        {"OtherBlanks", "7 \r\n  8  \r\n\t9\r\n"},
        {"Mixed", "1\r\n 2 \r\n3.5\r\nabc\r\n 6.5 \r\n-0 \r\n"},
        {"Empty", ""},
    };
    for (const WrittenFormCase& c : writtenFormCases)
        cases.push_back({c.name, c.bytes});
    for (int before = 1; before <= 7; ++before)
        cases.push_back({"AcrossTheBlockEnd" + std::to_string(before), acrossTheBlockEnd(before)});
    std::mt19937 random(20240612);
    for (int round = 0; round < 20; ++round) {
        std::string bytes(round < 10 ? 4096 : 70000, '\0');
        for (char& ch : bytes) {
            const unsigned r = random() % 16;
            ch = r < 6 ? " \r\n .-+5"[random() % 8] : r < 12 ? char('0' + random() % 4) : char(random());
        }
        cases.push_back({"Noise" + std::to_string(round), bytes});
    }
    return cases;
}

TEST_F(BothFolders, ReadImagesAsTheDiskDoes)
{
    for (const ReadCase& c : readCases()) {
        SCOPED_TRACE(c.name);
        writeBoth("image.txt", c.bytes);
        EXPECT_EQ(describe(memory.read("image.txt")), describe(disk.read("image.txt")));
    }
    EXPECT_EQ(describe(memory.read("nothing.txt")), describe(disk.read("nothing.txt")));
    EXPECT_TRUE(memory.read("nothing.txt").missing);
}

TEST_F(BothFolders, ReadTheWrittenForm)
{
    for (const WrittenFormCase& c : writtenFormCases) {
        SCOPED_TRACE(c.name);
        writeBoth("image.txt", c.bytes);
        for (const ImageRead& read : {disk.read("image.txt"), memory.read("image.txt")}) {
            EXPECT_TRUE(read.opened);
            EXPECT_EQ(read.cells.indices(), c.cells);
            EXPECT_EQ(read.stoppedOutOfRange, c.stopped);
            EXPECT_EQ(read.lines, c.lines);
        }
    }
}

// Both folders read each own line whole where the disk's block ends inside
// it, and the LF of a CR LF cut off from its CR is no line of its own.
TEST_F(BothFolders, ReadALineAcrossTheDisksBlockEnd)
{
    for (int before = 1; before <= 7; ++before) {
        SCOPED_TRACE(before);
        writeBoth("image.txt", acrossTheBlockEnd(before));
        for (const ImageRead& read : {disk.read("image.txt"), memory.read("image.txt")}) {
            EXPECT_EQ(read.cells.indices(), (std::vector<int>{0, 1, 234}));
            EXPECT_EQ(read.lines, 13002);
            EXPECT_FALSE(read.stoppedOutOfRange);
        }
    }
}

struct FirstLineCase {
    const char* name;
    std::optional<std::string> bytes; // nullopt: no such file
    std::optional<std::string> line;
};

const FirstLineCase firstLineCases[] = {
    {"NoFile", std::nullopt, std::nullopt},
    {"EmptyFile", "", std::nullopt},
    {"EmptyLine", "\r\n", ""},
    {"NoLineEnd", "star", "star"},
    {"TwoLines", "star\r\nmoon\r\n", "star"},
    {"CrOnly", "star\rmoon", "star"},
    {"LfOnly", "star\nmoon", "star"},
    {"Nul", "a\0b\r\n"s, "a\0b"s},
    {"LongestLine", std::string(4096, 'n') + "\r\n", std::string(4096, 'n')},
    {"LongestLineWithoutLineEnd", std::string(4096, 'n'), std::string(4096, 'n')},
    {"TooLong", std::string(4097, 'n') + "\r\n", std::nullopt},
    {"TooLongWithoutLineEnd", std::string(4097, 'n'), std::nullopt},
    {"FarTooLong", std::string(100000, 'n'), std::nullopt},
};

TEST_F(BothFolders, GiveTheFirstLineAsTheDiskDoes)
{
    for (const FirstLineCase& c : firstLineCases) {
        SCOPED_TRACE(c.name);
        memory.remove("record.dat");
        QFile::remove(dir.filePath(QStringLiteral("record.dat")));
        if (c.bytes)
            writeBoth("record.dat", *c.bytes);
        EXPECT_EQ(disk.readFirstLine("record.dat"), c.line);
        EXPECT_EQ(memory.readFirstLine("record.dat"), c.line);
    }
}

// ---- Listing ------------------------------------------------------------------

TEST_F(BothFolders, ListImagesInTheDisksOrder)
{
    const std::string fullwidthA = "\xef\xbc\xa1.txt"; // U+FF21
    const std::string grinning = "\xf0\x9f\x98\x80.txt"; // U+1F600, two UTF-16 units
    // No UTF-8 text: a byte that never is, a surrogate, an overlong "/".
    const std::vector<std::string> noText = {"\xff.txt", "\xed\xa0\x80.txt", "\xc0\xaf.txt"};
    for (const std::string& name :
         {"b.txt"s, "a.txt"s, "B.txt"s, "_x.txt"s, ".hidden.txt"s, "10.txt"s, "9.txt"s, "a b.txt"s, "\xc3\xa9.txt"s,
          "z.txt"s, fullwidthA, grinning, "a.TXT"s, ".txt"s, "a.txt.bak"s, "notes.dat"s, "txt"s})
        writeBoth(name, " 1 \r\n");
    for (const std::string& name : noText)
        writeBoth(name, " 1 \r\n");

    const std::vector<std::string> listed = disk.imageFiles();
    for (const std::string& name : noText) // no path in text names them for the clean-up
        ::unlink((localPath(dir.path()) + "/" + name).c_str());
    EXPECT_EQ(memory.imageFiles(), listed);
    // Ordered as text, not as bytes: the byte order of UTF-8 would put the
    // fullwidth letter first.
    const auto at = [&](const std::string& name) { return std::find(listed.begin(), listed.end(), name); };
    ASSERT_NE(at(grinning), listed.end());
    EXPECT_LT(at(grinning), at(fullwidthA));
    // The text images and the names that may be pictures ("a.txt.bak" and
    // "txt"), which the document's list judges by their content.
    EXPECT_EQ(listed.size(), 14u);
}

// ---- Names and kinds ----------------------------------------------------------

TEST_F(BothFolders, RefuseTheNamesTheDiskRefuses)
{
    for (const std::string& name : {""s, "."s, ".."s, "a/b"s, "../x.txt"s, "a\0b.txt"s}) {
        SCOPED_TRACE(name);
        const WriteResult onDisk = disk.write(name, " 1 \r\n");
        const WriteResult inMemory = memory.write(name, " 1 \r\n");
        EXPECT_FALSE(onDisk);
        EXPECT_FALSE(inMemory);
        EXPECT_EQ(failureString(inMemory.failure), failureString(onDisk.failure));
        EXPECT_FALSE(memory.exists(name));
    }
    EXPECT_TRUE(memory.imageFiles().empty());
}

TEST_F(BothFolders, SayWhatExistsAndWhatIsAPlainFile)
{
    writeBoth("star.txt", " 1 \r\n");
    for (const AbstractImageFolder* folder : {static_cast<const AbstractImageFolder*>(&disk),
                                              static_cast<const AbstractImageFolder*>(&memory)}) {
        EXPECT_TRUE(folder->exists("star.txt"));
        EXPECT_TRUE(folder->isPlainFile("star.txt"));
        EXPECT_FALSE(folder->exists("moon.txt"));
        EXPECT_FALSE(folder->isPlainFile("moon.txt"));
        EXPECT_FALSE(folder->exists(""));
    }
}

// On disk, anything by the name exists; only a regular file itself is plain.
TEST_F(BothFolders, OnDiskOnlyARegularFileItselfIsPlain)
{
    ASSERT_TRUE(disk.write("star.txt", " 1 \r\n"));
    const std::string folder = localPath(dir.path());
    ASSERT_EQ(::symlink("star.txt", (folder + "/link.txt").c_str()), 0);
    ASSERT_EQ(::symlink("none.txt", (folder + "/dangling.txt").c_str()), 0);
    ASSERT_EQ(::mkdir((folder + "/sub.txt").c_str(), 0755), 0);
    ASSERT_EQ(::mkfifo((folder + "/fifo.txt").c_str(), 0644), 0);

    struct Kind {
        const char* name;
        bool exists;
        bool plain;
    };
    for (const Kind& k : {Kind{"star.txt", true, true}, Kind{"link.txt", true, false},
                          Kind{"dangling.txt", false, false}, Kind{"sub.txt", true, false},
                          Kind{"fifo.txt", true, false}}) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(disk.exists(k.name), k.exists);
        EXPECT_EQ(disk.isPlainFile(k.name), k.plain);
    }
}

// ---- Write failures -----------------------------------------------------------

TEST_F(BothFolders, AFailedWriteLeavesTheOldFileAndSaysWhyAsOnDisk)
{
    writeBoth("star.txt", " 1 \r\n");
    const ImageFolder::WriteFault fault = [](const std::string& name) -> std::optional<std::size_t> {
        return name == "star.txt" ? std::optional<std::size_t>(3) : std::nullopt;
    };
    ImageFolder::setWriteFault(fault);
    const WriteResult onDisk = disk.write("star.txt", " 2 \r\n");
    ImageFolder::setWriteFault(nullptr);

    memory.setWriteFault(fault);
    const MemoryImageFolder other = memory; // a second handle: the same files, the same fault
    const WriteResult inMemory = other.write("star.txt", " 2 \r\n");

    EXPECT_FALSE(onDisk);
    EXPECT_FALSE(inMemory);
    EXPECT_EQ(failureString(inMemory.failure), failureString(onDisk.failure));
    EXPECT_EQ(failureString(inMemory.failure),
              "Could not write the file \"" + disk.pathOf("star.txt") + "\": No space left on device");
    EXPECT_EQ(memory.bytes("star.txt"), " 1 \r\n");
    EXPECT_EQ(disk.readFirstLine("star.txt"), " 1 ");
    EXPECT_TRUE(other.write("moon.txt", " 3 \r\n")) << "only the files the fault names fail";
    EXPECT_EQ(memory.bytes("moon.txt"), " 3 \r\n");

    memory.setWriteFault(nullptr);
    EXPECT_TRUE(other.write("star.txt", " 2 \r\n"));
    EXPECT_EQ(memory.bytes("star.txt"), " 2 \r\n");
}

// ---- A session in memory --------------------------------------------------------

// Everything the session reads and writes goes through the folder it was
// given: nothing of this folder is on disk.
TEST(MemorySession, ReadsAndWritesOnlyTheFolderItWasGiven)
{
    ScriptedDialogs dialogs;
    FakeClock clock;
    FakePump pump{clock};
    MemoryImageFolder folder("images");
    ASSERT_TRUE(folder.write("star.txt", " 1 \r\n 2 \r\n"));
    ASSERT_TRUE(folder.write(lastNameFileName, "star\r\n"));
    Session session{std::make_unique<MemoryImageFolder>(folder), dialogs, clock, pump};
    CellMouse mouse(session);
    Tracer& tracer = SessionModel::of(session);

    session.startUp();
    EXPECT_EQ(tracer.document().fileName(), "star");
    EXPECT_EQ(tracer.grid().state(2), Blue);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(session.listedFiles(), std::vector<std::string>{"star.txt"});

    mouse.press(Qt::LeftButton, 0, 5);
    mouse.release();
    EXPECT_EQ(folder.bytes(autosaveFileName), " 1 \r\n 2 \r\n 5 \r\n");
    EXPECT_EQ(session.startNext().start, StartOutcome::Placed) << "the reload reads the autosave back";

    // Save As under a name the folder holds asks before overwriting it.
    dialogs.inputs = {"star", "moon"};
    dialogs.answers = {Dialogs::Answer::No};
    session.saveAs();
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{"File star exists, OverWrite?"});
    EXPECT_EQ(folder.bytes("moon.txt"), " 1 \r\n 2 \r\n 5 \r\n");
    EXPECT_EQ(folder.bytes("star.txt"), " 1 \r\n 2 \r\n");
    EXPECT_EQ(folder.bytes(lastNameFileName), "moon\r\n");

    // The autosave leaves the record alone while it holds the name, and a
    // write that fails is told, naming the file as the folder shows it.
    std::string failing = lastNameFileName;
    folder.setWriteFault([&failing](const std::string& name) -> std::optional<std::size_t> {
        return name == failing ? std::optional<std::size_t>(0) : std::nullopt;
    });
    mouse.press(Qt::LeftButton, 0, 6);
    mouse.release();
    EXPECT_EQ(folder.bytes(autosaveFileName), " 1 \r\n 2 \r\n 5 \r\n 6 \r\n");
    EXPECT_EQ(dialogs.messages.size(), 1u);
    failing = autosaveFileName;
    mouse.press(Qt::LeftButton, 0, 7);
    mouse.release();
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1], "Could not write the file \"images/unsaved.dat\": No space left on device");
}

} // namespace
