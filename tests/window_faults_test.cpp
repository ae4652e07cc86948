// Hostile image files and unusual names through the window itself.
#include "window_fixture.h"

#include <QListWidget>

#include <set>

namespace disctrace::testing {
namespace {

class Faults : public WindowTest {
protected:
    void choose(const QString& name)
    {
        click("load");
        pickListed(name);
    }
};

TEST_F(Faults, AHugeNoisyFileLoadsItsCellsAndTheWindowTakesTheNextClick)
{
    // 50 MB: two good lines, a line of 20 million digits, then binary noise.
    QByteArray bytes = imageBytes({383, 385});
    bytes += QByteArray(20'000'000, '9') + "\r\n";
    std::uint32_t x = 7;
    const qsizetype noiseFrom = bytes.size();
    bytes.resize(50'000'000);
    for (qsizetype i = noiseFrom; i < bytes.size(); ++i) {
        x = x * 1664525u + 1013904223u;
        bytes[i] = char(x >> 24);
    }
    writeFile("big.txt", bytes);
    open();
    choose("big.txt");
    EXPECT_EQ(caption("imageName"), "big");
    EXPECT_EQ(cell(19, 3), Blue);
    EXPECT_EQ(cell(19, 5), Blue);
    EXPECT_TRUE(dialogs.messages.empty());

    press(Qt::LeftButton, cellCentre(0, 0));
    release(Qt::LeftButton, cellCentre(0, 0));
    EXPECT_EQ(cell(0, 0), Blue);
    EXPECT_EQ(readFile("unsaved.dat"), imageBytes({0, 383, 385}));
}

TEST_F(Faults, OddLinesGiveTheirCells)
{
    static const char odd[] = " 5\r\nabc\r\n2.5\r\n3.5\r\n12xyz\n\r7\0\x01\x02\r\n 0019 ";
    writeFile("odd.txt", QByteArray(odd, sizeof odd - 1));
    open();
    choose("odd.txt");
    // 5, 0 (no digits), 2, 4, 12, 7 and 19; a lone LF and a lone CR end lines too.
    const std::set<int> expected{5, 0, 2, 4, 12, 7, 19};
    for (int i = 0; i < GridSize::textCellCount; ++i)
        EXPECT_EQ(tracer().grid().state(i) == Blue, expected.count(i) == 1) << i;
}

TEST_F(Faults, NamesWithOtherLettersAndOuterBlanksRoundTrip)
{
    open();
    for (const std::string name : {" Åre ", "東京"}) {
        SCOPED_TRACE(name);
        press(Qt::LeftButton, cellCentre(19, int(name.size())));
        release(Qt::LeftButton, cellCentre(19, int(name.size())));
        dialogs.inputs = {name};
        click("saveAs");
        const QString file = QString::fromStdString(name) + ".txt";
        EXPECT_EQ(readFile(file), imageBytes({380 + int(name.size())}));
        choose(file);
        EXPECT_EQ(caption("imageName"), QString::fromStdString(name));
        EXPECT_EQ(readFile("lastopened.dat"), QByteArray::fromStdString(name) + "\r\n");
        EXPECT_EQ(cell(19, int(name.size())), Blue);
        // Clear, so the next name starts from an empty grid.
        click("clear");
    }
}

} // namespace
} // namespace disctrace::testing
