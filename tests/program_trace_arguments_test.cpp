// The command line of "disctrace trace": every argument list below gives
// exactly the status, standard output and standard error in its row.
#include "program/trace.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace disctrace;

namespace {

// Runs the trace command in the test's own process: argument lists go into traceProgram, and the
// status and the text of both streams come back to be compared in full. SetUp writes a small image
// and keeps what --help prints, so the tables can expect the usage without spelling it out. The
// two table tests share the placeholder IMAGE, which they replace by the real path just before a
// call, since the temporary folder's name isn't known earlier. The last test goes below the
// command line and calls traceImage directly, with its own dialogs and report callback.
const std::string usageStart =
    "Usage: disctrace trace [--runs N] [--radius R] [--png OUT.png] [--gif OUT.gif [--delay MS]] [--summary]\n";

// gtest builds a new fixture for each test, so each has its own folder, image and usage text, and
// QTemporaryDir removes the folder at the end. The usage is taken from the program itself, so
// rewording the help below its first line needs no change in the tables.
struct TraceArgumentsTable : ::testing::Test {
    QTemporaryDir dir;
    std::string image; // one blue cell, 19,10
    std::string usage; // the whole of --help

    // The image and the usage must both be there before a table runs. A failed ASSERT here ends
    // SetUp, and gtest then skips the test's body, so no row is compared with an empty usage.
    void SetUp() override
    {
        image = dir.filePath(QStringLiteral("image.txt")).toStdString();
        QFile f(QString::fromStdString(image));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The number is row * 20 + column: 19 * 20 + 10 = 390, a cell on the bottom row. The file
        // is closed before the first trace, so that its bytes are on disk when the program opens
        // it by name.
        f.write(" 390 \r\n");
        f.close();
        std::ostringstream out, err;
        ASSERT_EQ(traceProgram({"--help"}, out, err), 0);
        usage = out.str();
        // Only the opening line is fixed word for word; the comparison stops at the length of
        // usageStart.
        ASSERT_EQ(usage.substr(0, usageStart.size()), usageStart);
        ASSERT_EQ(err.str(), "");
    }
    // Only builds a path and creates nothing, so it serves both for files to be written and for
    // files that must be missing.
    std::string at(const char* name) const { return dir.filePath(QString::fromLatin1(name)).toStdString(); }
};

// IMAGE and OUT in a row stand for the image and a file beside it.
struct Row {
    // The arguments with the placeholders still in them. They are replaced inside longer words
    // too, so --png=OUT and OUT.svg work as well as a bare OUT.
    std::vector<std::string> args;
    int status;
    std::string err;   // after "disctrace trace: ", and a new line; empty: none
    bool withUsage;    // the usage follows on standard error
};

// A refusal must leave standard output empty and put its message, and the usage where the row asks
// for it, on standard error. Both streams are compared as a whole, so an extra line fails as
// surely as a missing one.
TEST_F(TraceArgumentsTable, EachRefusalIsWordForWordWithItsStatus)
{
    // A std::string and not a plain literal: the list of pairs in the lambda below needs both
    // pairs to have the same type, or its element type can't be deduced.
    const std::string out = "OUT";
    // In these rows a missing value, an unknown option or options that don't go together by
    // --delay, --out-dir and --write bring the usage after the message; a malformed number or a
    // repeated option doesn't. An empty file name counts as missing, but an empty number as a
    // wrong value: --png "" shows the usage and --runs= doesn't. The first row has no message at
    // all, just the usage.
    const Row rows[] = {
        {{}, 2, "", true},
        {{"--runs"}, 2, "--runs needs a number", true},
        {{"IMAGE", "--runs"}, 2, "--runs needs a number", true},
        {{"--runs", "x", "IMAGE"}, 2, "--runs needs a whole number from 0 to 1000000, not \"x\"", false},
        {{"--runs=1000001", "IMAGE"}, 2, "--runs needs a whole number from 0 to 1000000, not \"1000001\"", false},
        {{"--runs=", "IMAGE"}, 2, "--runs needs a whole number from 0 to 1000000, not \"\"", false},
        {{"--runs", "2", "--runs", "3", "IMAGE"}, 2, "--runs is given twice", false},
        {{"--runs=2", "--runs", "3", "IMAGE"}, 2, "--runs is given twice", false},
        {{"--summary", "--summary", "IMAGE"}, 2, "--summary is given twice", false},
        {{"--radius"}, 2, "--radius needs a number", true},
        {{"--radius", "0", "IMAGE"}, 2, "--radius needs a whole number from 1 to 64, not \"0\"", false},
        {{"--radius=65", "IMAGE"}, 2, "--radius needs a whole number from 1 to 64, not \"65\"", false},
        {{"--radius", "-3", "IMAGE"}, 2, "--radius needs a whole number from 1 to 64, not \"-3\"", false},
        {{"--radius", "2.5", "IMAGE"}, 2, "--radius needs a whole number from 1 to 64, not \"2.5\"", false},
        {{"--radius=", "IMAGE"}, 2, "--radius needs a whole number from 1 to 64, not \"\"", false},
        {{"--radius", "99999999999999999999", "IMAGE"}, 2,
         "--radius needs a whole number from 1 to 64, not \"99999999999999999999\"", false},
        {{"--radius", "2", "--radius", "3", "IMAGE"}, 2, "--radius is given twice", false},
        {{"--png=OUT", "--png", "OUT", "IMAGE"}, 2, "--png is given twice", false},
        {{"--gif", "OUT", "--gif", "OUT", "IMAGE"}, 2, "--gif is given twice", false},
        {{"--gif", "OUT", "--delay", "5", "--delay", "5", "IMAGE"}, 2, "--delay is given twice", false},
        {{"--png"}, 2, "--png needs a file name", true},
        {{"--png", "", "IMAGE"}, 2, "--png needs a file name", true},
        {{"--gif="}, 2, "--gif needs a file name", true},
        {{"--delay"}, 2, "--delay needs a number of milliseconds", true},
        {{"--delay", "x", "--gif", "OUT", "IMAGE"}, 2, "--delay needs a whole number of milliseconds, not \"x\"",
         false},
        {{"--delay", "5", "IMAGE"}, 2, "--delay goes with --gif", true},
        {{"--start"}, 2, "--start needs anywhere or border", true},
        {{"--start", "inside", "IMAGE"}, 2, "--start takes anywhere or border, not \"inside\"", false},
        {{"--start=", "IMAGE"}, 2, "--start takes anywhere or border, not \"\"", false},
        {{"--start", "border", "--start", "anywhere", "IMAGE"}, 2, "--start is given twice", false},
        {{"--what", "IMAGE"}, 2, "unexpected argument \"--what\"", true},
        {{"-x", "IMAGE"}, 2, "unexpected argument \"-x\"", true},
        {{"--summary=yes", "IMAGE"}, 2, "unexpected argument \"--summary=yes\"", true},
        {{"--help=yes"}, 2, "unexpected argument \"--help=yes\"", true},
        {{"--png", "OUT", "IMAGE", "IMAGE"}, 2,
         "--png names one image's file: for several images, use --out-dir and --write", false},
        {{"--png", "-", "--gif", "-", "IMAGE"}, 2, "only one of --png and --gif can be -", false},
        {{"--png", "IMAGE", "IMAGE"}, 2, "--png would replace the image it reads (\"IMAGE\")", false},
        {{"--gif", "IMAGE", "IMAGE"}, 2, "--gif would replace the image it reads (\"IMAGE\")", false},
        {{"--png", "OUT", "--gif", "OUT", "IMAGE"}, 2, "--gif would replace the --png picture (\"OUT\")", false},
        {{"--contour"}, 2, "--contour needs a file name", true},
        {{"--contour", "OUT", "IMAGE"}, 2, "--contour takes a file ending in .csv, .json or .svg, not \"OUT\"", false},
        {{"--contour", "IMAGE.csv/x", "IMAGE"}, 2,
         "--contour takes a file ending in .csv, .json or .svg, not \"IMAGE.csv/x\"", false},
        {{"--contour", "IMAGE", "IMAGE"}, 2, "--contour takes a file ending in .csv, .json or .svg, not \"IMAGE\"",
         false},
        {{"--contour", "a.csv", "--contour", "a.csv", "IMAGE"}, 2, "--contour is given twice", false},
        {{"--contour", "a.csv", "IMAGE", "IMAGE"}, 2,
         "--contour names one image's file: for several images, use --out-dir and --write", false},
        {{"--png", "OUT.svg", "--contour", "OUT.svg", "IMAGE"}, 2, "--contour would replace the --png picture (\"OUT.svg\")",
         false},
        {{"--gif", "OUT.json", "--contour", "OUT.json", "IMAGE"}, 2,
         "--contour would replace the --gif animation (\"OUT.json\")", false},
        {{"--jobs"}, 2, "--jobs needs a number", true},
        {{"--jobs", "0", "IMAGE"}, 2, "--jobs needs a whole number from 1 to 1024, not \"0\"", false},
        {{"--jobs=1025", "IMAGE"}, 2, "--jobs needs a whole number from 1 to 1024, not \"1025\"", false},
        {{"--out-dir", "OUT", "--write", "png,bmp", "IMAGE"}, 2, "--write takes a comma list of png, gif, csv, json, svg, not \"bmp\"",
         false},
        {{"--out-dir", "OUT", "IMAGE"}, 2, "--out-dir and --write go together", true},
        {{"--write", "png", "IMAGE"}, 2, "--out-dir and --write go together", true},
        {{"--out-dir", "OUT", "--write", "png", "--png", "OUT", "IMAGE"}, 2,
         "--png names one image's file: for several images, use --out-dir and --write", false},
        {{"--out-dir", "OUT", "--write", "png", "--delay", "5", "IMAGE"}, 2, "--delay goes with --gif", true},
        {{"--from", "OUT", "--from0", "OUT"}, 2, "only one of --from and --from0 can be given", false},
        {{"--from="}, 2, "--from needs a file name", true},
        {{"--json", "--png", "-", "IMAGE"}, 2, "--json and --png - would share the standard output", false},
        {{"--quiet=no", "IMAGE"}, 2, "unexpected argument \"--quiet=no\"", true},
        // Of several faults, the first.
        {{"--what", "--help"}, 2, "unexpected argument \"--what\"", true},
        {{"--runs", "x", "--runs", "3", "IMAGE"}, 2, "--runs needs a whole number from 0 to 1000000, not \"x\"",
         false},
        {{"--runs", "3", "--runs", "x", "IMAGE"}, 2, "--runs is given twice", false},
        {{"--what", "--runs", "x"}, 2, "unexpected argument \"--what\"", true},
        {{"IMAGE", "IMAGE", "--runs", "x"}, 2, "--runs needs a whole number from 0 to 1000000, not \"x\"", false},
        // The value of an option is whatever follows it.
        {{"--png", "--help", "--gif", "--help", "IMAGE"}, 2, "--gif would replace the --png picture (\"--help\")",
         false},
    };
    const std::string outPath = at("out.png");
    // Used for the arguments and for the expected message alike, because the program quotes paths
    // back as it was given them. The search minds case, so the word image in a message and the
    // option --out-dir stay as they are.
    const auto spelled = [&](std::string text) {
        // After a replacement k moves past the inserted path, so a path that itself holds the word
        // isn't expanded again and the loop ends. IMAGE.csv/x becomes the image's path followed by
        // .csv/x.
        for (const auto& [word, path] : {std::pair{std::string("IMAGE"), image}, std::pair{out, outPath}})
            for (std::size_t k = 0; (k = text.find(word, k)) != std::string::npos; k += path.size())
                text.replace(k, word.size(), path);
        return text;
    };
    for (const Row& row : rows) {
        std::vector<std::string> args;
        std::string joined;
        // The label for a failure is joined from the words as written in the table, which makes a
        // row easy to find; the temporary paths would differ from run to run.
        for (const std::string& a : row.args) {
            args.push_back(spelled(a));
            joined += a + " ";
        }
        SCOPED_TRACE(joined);
        std::ostringstream stdoutText, stderrText;
        EXPECT_EQ(traceProgram(args, stdoutText, stderrText), row.status);
        EXPECT_EQ(stdoutText.str(), "");
        // The prefix and the new line belong to the message, so a row without one expects neither,
        // and its standard error is the usage alone.
        const std::string said = row.err.empty() ? "" : "disctrace trace: " + spelled(row.err) + "\n";
        EXPECT_EQ(stderrText.str(), said + (row.withUsage ? usage : ""));
    }
    // One check after the loop covers all rows that name OUT itself: had one of them written its
    // picture before refusing, the file would still be here.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(outPath)));
}

// The accepted counterpart of the refusals: several spellings of the same request must give the
// same text, with nothing on standard error. Help asked for goes to standard output with status 0,
// while the usage after a refusal goes to standard error.
TEST_F(TraceArgumentsTable, HelpAndTheNewSpellingsTrace)
{
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out; // empty: the usage
    };
    // The centre's row, 23, is the blue cell's row 19 plus the radius 4, which is why giving
    // --radius 4 changes nothing below.
    const std::string run1 = "run 1: start=placed end=limit steps=19 pauses=18 centre=23,9 heading=0,1 startRow=19\n";
    // The second run goes on from what the first left: one step takes the centre from 23,9 to
    // 23,10 and it is back at the start. With start=kept the start row is given as -1.
    const std::string run2 = "run 2: start=kept end=start steps=1 pauses=0 centre=23,10 heading=0,1 startRow=-1\n";
    // Arguments count in order: --help before --what gives the usage and status 0, while the
    // refusal table has them the other way round and expects status 2. Without --runs there is one
    // run, so those rows expect run1 alone. A leading zero is allowed in a number: 04 is 4.
    const Case cases[] = {
        {{"--help"}, 0, ""},
        {{"-h", "IMAGE"}, 0, ""},
        {{"--help", "--what"}, 0, ""},
        {{"--runs", "2", "--summary", "IMAGE"}, 0, run1 + run2},
        {{"--runs=2", "--summary", "IMAGE"}, 0, run1 + run2},
        {{"--summary", "IMAGE", "--runs", "2"}, 0, run1 + run2},
        {{"--summary", "--", "IMAGE"}, 0, run1},
        // The default radius, given.
        {{"--radius", "4", "--runs", "2", "--summary", "IMAGE"}, 0, run1 + run2},
        {{"--radius=04", "--summary", "IMAGE"}, 0, run1},
        // The image's start is on its border: both starts find it there.
        {{"--start", "border", "--summary", "IMAGE"}, 0, run1},
        {{"--start=anywhere", "--summary", "IMAGE"}, 0, run1},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args;
        std::string joined;
        for (const std::string& a : c.args) {
            // Here IMAGE is always a whole argument, so comparing the word is enough and nothing
            // is replaced inside longer text.
            args.push_back(a == "IMAGE" ? image : a);
            joined += a + " ";
        }
        SCOPED_TRACE(joined);
        std::ostringstream out, err;
        EXPECT_EQ(traceProgram(args, out, err), c.status);
        EXPECT_EQ(out.str(), c.out.empty() ? usage : c.out);
        EXPECT_EQ(err.str(), "");
    }
}

// The run line, made from a run's result and the tracer it left.
TEST_F(TraceArgumentsTable, OneImageTracedIntoItsRuns)
{
    // The same options serve all three calls below. The image is changed before the last one, so a
    // call added after it would look for the missing file.
    TraceOptions options;
    options.image = image;
    options.runs = 2;
    std::vector<std::string> lines;
    // Answers at once in place of a user, Ok to a message and an empty string to a prompt, so a
    // run can't stop to wait for someone.
    struct Quiet : Dialogs {
        Answer message(const Message&, Buttons) override { return Answer::Ok; }
        std::string input(const Prompt&, const std::string&) override { return {}; }
    } dialogs;
    // The callback gets each run as it is reported, and its return value says whether to go on;
    // true lets both runs through.
    const TraceOutcome outcome = traceImage(options, {}, dialogs, [&](const TraceRun& run) {
        lines.push_back(runLine(run));
        return true;
    });
    EXPECT_EQ(outcome.end, TraceOutcome::End::Traced);
    EXPECT_EQ(outcome.status(), 0);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "run 1: start=placed end=limit steps=19 pauses=18 centre=23,9 heading=0,1 startRow=19",
                         "run 2: start=kept end=start steps=1 pauses=0 centre=23,10 heading=0,1 startRow=-1"}));
    // A report that can't go on stops the runs; a missing image is refused.
    int told = 0;
    // The first report makes told 1, and 1 < 1 is false, so the callback asks to stop at once. Two
    // runs were asked for, so told staying at 1 shows that the second was never reported, and the
    // status is 1 and not 0.
    EXPECT_EQ(traceImage(options, {}, dialogs, [&](const TraceRun&) { return ++told < 1; }).status(), 1);
    EXPECT_EQ(told, 1);
    options.image = at("gone.txt");
    // The refusal's reason comes without the "disctrace trace: " prefix that the command line
    // shows before it.
    const TraceOutcome gone = traceImage(options, {}, dialogs, [](const TraceRun&) { return true; });
    EXPECT_EQ(gone.end, TraceOutcome::End::Refused);
    EXPECT_EQ(gone.refusal.reason, "cannot open \"" + options.image + "\": No such file or directory");
}

} // namespace
