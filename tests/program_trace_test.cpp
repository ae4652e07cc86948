// The headless "trace" command: its report of each run, its errors and usage.
#include "fake_codec.h"
#include "folder_listing.h"
#include "lock_holder.h"
#include "program/trace.h"
#include "follower/tracer.h"
#include "grid/imagefolder.h"
#include "special_files.h"
#include "worked_images.h"
#include "texts/messages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

using namespace disctrace;
using namespace disctrace::testing;

namespace {

// The text form of a 20-column image: each cell as its row-major index, between spaces and ended
// by CR LF. {19, 10} becomes 19 * 20 + 10 = 390, written " 390 \r\n". The width is fixed, so
// images of other sizes go through pictureBytes instead.
std::string imageBytes(const Cells& cells)
{
    std::vector<int> indices;
    for (auto [r, c] : cells)
        indices.push_back(r * 20 + c);
    // The cells may be listed in whatever order suits a shape; the file holds their indices
    // ascending.
    std::sort(indices.begin(), indices.end());
    std::string bytes;
    for (int i : indices)
        bytes += " " + std::to_string(i) + " \r\n";
    return bytes;
}

using Marks = std::vector<std::pair<std::pair<int, int>, char>>;

// The H rows of a grid of W columns: '.' everywhere but the marked cells.
std::string rows(GridSize size, const Marks& marks)
{
    const std::size_t w = std::size_t(size.width);
    // The grid is built as one row-major string without line ends, so a mark's place is row *
    // width + column; the newlines come in when it is cut into rows. A cell marked twice shows its
    // later mark, and cells must lie inside the size, as nothing checks them here.
    std::string grid(std::size_t(size.cellCount()), '.');
    for (auto [cell, ch] : marks)
        grid[std::size_t(cell.first) * w + std::size_t(cell.second)] = ch;
    std::string out;
    for (std::size_t r = 0; r < std::size_t(size.height); ++r)
        out += grid.substr(r * w, w) + "\n";
    return out;
}

// The default size is the 20 x 20 of the text images, so this gives 20 lines of 21 characters,
// newline included.
std::string rows(const Marks& marks) { return rows(GridSize{}, marks); }

// A picture of the size for the test codec, its path cells those given.
std::string pictureBytes(GridSize size, const Cells& cells)
{
    // The set takes the row-major index at the picture's own width, not the 20 of the text form:
    // {19, 18} at 37 columns is 19 * 37 + 18 = 721.
    EdgeCells edge(size);
    for (auto [r, c] : cells)
        edge.set(r * size.width + c);
    return FakePictureCodec::picture(edge);
}

// Each test gets its own folder and streams. The streams gather text over all calls in a test, so
// one that traces several times through trace() has to clear them itself or expect the reports
// joined; tracePictures() clears them first.
struct Trace : ::testing::Test {
    QTemporaryDir dir;
    std::ostringstream out;
    std::ostringstream err;

    FakePictureCodec codec;

    // Written in binary mode, so the CR LF pairs reach the disk as given. The file is closed as
    // the function returns, before the path is used, and a second call with the same name replaces
    // the first file's content.
    std::string image(const std::string& bytes, const char* name = "image.txt")
    {
        const QString p = dir.filePath(QString::fromLatin1(name));
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), qint64(bytes.size()));
        return p.toStdString();
    }
    // No picture writer, animation maker or codec is passed, so through this call --png and --gif
    // are refused and picture files can't be read.
    int trace(const std::vector<std::string>& args) { return traceCommand(args, out, err); }
    // With the test codec, and the report so far forgotten.
    int tracePictures(const std::vector<std::string>& args)
    {
        out.str("");
        err.str("");
        return traceCommand(args, out, err, {}, {}, &codec);
    }
};

TEST_F(Trace, SingleCellThreeRunsLimitThenStartThenAgain)
{
    // The cell lies on the bottom row, where a start can be placed. The first run touches it ('D')
    // and ends at the limit. The second keeps its start and ends after one step with the cell
    // untouched ('B'), its centre one column further on, 23,9 to 23,10. The third has to equal the
    // first, which shows that a new placement clears what the runs before left behind.
    const std::string path = image(imageBytes({{19, 10}}));
    ASSERT_EQ(trace({"--runs", "3", path}), 0);

    const std::string first = "run 1: start=placed end=limit steps=19 pauses=18 centre=23,9 heading=0,1 startRow=19\n"
                              + rows({{{19, 10}, 'D'}});
    const std::string second = "run 2: start=kept end=start steps=1 pauses=0 centre=23,10 heading=0,1 startRow=-1\n"
                               + rows({{{19, 10}, 'B'}});
    const std::string third = "run 3: start=placed end=limit steps=19 pauses=18 centre=23,9 heading=0,1 startRow=19\n"
                              + rows({{{19, 10}, 'D'}});
    EXPECT_EQ(out.str(), first + second + third);
    EXPECT_EQ(err.str(), "");
    // Nothing was written beside the image.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("image.txt")});
}

// An image and the first line its run must report. GoogleTest finds PrintTo by the type of its
// argument and so shows the name in its messages instead of the raw bytes of the struct.
struct WorkedImage {
    const char* name;
    Cells cells;
    std::string header;
    friend void PrintTo(const WorkedImage& w, std::ostream* os) { *os << w.name; }
};

// The folder and streams of Trace with an image as parameter. Both the text test and the picture
// test further down use it, so an image added to the list is traced in both forms.
struct TraceWorked : Trace, ::testing::WithParamInterface<WorkedImage> {};

TEST_P(TraceWorked, OneRunByDefault)
{
    const WorkedImage& w = GetParam();
    ASSERT_EQ(trace({image(imageBytes(w.cells))}), 0);
    const std::string text = out.str();
    EXPECT_EQ(text.substr(0, text.find('\n')), w.header);
    // One header line and 20 rows. Each row takes 21 characters with its newline, so cell {19, 10}
    // stands 19 * 21 + 10 = 409 characters after the header's newline.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 21);
    // Every path cell was touched, no cell stayed blue.
    for (auto [r, c] : w.cells)
        EXPECT_EQ(text[text.find('\n') + 1 + r * 21 + c], 'D') << r << "," << c;
    // The whole text can be searched, header included, because the header has no capital B.
    EXPECT_EQ(text.find('B'), std::string::npos);
}

// The images touch the bottom row, hence startRow=19, and each run ends at the limit with one
// pause fewer than steps. Counts of steps and pauses are exact, so a change in how the disc moves
// shows here first.
INSTANTIATE_TEST_SUITE_P(
    Trace, TraceWorked,
    ::testing::Values(
        WorkedImage{"SingleCell", {{19, 10}},
                    "run 1: start=placed end=limit steps=19 pauses=18 centre=23,9 heading=0,1 startRow=19"},
        WorkedImage{"DottedLine", {{19, 4}, {19, 6}, {19, 8}, {19, 10}, {19, 12}, {19, 14}},
                    "run 1: start=placed end=limit steps=39 pauses=38 centre=23,3 heading=0,1 startRow=19"},
        WorkedImage{"GappedSquare", gappedSquare(),
                    "run 1: start=placed end=limit steps=47 pauses=46 centre=23,5 heading=0,1 startRow=19"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Trace, NoBlueBorderCellGivesTheMessageOnStandardErrorAndStatusThree)
{
    // Cell {10, 10} is on no edge of the grid, so there is nowhere to place a start. The run is
    // still reported, with one step and a centre and heading of zeros, and the cell stays blue;
    // just the status and the message tell the failure.
    const std::string path = image(imageBytes({{10, 10}}));
    ASSERT_EQ(trace({path}), 3);
    EXPECT_EQ(out.str(), "run 1: start=none end=start steps=1 pauses=0 centre=0,0 heading=0,0 startRow=-1\n"
                             + rows({{{10, 10}, 'B'}}));
    EXPECT_EQ(err.str(), "You should have at least 2 blue edge pixels with a semi-continuous path between them.\n");
}

TEST_F(Trace, ValueOutsideTheGridSkipsThePlacement)
{
    // The grid's indices run from 0 to 399, so 400 is the first one outside. 385 is 19 * 20 + 5,
    // cell {19, 5}, and is kept; 390, a valid index after the bad one, doesn't appear in the grid.
    // Skipping the placement is no error here: the status is 0 and standard error stays empty,
    // unlike a run that finds no start.
    const std::string path = image(" 385 \r\n 400 \r\n 390 \r\n");
    ASSERT_EQ(trace({path}), 0);
    EXPECT_EQ(out.str(), "run 1: start=skipped end=start steps=1 pauses=0 centre=0,0 heading=0,0 startRow=-1\n"
                             + rows({{{19, 5}, 'B'}}));
    EXPECT_EQ(err.str(), "");
}

TEST_F(Trace, MissingFileIsOneLineNamingItAndStatusTwo)
{
    // The name is built but no file is made. The message's wording is left open; it must hold the
    // path and be a single line ended by a newline.
    const std::string path = dir.filePath(QStringLiteral("nothere.txt")).toStdString();
    EXPECT_EQ(trace({path}), 2);
    EXPECT_EQ(out.str(), "");
    const std::string e = err.str();
    EXPECT_NE(e.find(path), std::string::npos) << e;
    EXPECT_EQ(std::count(e.begin(), e.end(), '\n'), 1) << e;
    EXPECT_EQ(e.back(), '\n');
}

TEST_F(Trace, FolderIsNoImageFile)
{
    EXPECT_EQ(trace({dir.path().toStdString()}), 2);
    EXPECT_EQ(out.str(), "");
    EXPECT_NE(err.str().find(dir.path().toStdString()), std::string::npos) << err.str();
}

// Read as a file that can't be opened, at once: nothing is printed.
TEST_F(Trace, ASpecialOrHugeImageFileIsRefusedWithTheReasonAndStatusTwo)
{
    // Opening a pipe for reading normally waits until somebody writes to it, so a trace that
    // opened this one could hang. The watcher lets the test check at the end that it was refused
    // without being opened.
    WatchedFifo fifo(localPath(dir.filePath(QStringLiteral("pipe.txt"))));
    ASSERT_TRUE(fifo.made());
    const std::string huge = localPath(dir.filePath(QStringLiteral("huge.txt")));
    {
        // Resizing gives the file its length without writing the content, one byte past the limit.
        // The inner block closes it before it is traced.
        QFile f(QString::fromStdString(huge));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(ImageFolder::maxImageFileBytes + 1));
    }
    const std::string node = localPath(dir.filePath(QStringLiteral("null")));
    // An empty answer means the device node was made. It can fail, since making one usually needs
    // special rights, so that case joins the list just when the node exists.
    const std::string noNode = makeNullDevice(node);
    std::vector<std::pair<std::string, std::string>> cases = {
        {fifo.path(), "It is not a regular file"},
        {dir.path().toStdString(), "It is a folder"},
        {huge, "It is larger than 64 MB, far too large for an image"},
    };
    if (noNode.empty())
        cases.push_back({node, "It is not a regular file"});
    for (const auto& [path, reason] : cases) {
        SCOPED_TRACE(path);
        out.str("");
        err.str("");
        // Three runs are asked for but one message is expected: the image is refused before the
        // first run.
        EXPECT_EQ(trace({"--runs", "3", path}), 2);
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(err.str(), "disctrace trace: cannot open \"" + path + "\": " + reason + "\n");
    }
    EXPECT_FALSE(fifo.openedForReading());
    // The skip comes last so that the other cases have been checked by then; it reports that the
    // device node alone was left out.
    if (!noNode.empty())
        GTEST_SKIP() << noNode;
}

// Calls back on the first text written to it, and keeps the text.
class OnFirstWrite : public std::streambuf {
public:
    explicit OnFirstWrite(std::function<void()> f) : f_(std::move(f)) {}
    std::string text;

protected:
    // No buffer is set, so a single character arrives here while strings go to xsputn. Handing it
    // on keeps one place that calls back and collects. For end-of-file there is nothing to store,
    // and 0 counts as success because it isn't eof.
    int overflow(int ch) override
    {
        if (ch == traits_type::eof())
            return 0;
        const char c = char(ch);
        xsputn(&c, 1);
        return ch;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        // The function is taken out of the member before it is called, so it runs once even if it
        // writes to this stream itself.
        if (f_)
            std::exchange(f_, nullptr)();
        text.append(s, std::size_t(n));
        return n;
    }

private:
    std::function<void()> f_;
};

// Read once: the runs after the first trace the image as it was read, even
// when the file is gone by then.
TEST_F(Trace, TheImageIsReadOnceForAllRuns)
{
    const std::string path = image(imageBytes({{10, 10}}));
    // The first run has no start and says so; the file goes at that moment.
    OnFirstWrite sink([&] { QFile::remove(QString::fromStdString(path)); });
    std::ostream messages(&sink);
    ASSERT_EQ(traceCommand({"--runs", "2", path}, out, messages), 3);
    // Both runs must print the same grid. A second read would fail, as the file is gone after the
    // first run's message.
    const std::string run = "start=none end=start steps=1 pauses=0 centre=0,0 heading=0,0 startRow=-1\n"
                            + rows({{{10, 10}, 'B'}});
    EXPECT_EQ(out.str(), "run 1: " + run + "run 2: " + run);
    // Makes sure the callback did remove the file; without this the test would pass even if
    // nothing had been written to the sink.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
}

TEST_F(Trace, APictureOnStandardOutputTakesThePlaceOfTheText)
{
    const std::string path = image(imageBytes({{19, 10}}));
    std::vector<std::string> written;
    // An empty string from the writer means success. The writer just notes the name it is given,
    // which shows that two runs give one picture rather than one each, and that "-" is passed on
    // unchanged.
    const PictureWriter writer = [&](const Tracer&, const std::string& to) {
        written.push_back(to);
        return std::string();
    };
    EXPECT_EQ(traceCommand({"--runs", "2", "--png", "-", path}, out, err, writer), 0);
    EXPECT_EQ(written, std::vector<std::string>{"-"});
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "");

    // Any other name: the text as ever.
    EXPECT_EQ(traceCommand({"--png", dir.filePath("x.png").toStdString(), path}, out, err, writer), 0);
    // rfind with position 0 looks at the start of the text alone, so this checks a prefix. The
    // stream wasn't cleared, but the first call left it empty.
    EXPECT_EQ(out.str().rfind("run 1: ", 0), 0u);
}

// Standard output that refuses the text: status 1 and why, not a cut report
// passed off as whole.
TEST_F(Trace, StandardOutputThatCanNotBeWrittenIsAFailure)
{
    const std::string path = image(imageBytes({{19, 10}}));
    // With no buffer, each character goes to overflow, and its eof sets the stream's bad state.
    // That state stays set, so every pass of the loop makes a new stream.
    struct Refusing : std::streambuf {
        int overflow(int) override { return traits_type::eof(); }
    } refusing;
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--runs", "3", path},
                                                 std::vector<std::string>{"--help"}}) {
        std::ostream broken(&refusing);
        err.str("");
        EXPECT_EQ(traceCommand(args, broken, err), 1) << args[0];
        // The prefix alone is compared; the reason after it is left open.
        EXPECT_EQ(err.str().rfind("disctrace trace: could not write the standard output: ", 0), 0u) << err.str();
    }
}

TEST_F(Trace, HelpPrintsTheUsage)
{
    // Both spellings must give the usage on standard output with status 0, since help that was
    // asked for is no error. Standard error is never cleared in between, so the check after the
    // loop covers both.
    for (const char* flag : {"--help", "-h"}) {
        out.str("");
        EXPECT_EQ(trace({flag}), 0);
        EXPECT_EQ(out.str().rfind("Usage: disctrace trace [--runs N] [--radius R] [--png OUT.png] [--gif OUT.gif [--delay MS]] [--summary]\n", 0), 0u) << out.str();
    }
    EXPECT_EQ(err.str(), "");
}

TEST_F(Trace, ZeroRunsPrintNothing)
{
    // Zero is a valid number of runs, unlike -1: the command succeeds with no header and no grid.
    EXPECT_EQ(trace({"--runs", "0", image(imageBytes({{19, 10}}))}), 0);
    EXPECT_EQ(out.str(), "");
}

TEST_F(Trace, BadArgumentsAreRefusedWithStatusTwo)
{
    const std::string path = image(imageBytes({{19, 10}}));
    // In turn: no image, a missing value, numbers that are malformed, negative or too long for an
    // integer, an unknown option, two images, an option left without its value, and an empty
    // output name. The last two are well formed and fail just because no writer is passed.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--runs"},
        {"--runs", "x", path},
        {"--runs", "-1", path},
        {"--runs", "2x", path},
        {"--runs", "99999999999999999999999", path},
        {"--what", path},
        {"--png", dir.filePath("out.png").toStdString(), path, path},
        {"--png"},
        {path, "--png"},
        {"--png", "", path},
        // The core alone has no picture writer.
        {"--png", dir.filePath("out.png").toStdString(), path},
        {"--gif", dir.filePath("out.gif").toStdString(), path},
    };
    for (const auto& args : cases) {
        std::string joined;
        for (const auto& a : args)
            joined += a + " ";
        SCOPED_TRACE(joined);
        out.str("");
        err.str("");
        EXPECT_EQ(trace(args), 2);
        EXPECT_EQ(out.str(), "");
        EXPECT_NE(err.str(), "");
    }
}

// The number of runs is bounded: past it, or not a whole number, the one
// line that says so and status 2; at the bound, the runs are made.
TEST_F(Trace, RunsAreAWholeNumberUpToAMillion)
{
    const std::string path = image(imageBytes({{19, 10}}));
    struct Case {
        const char* runs;
        int status;
    };
    // The bound itself is allowed and one more is not. 10000000000 doesn't fit in 32 bits and must
    // be refused rather than wrapped to some smaller number; "1e6" has the value of the bound but
    // isn't written as a whole number.
    const Case cases[] = {{"1000001", 2}, {"10000000000", 2}, {"x", 2}, {"-1", 2}, {"1e6", 2}, {"1000000", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.runs);
        out.str("");
        err.str("");
        // The summary leaves out the grids, which would add 20 rows for each of the million runs.
        EXPECT_EQ(trace({"--runs", c.runs, "--summary", path}), c.status);
        if (c.status == 2) {
            EXPECT_EQ(err.str(), std::string("disctrace trace: --runs needs a whole number from 0 to 1000000, not \"")
                                     + c.runs + "\"\n");
            EXPECT_EQ(out.str(), "");
        } else {
            EXPECT_EQ(err.str(), "");
            const std::string text = out.str();
            // The text ends in a newline, so the search starts one character before it and finds
            // the end of the line before the last. The 13 characters compared are "run 1000000: ".
            const std::size_t lastLine = text.rfind('\n', text.size() - 2) + 1;
            EXPECT_EQ(text.substr(lastLine, 13), "run 1000000: ");
        }
    }
}

// ---- Outputs that would write over a file it reads or writes -----------------

// Writers that write a file, as the program's do, so that a refusal that
// failed would show in the folder.
struct FileWriters {
    // The text written is neither an image nor the old picture's content, so writing through a
    // link would show in the comparison of contents. failureString turns the outcome into the
    // string a writer returns.
    PictureWriter picture = [](const Tracer&, const std::string& to) {
        return failureString(ImageFolder::writeFile(to, "picture").failure);
    };
    struct Animation : AnimationWriter {
        void addFrame(const Tracer&) override {}
        std::string write(const std::string& to) override
        {
            return failureString(ImageFolder::writeFile(to, "animation").failure);
        }
    };
    // Makes a new animation at each call and ignores its argument, as the written content is the
    // same whatever it is.
    AnimationMaker animation = [](long long) { return std::make_unique<Animation>(); };
};

// One command line that must be refused before a run is made. Arguments and message carry the same
// placeholders because the temporary folder's path is known just when the test runs.
struct RefusedOutput {
    const char* name;
    std::vector<std::string> args; // "@NAME": NAME in the test's folder; "IMAGE": the image's path
    std::string message;           // after "disctrace trace: ", "@NAME" and "IMAGE" as in args
    friend void PrintTo(const RefusedOutput& r, std::ostream* os) { *os << r.name; }
};

struct TraceRefusesOutput : Trace, ::testing::WithParamInterface<RefusedOutput> {};

TEST_P(TraceRefusesOutput, WithStatusTwoTheReasonAndNoFileWritten)
{
    const RefusedOutput& r = GetParam();
    const std::string folder = dir.path().toStdString();
    const std::string imagePath = image(imageBytes({{19, 10}}));
    image("old picture", "old.png");
    // A relative target is resolved from the folder that holds the link, so these lead to the
    // files beside them. image.csv and old.svg have endings that suit a contour, so the refusal
    // has to come from where they lead and not from their names.
    ASSERT_EQ(::symlink("image.txt", (folder + "/link.txt").c_str()), 0);
    ASSERT_EQ(::symlink("old.png", (folder + "/link.png").c_str()), 0);
    ASSERT_EQ(::symlink("new.png", (folder + "/to-new.png").c_str()), 0); // leads to nothing yet
    ASSERT_EQ(::symlink("image.txt", (folder + "/image.csv").c_str()), 0);
    ASSERT_EQ(::symlink("old.png", (folder + "/old.svg").c_str()), 0);
    // Replaces each "@" and then the first "IMAGE". "@./new.png" becomes the folder's path
    // followed by "/./new.png": another spelling of new.png that comparing plain strings would
    // miss.
    const auto expand = [&](std::string text) {
        for (std::size_t at; (at = text.find('@')) != std::string::npos;)
            text.replace(at, 1, folder + "/");
        if (const std::size_t at = text.find("IMAGE"); at != std::string::npos)
            text.replace(at, 5, imagePath);
        return text;
    };
    std::vector<std::string> args;
    for (const std::string& a : r.args)
        args.push_back(expand(a));
    // QDir::System is needed for Qt to list links that lead nowhere, such as to-new.png. The
    // snapshot is taken after the set-up, so a file that appears later was made by the command.
    const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::System);

    const FileWriters writers;
    EXPECT_EQ(traceCommand(args, out, err, writers.picture, writers.animation), 2);

    EXPECT_EQ(err.str(), "disctrace trace: " + expand(r.message) + "\n");
    EXPECT_EQ(out.str(), "") << "nothing traced";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System), before);
    // The list of names stays the same when an existing file is overwritten, also through a link,
    // so the contents of the two files are compared as well.
    EXPECT_EQ(ImageFolder::readFileBytes(imagePath).bytes, imageBytes({{19, 10}}));
    EXPECT_EQ(ImageFolder::readFileBytes(folder + "/old.png").bytes, "old picture");
}

// The cases reach one file by its own path, by a spelling with "." and by links, whether or not
// the file exists yet. In GifIsALinkToThePng the --gif comes first and is still the one blamed, so
// the check doesn't hang on the order of the options. The rest give an option twice, with other
// arguments between or after the image too.
INSTANTIATE_TEST_SUITE_P(
    Trace, TraceRefusesOutput,
    ::testing::Values(
        RefusedOutput{"PngIsTheImage", {"--png", "IMAGE", "IMAGE"},
                      "--png would replace the image it reads (\"IMAGE\")"},
        RefusedOutput{"PngIsALinkToTheImage", {"--png", "@link.txt", "IMAGE"},
                      "--png would replace the image it reads (\"@link.txt\")"},
        RefusedOutput{"PngIsTheImageSpelledWithDot", {"--png", "@./image.txt", "IMAGE"},
                      "--png would replace the image it reads (\"@./image.txt\")"},
        RefusedOutput{"GifIsTheImage", {"--gif", "@image.txt", "IMAGE"},
                      "--gif would replace the image it reads (\"@image.txt\")"},
        RefusedOutput{"GifIsTheNewPng", {"--png", "@new.png", "--gif", "@./new.png", "IMAGE"},
                      "--gif would replace the --png picture (\"@./new.png\")"},
        RefusedOutput{"GifIsALinkToThePng", {"--gif", "@link.png", "--png", "@old.png", "IMAGE"},
                      "--gif would replace the --png picture (\"@link.png\")"},
        RefusedOutput{"GifIsALinkToTheNewPng", {"--png", "@new.png", "--gif", "@to-new.png", "IMAGE"},
                      "--gif would replace the --png picture (\"@to-new.png\")"},
        RefusedOutput{"ContourIsALinkToTheImage", {"--contour", "@image.csv", "IMAGE"},
                      "--contour would replace the image it reads (\"@image.csv\")"},
        RefusedOutput{"ContourIsALinkToThePng", {"--png", "@old.png", "--contour", "@old.svg", "IMAGE"},
                      "--contour would replace the --png picture (\"@old.svg\")"},
        RefusedOutput{"PngTwice", {"--png", "@a.png", "--png", "@b.png", "IMAGE"}, "--png is given twice"},
        RefusedOutput{"GifTwice", {"--gif", "@a.gif", "--gif", "@b.gif", "IMAGE"}, "--gif is given twice"},
        RefusedOutput{"RunsTwice", {"--runs", "1", "--png", "@a.png", "--runs", "2", "IMAGE"}, "--runs is given twice"},
        RefusedOutput{"DelayTwice", {"--gif", "@a.gif", "--delay", "20", "--delay", "30", "IMAGE"},
                      "--delay is given twice"},
        RefusedOutput{"SummaryTwice", {"--summary", "--png", "@a.png", "IMAGE", "--summary"},
                      "--summary is given twice"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Pictures ------------------------------------------------------------------

// A picture of the image traces as its text file does, run after run.
TEST_P(TraceWorked, APictureOfTheImageTracesAsItsTextFile)
{
    const WorkedImage& w = GetParam();
    const std::string text = image(imageBytes(w.cells));
    const std::string picture = image(pictureBytes(GridSize{}, w.cells), "image.png");
    ASSERT_EQ(tracePictures({"--runs", "3", text}), 0);
    // A copy, taken before the next call clears the stream. The text file's report is the expected
    // value, so nothing here needs changing when the worked numbers do.
    const std::string fromText = out.str();
    ASSERT_EQ(tracePictures({"--runs", "3", picture}), 0) << err.str();
    EXPECT_EQ(out.str(), fromText);
    EXPECT_EQ(err.str(), "");
}

// Other sizes: the header line, then H rows of W characters. The one cell
// in the middle of the bottom row is rolled round as at 20 x 20.
TEST_F(Trace, APictureOfAnySizePrintsItsRowsAndColumns)
{
    struct Case {
        GridSize size;
        Cell cell;
        const char* header;
    };
    // Sizes are width, then height. The centre keeps its place relative to the cell: {19, 10} ends
    // at 23,9 in the 20 x 20 grid, four rows down and one column back, so {19, 18} ends at 23,17
    // and {36, 10} at 40,9.
    const Case cases[] = {
        {{37, 20}, {19, 18}, "run 1: start=placed end=limit steps=19 pauses=18 centre=23,17 heading=0,1 startRow=19"},
        {{20, 37}, {36, 10}, "run 1: start=placed end=limit steps=19 pauses=18 centre=40,9 heading=0,1 startRow=36"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size.width) + " x " + std::to_string(c.size.height));
        // The upper-case ending must be taken for a picture's too. The second case replaces the
        // first one's file.
        const std::string path = image(pictureBytes(c.size, {{c.cell.row, c.cell.col}}), "image.PNG");
        ASSERT_EQ(tracePictures({path}), 0) << err.str();
        EXPECT_EQ(out.str(), std::string(c.header) + "\n" + rows(c.size, {{{c.cell.row, c.cell.col}, 'D'}}));
    }
}

TEST_F(Trace, APicturesPathThatTouchesNoBorderGivesTheNoStartMessage)
{
    const GridSize size{30, 25};
    // Two neighbouring cells, so the message's demand for two pixels with a path between them is
    // met; what is lacking is a cell on the border.
    const std::string path = image(pictureBytes(size, {{12, 14}, {12, 15}}), "inner.bmp");
    ASSERT_EQ(tracePictures({path}), 3);
    EXPECT_EQ(out.str(), "run 1: start=none end=start steps=1 pauses=0 centre=0,0 heading=0,0 startRow=-1\n"
                             + rows(size, {{{12, 14}, 'B'}, {{12, 15}, 'B'}}));
    EXPECT_EQ(err.str(), messageString(Message::of(Message::Kind::NoStart)) + "\n");
}

// The same shapes with --start anywhere: the inner scan's start, a run once
// round the shape back to it, and the next run the same again.
TEST_F(Trace, StartAnywhereTracesAShapeThatTouchesNoBorderRoundItsOutside)
{
    struct Case {
        const char* fixture; // the shape as a picture
        InnerShape shape;
        const char* runs;
        std::string lines; // the runs' lines
        Cells darkGreen;   // after the last run
        Cells blue;        // after the last run; every other cell is white or green
    };
    // The dot is traced twice to show that an interior start is found anew each time, where a
    // placed start is followed by a kept one. For the frame, the disc goes round the outside, so
    // the inner ring and the dots must stay blue.
    const Case cases[] = {
        {"inner-dot-9x9.pbm", innerDot(), "2",
         "run 1: start=interior end=start steps=20 pauses=19 centre=8,4 heading=0,1 startRow=-1\n"
         "run 2: start=interior end=start steps=20 pauses=19 centre=8,4 heading=0,1 startRow=-1\n",
         innerDot().cells, {}},
        {"dotted-circle-20x20.pbm", dottedCircle(), "1",
         "run 1: start=interior end=start steps=48 pauses=47 centre=18,9 heading=0,1 startRow=-1\n",
         dottedCircle().cells, {}},
        {"frame-and-dots-24x18.pbm", frameAndDots(), "1",
         "run 1: start=interior end=start steps=48 pauses=47 centre=20,2 heading=0,1 startRow=-1\n",
         frameOuterRing(), [] {
             Cells blue = frameInnerRing();
             for (auto dot : frameDots())
                 blue.push_back(dot);
             return blue;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const GridSize size{c.shape.width, c.shape.height};
        const std::string path = std::string(DISCTRACE_FIXTURES) + "/" + c.fixture;
        out.str("");
        err.str("");
        // The real codec: the fixture is a picture file.
        ASSERT_EQ(traceProgram({"--start", "anywhere", "--runs", c.runs, path}, out, err), 0) << err.str();
        EXPECT_EQ(err.str(), "");
        std::istringstream report(out.str());
        std::string lines, grid;
        for (std::string line; std::getline(report, line);) {
            // Splits the report into header lines and grid rows. Each header empties the grid, so
            // what is left at the end belongs to the last run.
            if (line.starts_with("run ")) {
                lines += line + "\n";
                grid.clear(); // the last run's grid is the one to look at
            } else {
                grid += line + "\n";
            }
        }
        EXPECT_EQ(lines, c.lines);
        Marks marks;
        for (auto cell : c.darkGreen)
            marks.push_back({cell, 'D'});
        for (auto cell : c.blue)
            marks.push_back({cell, 'B'});
        // Dark green and blue cells are fixed exactly. A 'g' in the result is accepted just where
        // a '.' is expected, so green in place of a path cell still fails. The loop stops at the
        // shorter text, and the comparison after it catches a difference in length.
        std::string expected = rows(size, marks);
        // Green may stand wherever a cell is white: between the dots, round the shape.
        for (std::size_t k = 0; k < expected.size() && k < grid.size(); ++k)
            if (expected[k] == '.' && grid[k] == 'g')
                expected[k] = 'g';
        EXPECT_EQ(grid, expected);
    }
}

TEST_F(Trace, SummaryPrintsTheHeaderLinesOnly)
{
    const std::string text = image(imageBytes(singleCell()));
    const std::string picture = image(pictureBytes({37, 20}, {{19, 18}}), "wide.png");
    struct Case {
        std::vector<std::string> args;
        std::string expected;
    };
    // The option is given before and after the image, with a text file and with a picture, and
    // with no runs at all, where nothing is printed.
    const Case cases[] = {
        {{"--summary", "--runs", "3", text},
         "run 1: start=placed end=limit steps=19 pauses=18 centre=23,9 heading=0,1 startRow=19\n"
         "run 2: start=kept end=start steps=1 pauses=0 centre=23,10 heading=0,1 startRow=-1\n"
         "run 3: start=placed end=limit steps=19 pauses=18 centre=23,9 heading=0,1 startRow=19\n"},
        {{picture, "--summary"},
         "run 1: start=placed end=limit steps=19 pauses=18 centre=23,17 heading=0,1 startRow=19\n"},
        {{"--summary", "--runs", "0", picture}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        ASSERT_EQ(tracePictures(c.args), 0) << err.str();
        EXPECT_EQ(out.str(), c.expected);
        EXPECT_EQ(err.str(), "");
    }
}

// Nothing is traced, nothing printed: one line with the reason, status 2.
TEST_F(Trace, APictureThatCanNotBeReadEndsWithTheReasonAndStatusTwo)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::string reason;
    };
    // The bytes are in the test codec's form whatever the name's ending says; the ending just
    // marks the file as a picture. The first promises 3 x 2 = 6 cells and gives three. The next
    // two are 4097 cells across and down, so each side is tested against the limit by itself.
    const Case cases[] = {
        {"cut.jpg", "P1\n3 2\n1 0 1\n", "cut short"},
        {"wide.png", "P1\n4097 1\n", "too large"},
        {"tall.ppm", "P1\n1 4097\n", "too large"},
        {"empty.png", "", "It is empty, not a picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = image(c.bytes, c.name);
        EXPECT_EQ(tracePictures({"--runs", "2", path}), 2);
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(err.str(), "disctrace trace: cannot open \"" + path + "\": " + c.reason + "\n");
    }
    // A missing picture, and any picture where no codec reads them.
    const std::string missing = dir.filePath(QStringLiteral("gone.png")).toStdString();
    EXPECT_EQ(tracePictures({missing}), 2);
    EXPECT_NE(err.str().find(missing), std::string::npos) << err.str();
    const std::string fine = image(pictureBytes({3, 2}, {{1, 1}}), "fine.png");
    err.str("");
    // The picture is a valid one, so the refusal comes from the lack of a codec and not from its
    // content. Standard error is cleared by hand because trace() doesn't do it.
    EXPECT_EQ(trace({fine}), 2);
    EXPECT_EQ(err.str(), "disctrace trace: cannot open \"" + fine + "\": Pictures can't be read here\n");
}

// The headless trace takes no lock and writes nothing in the folder, even
// while a window holds it.
TEST_F(Trace, TakesNoLockAndWritesNothingInTheFolderAWindowHolds)
{
    const std::string folder = dir.path().toStdString();
    const std::string named = image(" 5 \r\n", "named.txt");
    image("named\r\n", "lastopened.dat");
    // The answer "held" shows that the lock is taken before the folder is listed, so whatever the
    // holder puts there is part of the first listing and can't be mistaken for the trace's doing.
    LockHolder other(folder, "unsaved");
    ASSERT_EQ(other.line(), "held");
    const Listing before = listing(dir.path());

    EXPECT_EQ(trace({named}), 0) << err.str();
    EXPECT_EQ(listing(dir.path()), before);

    // The lock is the other's still, and theirs to give up.
    EXPECT_EQ(other.endCleanly(), 0);
}

} // namespace
