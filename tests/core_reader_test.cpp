// The reader of image files: what it makes of any bytes, line by line.
#include "files_fixture.h"
#include "grid/imagefolder.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace disctrace;
using namespace disctrace::testing;

namespace {

// ---- The reader -------------------------------------------------------------

struct ReadCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // characters GoogleTest accepts there.
    const char* name;
    std::string bytes;
    std::vector<int> cells; // each once, ascending
    bool stopped;           // a value outside 0..399 ended the reading
    // Counts the line that stopped the reading but none after it: "1, 2, -1, 3" gives 3. A final
    // line end starts no further line.
    int lines;
};

// Takes the length because a conversion from a plain literal would end at the first NUL byte.
std::string bin(const char* s, std::size_t n) { return std::string(s, n); }

// 3 MiB, or 48 read blocks of 64 KiB, so a single number runs across many reads.
const std::string megabytesOfZeros(3 << 20, '0');
// As a whole number this is beyond the range of a double; as a fraction after "0." it rounds up to
// 1.
const std::string fourHundredNines(400, '9');

// Some rows are built from the two strings above, which must stay defined before the table because
// initialisation runs from top to bottom. Lines that give the same cell merge: 2.5, 3.5, 0.5 and
// 1.5 round to 2, 4, 0 and 2, so four lines leave three cells. In NulBytes the literal is split
// after \0, as a following 2 would otherwise join the octal escape.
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

struct ReadTest : ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadTest, ReadsTheLeadingNumberOfEachLine)
{
    const ReadCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("odd.txt"));
    writeBytes(file, c.bytes);
    // Taken just before the read, so that the comparison at the end shows a file left open, also
    // when a line stopped the reading early.
    const int before = openFiles();

    const ImageRead read = ImageFolder::readImage(file.toStdString());

    EXPECT_TRUE(read.opened);
    EXPECT_EQ(read.cells.indices(), c.cells);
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
    // The fixed seed gives the same bytes in every run, so a failing round can be repeated.
    std::mt19937 random(20240611);
    for (int round = 0; round < 50; ++round) {
        std::string bytes(4096, '\0');
        for (char& ch : bytes) {
            const unsigned r = random() % 16;
            // About a quarter of the bytes are line ends, blanks, signs and the like, a quarter
            // digits and half arbitrary, so that many lines begin like numbers. The 7 leaves out
            // the literal's closing NUL.
            ch = r < 4 ? "\r\n .-+5"[random() % 7] : r < 8 ? char('0' + random() % 10) : char(random());
        }
        writeBytes(file, bytes);
        const ImageRead read = ImageFolder::readImage(file.toStdString());
        ASSERT_TRUE(read.opened);
        ASSERT_EQ(read.cells.size(), GridSize{}) << "the text grid's cells, each once";
        // A line gives at most one cell, and the line that stops the reading is counted but gives
        // none; repeated values make the cells fewer still.
        ASSERT_LE(int(read.cells.count()), read.lines - (read.stoppedOutOfRange ? 1 : 0));
    }
}

} // namespace
