// The gaps a disc of each size closes, in the worked images of the
// fixtures: their run lines and the rows that show the gap.
#include "program/trace.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace disctrace;

namespace {

std::string fixture(const char* name) { return std::string(DISCTRACE_FIXTURES) + "/" + name; }

// The output's lines: the run lines, and after each the rows of the grid.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

struct Worked {
    std::vector<std::string> args;
    std::vector<std::string> runLines;
    std::string row11; // empty: not looked at
};

// A square outline of rows 10..17, columns 6..13 with a gap of 4 cells in
// its top and a tail down to the bottom border: a disc of radius 2 passes
// the gap (gaps of up to 2 close) and rolls inside the square, one of
// radius 3 bridges it in green (up to 4). A 10 x 7 cup open at the top
// right, at radius 6: the disc rolls round it and stops on the left limit,
// and the next run comes back to the start at once.
TEST(TraceRadius, TheWorkedImagesCloseTheGapsTheirRadiusCloses)
{
    const std::string square = fixture("square-gap4.txt");
    const Worked table[] = {
        {{"--radius", "2", square},
         {"run 1: start=placed end=limit steps=56 pauses=55 centre=21,5 heading=0,1 startRow=19"},
         "......D......D......"},
        {{"--radius", "3", square},
         {"run 1: start=placed end=limit steps=45 pauses=44 centre=22,5 heading=0,1 startRow=19"},
         "......D.gggg.D......"},
        {{"--radius", "6", "--runs", "2", fixture("cup-10x7.pbm")},
         {"run 1: start=placed end=limit steps=50 pauses=49 centre=12,-1 heading=0,1 startRow=6",
          "run 2: start=kept end=start steps=2 pauses=1 centre=12,1 heading=0,1 startRow=-1"},
         ""},
    };
    for (const Worked& w : table) {
        SCOPED_TRACE(w.args[0] + " " + w.args[1] + " " + w.args.back());
        std::ostringstream out, err;
        ASSERT_EQ(traceProgram(w.args, out, err), 0);
        EXPECT_EQ(err.str(), "");
        const std::vector<std::string> lines = linesOf(out.str());
        std::vector<std::string> runLines;
        for (const std::string& line : lines)
            if (line.rfind("run ", 0) == 0)
                runLines.push_back(line);
        EXPECT_EQ(runLines, w.runLines);
        if (w.row11.empty())
            continue;
        ASSERT_EQ(lines.size(), 21u);
        EXPECT_EQ(lines[1 + 11], w.row11);
        // The smaller disc passed the gap: no green anywhere.
        if (w.args[1] == "2") {
            for (std::size_t row = 1; row < lines.size(); ++row)
                EXPECT_EQ(lines[row].find('g'), std::string::npos) << lines[row];
        }
    }
}

// --png draws a margin of 2R cells at min(24, max(1, 4096 / (max(W, H) +
// 4R))) pixels a cell: 865 pixels a side at radius 4 as always, the disc
// standing anywhere on its margin inside the picture.
TEST(TraceRadius, ThePictureHasAMarginOfTwiceTheRadius)
{
    QTemporaryDir dir;
    const std::string out = dir.filePath(QStringLiteral("out.png")).toStdString();
    struct Case {
        int radius;
        int side; // (20 + 4R) cells and a pixel for the last border
    };
    const Case table[] = {{4, 36 * 24 + 1}, {1, 24 * 24 + 1}, {6, 44 * 24 + 1}, {64, 276 * 14 + 1}};
    for (const Case& c : table) {
        SCOPED_TRACE(c.radius);
        std::ostringstream text, err;
        ASSERT_EQ(traceProgram({"--radius", std::to_string(c.radius), "--png", out, fixture("square-gap4.txt")},
                               text, err),
                  0)
            << err.str();
        const QImage picture(QString::fromStdString(out));
        EXPECT_EQ(picture.size(), QSize(c.side, c.side));
    }
}

} // namespace
