// Image files, the autosave file, the record of the last name and the save
// state: the exact bytes written, what the reader makes of any bytes, and
// what a failed write leaves behind.
#include "follower/tracer.h"
#include "grid/imagefolder.h"
#include "grid/imageformat.h"
#include "tracer_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

using namespace disctrace;
using namespace disctrace::testing;

namespace {

// The marker for a file that can't be opened keeps it apart from an empty one, which gives "".
// Opened without text mode, so CR LF arrives unchanged.
std::string readBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll().toStdString();
}

// Replaces any old content, and the file is closed when f goes out of scope. A failed assert ends
// this helper but not the test that called it.
void writeBytes(const QString& path, const std::string& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
}

// Open descriptors of this process, where the system lists them; -1 elsewhere.
int openFiles()
{
    // The listing may itself hold a descriptor open, which adds the same to each count, so tests
    // compare two counts and never look at one alone. Where there is no such folder both are -1
    // and the comparison holds trivially.
    const QDir fds(QStringLiteral("/proc/self/fd"));
    return fds.exists() ? int(fds.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size()) : -1;
}

// Runs a tracer on a temporary folder and lets tests write and read that folder's files byte for
// byte behind its back.
struct Files : TracerFixture {

    QString path(const std::string& name) const { return dir.filePath(QString::fromStdString(name)); }
    std::string bytesOf(const std::string& name) const { return readBytes(path(name)); }
    void put(const std::string& name, const std::string& bytes) { writeBytes(path(name), bytes); }

    std::vector<int> blueCells() const
    {
        std::vector<int> cells;
        for (int i = 0; i < CellGrid::cellCount; ++i) {
            // Also checks that all other cells are white, so calling this on a grid with green or
            // dark green cells fails the test.
            if (tracer.grid().colour(i) == Blue)
                cells.push_back(i);
            else
                EXPECT_EQ(tracer.grid().colour(i), White) << "cell " << i;
        }
        return cells;
    }
    bool bodyRingVisible() const
    {
        bool any = false;
        for (int i = 0; i < bodyRingSize; ++i)
            any = any || tracer.disc().bodyShape(i).visible;
        return any;
    }
    // A placed start from a saved image whose bottom-left cell is blue.
    void placeDiscFrom(const std::string& name)
    {
        // Cells 380 and 381 are (19, 0) and (19, 1), on the border, where the start search can
        // find them.
        put(name + ".txt", " 380 \r\n 381 \r\n");
        tracer.document().setFileName(name);
        // Reload reads the autosave file while the document is unsaved, so it has to be marked
        // saved for the named file to be read.
        tracer.document().markSaved();
        // Without a start due, reload would leave the disc where it is and answer Kept. The
        // successful placing uses it up, so callers that want another search have to ask again.
        tracer.requireStart();
        ASSERT_EQ(tracer.reload(), StartOutcome::Placed);
        ASSERT_TRUE(bodyRingVisible());
    }
};

// ---- Writing ---------------------------------------------------------------

TEST_F(Files, SaveWritesOneLinePerEdgeCellAndReloadShowsThemBlue)
{
    tracer.grid().setColour(0, Blue);
    // Dark green counts as an edge cell too: it is written like a blue one and, as the file holds
    // no colours, comes back blue.
    tracer.grid().setColour(21, DarkGreen);
    tracer.grid().setColour(399, Blue);
    tracer.grid().setColour(22, Green); // never written
    tracer.grid().setColour(200, Green);
    tracer.document().setFileName("star");
    tracer.document().markUnsaved();

    ASSERT_TRUE(tracer.save());

    // Spelled out byte by byte with its length: lines of 5, 6 and 7 bytes, 18 together, each a
    // blank, the number, a blank and CR LF.
    const std::string expected("\x20\x30\x20\x0D\x0A\x20\x32\x31\x20\x0D\x0A\x20\x33\x39\x39\x20\x0D\x0A", 18);
    EXPECT_EQ(bytesOf("star.txt"), expected);
    EXPECT_EQ(encodeImage(tracer.grid()), expected);

    ASSERT_EQ(tracer.reload(), StartOutcome::Placed); // (19, 19) is a blue border cell
    EXPECT_EQ(blueCells(), (std::vector<int>{0, 21, 399}));
}

TEST_F(Files, EmptyImageIsAnEmptyFileAndItsReloadHidesTheDisc)
{
    // Starts with a shown disc and no start due, so that hiding it is a visible change.
    placeDiscFrom("line");
    tracer.grid().clear();
    tracer.document().markUnsaved();
    // The document is unsaved, so the reloads below read this autosave file and not line.txt.
    ASSERT_TRUE(tracer.saveTo(autosaveFileName));
    EXPECT_EQ(bytesOf(autosaveFileName), "");

    // No start due: no message, the disc hidden, not moved.
    const Cell at{tracer.disc().centre().row, tracer.disc().centre().col};
    EXPECT_EQ(tracer.reload(), StartOutcome::Kept);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_FALSE(bodyRingVisible());
    EXPECT_EQ((Cell{tracer.disc().centre().row, tracer.disc().centre().col}), at);

    // A start due: the message first, while the ring is hidden, then hidden again.
    tracer.disc().show();
    tracer.requireStart();
    std::vector<bool> visibleDuringMessage;
    // Runs while the message is up and notes whether the ring can be seen, since the order of
    // hiding and telling can't be read from the state afterwards.
    dialogs.onMessage = [&] { visibleDuringMessage.push_back(bodyRingVisible()); };
    EXPECT_EQ(tracer.reload(), StartOutcome::None);
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{noStartMessage});
    // One entry, so there was one message, and the ring shown just before was already hidden when
    // it came.
    EXPECT_EQ(visibleDuringMessage, std::vector<bool>{false});
    EXPECT_FALSE(bodyRingVisible());
    EXPECT_TRUE(blueCells().empty());
}

TEST_F(Files, AutosaveKeepsTheSaveStateAndTheName)
{
    tracer.document().setFileName("star");
    tracer.grid().setColour(5, Blue);
    // Tried from both states, because an autosave that marked the document either way would pass
    // unnoticed in one of them.
    for (SaveState state : {SaveState::Saved, SaveState::Unsaved}) {
        state == SaveState::Saved ? tracer.document().markSaved() : tracer.document().markUnsaved();
        ASSERT_TRUE(tracer.saveTo(autosaveFileName));
        EXPECT_EQ(tracer.document().saveState(), state);
        EXPECT_EQ(bytesOf(autosaveFileName), " 5 \r\n");
        // The document has a name throughout, yet saveTo writes just the file it is given.
        EXPECT_EQ(bytesOf("star.txt"), "<missing>");
    }
}

TEST_F(Files, SaveUnderTheCurrentNameWritesItAndMarksSaved)
{
    tracer.document().setFileName("star");
    tracer.grid().setColour(5, Blue);
    tracer.document().markUnsaved();
    // save takes the file from the document's name plus .txt and, unlike saveTo, changes the state
    // on success.
    ASSERT_TRUE(tracer.save());
    EXPECT_EQ(tracer.document().saveState(), SaveState::Saved);
    EXPECT_EQ(bytesOf("star.txt"), " 5 \r\n");
}

TEST_F(Files, EverySaveRecordsTheCurrentName)
{
    tracer.document().setFileName("star");
    ASSERT_TRUE(tracer.saveTo(autosaveFileName));
    // An autosave records the document's name, not the name of the file it wrote.
    EXPECT_EQ(bytesOf(lastNameFileName), "star\r\n");

    tracer.document().setFileName("moon");
    ASSERT_TRUE(tracer.save());
    EXPECT_EQ(bytesOf(lastNameFileName), "moon\r\n");

    // Clear drops the name; its autosave records the empty one.
    tracer.document().setFileName("");
    ASSERT_TRUE(tracer.saveTo(autosaveFileName));
    // The empty name is a line with nothing before its end, which replaces the old name; a skipped
    // write would leave moon to be reopened.
    EXPECT_EQ(bytesOf(lastNameFileName), "\r\n");
    EXPECT_EQ(tracer.document().lastName(), "");
}

// ---- The reader -------------------------------------------------------------

struct ReadCase {
    // Becomes part of the test's name, so it may hold just letters, digits and underscores.
    const char* name;
    std::string bytes;
    std::vector<int> cells; // each once, ascending
    bool stopped;           // a value outside 0..399 ended the reading
    // Counts the line that ended the reading but none after it: 1, 2, -1, 3 gives 3.
    int lines;
};

// The explicit length keeps NUL bytes, at which a string made from the pointer alone would end.
// Some literals below are split in two so that an escape doesn't swallow the digit or letter after
// it.
std::string bin(const char* s, std::size_t n) { return std::string(s, n); }

// Defined above the table because the table's strings are built from it when the program starts,
// in the order of definition.
const std::string megabytesOfZeros(3 << 20, '0');
const std::string fourHundredNines(400, '9');

// A line gives its leading number, or 0 without one, rounded to a whole cell with halves going to
// the even side: 2.5 gives 2, 3.5 gives 4, but a further non-zero digit, however far along, makes
// 2.5 into 3. The range is checked after rounding, so 398.5 gives 398 and -0.5 gives 0, while
// 399.5 becomes 400 and -0.6 becomes -1, and both stop. CR, LF and CR LF each end a line, so CR CR
// LF holds an empty line, which is a 0.
const ReadCase readCases[] = {
    {"WrittenForm", " 0 \r\n 21 \r\n 399 \r\n", {0, 21, 399}, false, 3},
    {"LettersCountAsZero", "5\r\nabc\r\n7\r\n", {0, 5, 7}, false, 3},
    {"EmptyLineIsZero", "\r\n", {0}, false, 1},
    {"EmptyLinesBetween", "3\r\n\r\n\r\n4\r\n", {0, 3, 4}, false, 4},
    {"HalvesToEven", "2.5\r\n3.5\r\n0.5\r\n1.5\r\n", {0, 2, 4}, false, 4},
    {"RoundsOnAllDigits", "2.51\r\n2.50000\r\n2.5000000000000000000001\r\n2.49\r\n", {2, 3}, false, 4},
    {"LettersEndTheNumber", "12abc\r\n7 8\r\n", {7, 12}, false, 2},
    {"LeadingBlanksAndTabs", "   9\r\n\t\t10\r\n \t 11\r\n", {9, 10, 11}, false, 3},
    {"Signs", "+9\r\n-0\r\n+0.5\r\n", {0, 9}, false, 3},
    {"SmallNegativeRoundsToZero", "-0.4\r\n-0.5\r\n", {0}, false, 2},
    {"NegativeStops", "1\r\n2\r\n-1\r\n3\r\n", {1, 2}, true, 3},
    {"RoundingUpPastTheLastCellStops", "398.5\r\n399.5\r\n5\r\n", {398}, true, 2},
    {"FourHundredStops", "1\r\n2\r\n400\r\n3\r\n", {1, 2}, true, 3},
    {"SmallNegativeRoundingAwayStops", "-0.6\r\n", {}, true, 1},
    {"NoFraction", "7.\r\n.6\r\n", {1, 7}, false, 2},
    {"ExponentAndRadixEndTheNumber", "1e3\r\n0x1A\r\n&H10\r\n", {0, 1}, false, 3},
    {"SignWithoutDigits", "-\r\n+-5\r\n", {0}, false, 2},
    {"CrWithoutLf", "5\r7\r8", {5, 7, 8}, false, 3},
    {"LfOnly", "5\n7\n", {5, 7}, false, 2},
    {"NoFinalLineEnd", "5\r\n7", {5, 7}, false, 2},
    {"CrCrLf", "5\r\r\n6", {0, 5, 6}, false, 3},
    {"EmptyFile", "", {}, false, 0},
    {"NulBytes", bin("\0\r\n1\0" "2\r\n\0\0\0", 11), {0, 1}, false, 3},
    {"BinaryNoise", bin("\xff\xfe\x80\r\n\x01\x02" "3\n\x7f", 10), {0}, false, 3},
    {"MegabytesOfZerosThenADigit", megabytesOfZeros + "7\r\n6\r\n", {6, 7}, false, 2},
    {"MegabytesOfDigitsStop", "3\r\n1" + megabytesOfZeros + "\r\n4\r\n", {3}, true, 2},
    {"MegabytesOfFractionDigits", "8.4" + megabytesOfZeros + "9\r\n8.5" + megabytesOfZeros + "1\r\n", {8, 9}, false, 2},
    {"MegabytesOfLettersAfterANumber", "12" + std::string(3 << 20, 'x') + "\r\n13", {12, 13}, false, 2},
    // Files are read in blocks of 64 KiB: this CR ends one block, its LF begins the next.
    {"LineEndSplitAcrossReads", std::string(65535, '0') + "\r\n5", {0, 5}, false, 2},
    {"FourHundredDigitsStop", "6\r\n" + fourHundredNines + "\r\n", {6}, true, 2},
    {"FourHundredDigitsNegativeStop", "-" + fourHundredNines + "\r\n", {}, true, 1},
    {"FourHundredFractionDigits", "0." + fourHundredNines + "\r\n", {1}, false, 1},
};

// One test per row of the table, so a failing case is reported by name and the others still run.
struct ReadTest : ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadTest, ReadsTheLeadingNumberOfEachLine)
{
    const ReadCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("odd.txt"));
    writeBytes(file, c.bytes);
    // Counted just before the read, so a file left open shows below, also where a value out of
    // range ended the reading early.
    const int before = openFiles();

    const ImageRead read = ImageFolder::readImage(file.toStdString());

    // True for the empty file as well: having no cells is not a failure to open.
    EXPECT_TRUE(read.opened);
    EXPECT_EQ(read.cells, c.cells);
    EXPECT_EQ(read.stoppedOutOfRange, c.stopped);
    EXPECT_EQ(read.lines, c.lines);
    EXPECT_EQ(openFiles(), before);
}

INSTANTIATE_TEST_SUITE_P(Reader, ReadTest, ::testing::ValuesIn(readCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Reader, AnyBytesGiveCellsInRangeOrAStop)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("noise.txt"));
    // A fixed seed makes a failure repeatable. The raw numbers are reduced with % because the
    // standard fixes this generator's output but not that of its distributions.
    std::mt19937 random(20240611);
    for (int round = 0; round < 50; ++round) {
        std::string bytes(4096, '\0');
        for (char& ch : bytes) {
            const unsigned r = random() % 16;
            // A quarter of the bytes are line ends, blanks, points, signs or a 5, a quarter are
            // digits and half are anything. Evenly random bytes would seldom form a number worth
            // reading.
            ch = r < 4 ? "\r\n .-+5"[random() % 7] : r < 8 ? char('0' + random() % 10) : char(random());
        }
        writeBytes(file, bytes);
        const ImageRead read = ImageFolder::readImage(file.toStdString());
        ASSERT_TRUE(read.opened);
        for (std::size_t k = 0; k < read.cells.size(); ++k) {
            ASSERT_TRUE(read.cells[k] >= 0 && read.cells[k] < CellGrid::cellCount) << read.cells[k];
            // Strictly ascending, which also rules out a cell listed twice however often the file
            // names it.
            ASSERT_TRUE(k == 0 || read.cells[k - 1] < read.cells[k]) << "ascending, each once";
        }
        // A line gives at most one cell, and the line that stops the reading gives none.
        ASSERT_LE(int(read.cells.size()), read.lines - (read.stoppedOutOfRange ? 1 : 0));
    }
}

TEST_F(Files, LettersAndEmptyLinesPaintCellZero)
{
    // Both abc and the empty last line read as 0, so cell 0 is named twice and painted once.
    put("odd.txt", "5\r\nabc\r\n7\r\n\r\n");
    tracer.document().setFileName("odd");
    tracer.setStart(19, tracer.startCentre()); // no start due
    EXPECT_EQ(tracer.reload(), StartOutcome::Kept);
    EXPECT_EQ(blueCells(), (std::vector<int>{0, 5, 7}));
}

// A line outside 0..399 ends the reading: the cells before it stay blue, and
// the start search and the hiding of the disc are skipped.
struct StopLine : Files, ::testing::WithParamInterface<const char*> {};

TEST_P(StopLine, LeavesTheFirstCellsAndTheDiscAsTheyWere)
{
    placeDiscFrom("base");
    // A copy taken while the disc is placed and shown, for comparing place and heading after the
    // stopped reload.
    const Disc before = tracer.disc();
    // Cell 3 is a blue border cell: a start search would have moved the disc.
    put("stop.txt", std::string(" 3 \r\n 44 \r\n") + GetParam() + "\r\n 5 \r\n");
    tracer.document().setFileName("stop");
    // Makes a search due, so that its absence below is the work of the stopped reading and not of
    // a start nobody asked for.
    tracer.requireStart();
    const int files = openFiles();

    EXPECT_EQ(tracer.reload(), StartOutcome::Skipped);

    EXPECT_EQ(blueCells(), (std::vector<int>{3, 44}));
    EXPECT_EQ(tracer.disc().centre().row, before.centre().row);
    EXPECT_EQ(tracer.disc().centre().col, before.centre().col);
    EXPECT_EQ(tracer.disc().heading().forward, before.heading().forward);
    EXPECT_TRUE(bodyRingVisible());
    // The start stays due, so a later reload of a readable image can still place the disc.
    EXPECT_TRUE(tracer.startDue());
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(tracer.document().saveState(), SaveState::Saved);
    EXPECT_EQ(openFiles(), files);

    // Nothing holds the file: it can be written over at once.
    ASSERT_TRUE(tracer.save());
    // What is saved is the grid, so the line that stopped the reading and the 5 after it are gone
    // from the file.
    EXPECT_EQ(bytesOf("stop.txt"), " 3 \r\n 44 \r\n");
}

INSTANTIATE_TEST_SUITE_P(Files, StopLine, ::testing::Values("400", "-1", " 399.5", "123456789012345678901234567890"),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(Files, MissingNamedFileLeavesAWhiteGridSavedAndTheDiscWhereItWas)
{
    placeDiscFrom("base");
    const Cell at{tracer.disc().centre().row, tracer.disc().centre().col};
    tracer.document().setFileName("nothere");
    tracer.document().markUnsaved();
    // Holds whether the autosave file was there or not: a failed removal is accepted when there
    // was nothing to remove.
    ASSERT_TRUE(QFile::remove(path(autosaveFileName)) || !QFile::exists(path(autosaveFileName)));

    // Unsaved: the autosave file is looked for, and the state stays unsaved.
    tracer.requireStart();
    // Being unsaved, the document asks for the autosave file just removed, and the missing opening
    // doesn't change the state.
    EXPECT_EQ(tracer.reload(), StartOutcome::NotOpened);
    EXPECT_EQ(tracer.document().saveState(), SaveState::Unsaved);
    EXPECT_TRUE(blueCells().empty());

    // Not unsaved: the named file, and the state becomes saved before it fails.
    tracer.document().markSaved();
    // Gives the reload something to clear; the grid is already white from the reload before.
    tracer.grid().setColour(7, Blue);
    EXPECT_EQ(tracer.reload(), StartOutcome::NotOpened);
    EXPECT_EQ(tracer.document().saveState(), SaveState::Saved);
    EXPECT_TRUE(blueCells().empty());
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ((Cell{tracer.disc().centre().row, tracer.disc().centre().col}), at);
    EXPECT_TRUE(bodyRingVisible());
    // Neither failed opening used up the start that was asked for before the first.
    EXPECT_TRUE(tracer.startDue());
}

// A read that fails keeps the cells read so far and leaves the disc
// alone, as for a file that could not be opened.
TEST_F(Files, ReadErrorEndsTheReloadLeavingTheDiscAlone)
{
    // Reading this file fails at once with an input/output error.
    const std::string failing = "/proc/self/mem";
    // Both skips check what the test needs from the system: that the file exists and that this
    // process may open it.
    if (!QFile::exists(QString::fromStdString(failing)))
        GTEST_SKIP() << "no file here whose reading fails";
    const ImageRead read = ImageFolder::readImage(failing);
    if (!read.opened)
        GTEST_SKIP() << "the failing file can't be opened here";
    // Opened and failed are separate answers: the opening succeeded and the first read did not.
    EXPECT_TRUE(read.failed);
    EXPECT_TRUE(read.cells.empty());

    placeDiscFrom("base");
    const Cell at{tracer.disc().centre().row, tracer.disc().centre().col};
    tracer.requireStart();
    // reloadFrom takes the path as given, whatever the document's name and state. The outcome is
    // the same Skipped as for a value out of range.
    EXPECT_EQ(tracer.reloadFrom(failing), StartOutcome::Skipped);
    EXPECT_TRUE(dialogs.messages.empty()) << "no start search";
    EXPECT_TRUE(bodyRingVisible()) << "not hidden as for an empty file";
    EXPECT_EQ((Cell{tracer.disc().centre().row, tracer.disc().centre().col}), at);
}

// ---- The record of the last name -------------------------------------------

struct LastNameCase {
    const char* name;
    std::optional<std::string> record; // nullopt: no record at all
    std::string expected;
};

// Just the first line counts, ended by CR, LF or the end of the file. It is refused, giving an
// empty name, when it holds a slash or a control character, is one or two dots, or is longer than
// 4096 bytes. Controls are judged by character and not by byte: C2 85 is one and is refused, while
// the bytes above 7F in the umlaut case pass. Blanks, three dots and a backslash are kept.
const LastNameCase lastNameCases[] = {
    {"NoRecord", std::nullopt, ""},
    {"EmptyFile", "", ""},
    {"EmptyName", "\r\n", ""},
    {"OneLine", "star\r\n", "star"},
    {"TwoLines", "first\r\nsecond\r\n", "first"},
    {"NoLineEnd", "star", "star"},
    {"CrOnly", "star\rmoon", "star"},
    {"LfOnly", "star\nmoon", "star"},
    {"BlanksKept", " my star \r\n", " my star "},
    {"ParentFolder", "../x\r\n", ""},
    {"SubFolder", "a/b\r\n", ""},
    {"AbsolutePath", "/etc/passwd\r\n", ""},
    {"TrailingSlash", "star/\r\n", ""},
    {"Dot", ".\r\n", ""},
    {"DotDot", "..\r\n", ""},
    {"Nul", std::string("a\0b\r\n", 5), ""},
    {"NulAtTheEnd", std::string("star\0\r\n", 7), ""},
    {"Tab", "st\tar\r\n", ""},
    {"Escape", "\x1b[31mred\r\n", ""},
    {"Delete", "st\x7f" "ar\r\n", ""},
    {"C1Control", "st\xc2\x85" "ar\r\n", ""},
    // Any other name the file list can give is reopened.
    {"Wildcard", "st*r\r\n", "st*r"},
    {"Quote", "\"star\"\r\n", "\"star\""},
    {"Backslash", "..\\x\r\n", "..\\x"},
    {"Colon", "C:evil\r\n", "C:evil"},
    {"Markup", "<u>z\r\n", "<u>z"},
    {"Question", "why?\r\n", "why?"},
    {"Pipe", "a|b\r\n", "a|b"},
    {"DotsInside", "v1.2\r\n", "v1.2"},
    {"ThreeDots", "...\r\n", "..."},
    {"NotC1", "Gr\xc3\xbc\xc3\x9f" "e\r\n", "Gr\xc3\xbc\xc3\x9f" "e"},
    {"SecondLineNotLookedAt", "star\r\n../x\r\n", "star"},
    {"LongestName", std::string(4096, 'n') + "\r\n", std::string(4096, 'n')},
    {"TooLongToBeOurs", std::string(4097, 'n') + "\r\n", ""},
};

struct LastNameTest : ::testing::TestWithParam<LastNameCase> {};

TEST_P(LastNameTest, GivesTheFirstLineWhenItIsAUsableName)
{
    const LastNameCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Without a record no file is made at all, which is a different case from the record with no
    // bytes in it.
    if (c.record)
        writeBytes(dir.filePath(QString::fromStdString(lastNameFileName)), *c.record);
    const Document doc(dir.path().toStdString());
    const int before = openFiles();
    EXPECT_EQ(doc.lastName(), c.expected);
    EXPECT_EQ(openFiles(), before);
}

INSTANTIATE_TEST_SUITE_P(LastName, LastNameTest, ::testing::ValuesIn(lastNameCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A record naming a file outside the folder is not followed at start-up.
TEST(LastName, RefusedRecordReadsNothingOutsideTheFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("images")));
    const QString images = root.filePath(QStringLiteral("images"));
    // A good image, so following the record would show: cell 390 would turn blue.
    writeBytes(root.filePath(QStringLiteral("outside.txt")), " 390 \r\n");
    // From inside images this name leads to outside.txt one level up.
    writeBytes(images + "/" + QString::fromStdString(lastNameFileName), "../outside\r\n");

    ScriptedDialogs dialogs;
    FakeClock clock;
    FakePump pump{clock};
    Tracer tracer{images.toStdString(), dialogs, clock, pump};
    tracer.startUp();

    // The refused name is dropped as a whole and not cut down to its last part, and start-up ends
    // as if there were no record.
    EXPECT_EQ(tracer.document().fileName(), "");
    EXPECT_EQ(tracer.grid().colour(390), White);
    EXPECT_EQ(tracer.document().saveState(), SaveState::Saved);
}

// ---- Failed writes ----------------------------------------------------------

TEST_F(Files, FailedWriteLeavesTheOldFileWholeAndNamesTheFile)
{
    tracer.document().setFileName("star");
    tracer.grid().setColour(5, Blue);
    ASSERT_TRUE(tracer.save());
    const std::string oldImage = bytesOf("star.txt");
    const std::string oldRecord = bytesOf(lastNameFileName);

    // The new image has 11 lines, one of 5 bytes and ten of 7, so 75 bytes. The cuts fall before
    // the first byte, inside the first line and inside the second, the last of them beyond the old
    // file's length of 5.
    for (std::size_t cutAt : {std::size_t(0), std::size_t(3), std::size_t(7)}) {
        SCOPED_TRACE(cutAt);
        // Takes cutAt by value, as the hook is kept and called later, during the save.
        ImageFolder::setWriteFault([cutAt](const std::string& name) -> std::optional<std::size_t> {
            if (name == "star.txt")
                return cutAt;
            return std::nullopt;
        });
        for (int i = 100; i < 110; ++i)
            tracer.grid().setColour(i, Blue);
        tracer.document().setFileName("star");
        // Set in each round, so that a failed save that marked the document saved would be seen.
        tracer.document().markUnsaved();

        const WriteResult r = tracer.save();

        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find("star.txt"), std::string::npos) << r.error;
        EXPECT_EQ(bytesOf("star.txt"), oldImage);
        EXPECT_EQ(tracer.document().saveState(), SaveState::Unsaved) << "not saved while the file isn't";
        EXPECT_EQ(tracer.grid().colour(105), Blue) << "the grid stays as it was";
        EXPECT_EQ(bytesOf(lastNameFileName), oldRecord);
    }
    // No half-written file is left beside the image.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{QString::fromStdString(lastNameFileName), QStringLiteral("star.txt")}));
}

TEST_F(Files, FailedRecordWriteLeavesTheOldRecordAndNamesIt)
{
    tracer.document().setFileName("star");
    ASSERT_TRUE(tracer.saveTo(autosaveFileName));
    ImageFolder::setWriteFault([](const std::string& name) -> std::optional<std::size_t> {
        // Lets the image through and cuts the record after 2 bytes, which separates the two writes
        // that one save makes.
        return name == lastNameFileName ? std::optional<std::size_t>(2) : std::nullopt;
    });
    tracer.document().setFileName("moon");
    tracer.grid().setColour(9, Blue);

    const WriteResult r = tracer.saveTo(autosaveFileName);

    // The result covers both writes, so it is a failure although the image is on disk.
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find(lastNameFileName), std::string::npos) << r.error;
    EXPECT_EQ(bytesOf(lastNameFileName), "star\r\n");
    EXPECT_EQ(bytesOf(autosaveFileName), " 9 \r\n") << "the image itself was written";
}

TEST(FolderWrite, FolderThatDoesNotExistFailsNamingTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Making the object neither checks the folder nor creates it; the write is what fails, and it
    // doesn't create the folder either.
    const ImageFolder folder(dir.filePath(QStringLiteral("gone")).toStdString());
    const WriteResult r = folder.write("star.txt", " 1 \r\n");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("star.txt"), std::string::npos) << r.error;
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("gone"))));
}

TEST(FolderWrite, NameTakenByAFolderFailsAndLeavesIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A folder sits where the file should go, so the write can't put its file in place and must
    // not remove what is there.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("star.txt")));
    const ImageFolder folder(dir.path().toStdString());
    const WriteResult r = folder.write("star.txt", " 1 \r\n");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("star.txt"), std::string::npos) << r.error;
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("star.txt"))).isDir());
}

TEST(FolderWrite, ReadOnlyFolderFailsAndLeavesTheOldFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const ImageFolder folder(dir.path().toStdString());
    // Written while the folder is still open to writing, to have an old file that the refused
    // write could damage.
    ASSERT_TRUE(folder.write("star.txt", " 1 \r\n"));
    // Reading and entering stay allowed, so the old file can still be read while no new one can be
    // made beside it.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Root writes anyway; the injected faults above cover that case.
    const bool writable = QFile(dir.filePath(QStringLiteral("probe"))).open(QIODevice::WriteOnly);
    // The probe was created in spite of the permissions, so the refusal can't be tested here. The
    // probe and the permissions are put right before the skip, which leaves the test at once.
    if (writable) {
        QFile::remove(dir.filePath(QStringLiteral("probe")));
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        GTEST_SKIP() << "permissions don't stop this user";
    }
    const WriteResult r = folder.write("star.txt", " 2 \r\n");
    // Given back before the checks, so that the temporary folder can be removed however they turn
    // out.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("star.txt"), std::string::npos) << r.error;
    EXPECT_EQ(readBytes(dir.filePath(QStringLiteral("star.txt"))), " 1 \r\n");
}

} // namespace
