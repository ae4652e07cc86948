// The reload of an image: odd lines, a line that stops the reading, a missing
// file and a read error, and what each leaves of the grid and the disc; and
// a copy of another image put in place of the one shown.
#include "files_fixture.h"
#include "grid/imagefolder.h"

#include <QFile>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace disctrace;
using namespace disctrace::testing;

namespace {

TEST_F(Files, LettersAndEmptyLinesPaintCellZero)
{
    put("odd.txt", "5\r\nabc\r\n7\r\n\r\n");
    tracer.nameImage("odd");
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
    const Disc before = tracer.disc();
    // Cell 3 is a blue border cell: a start search would have moved the disc.
    put("stop.txt", std::string(" 3 \r\n 44 \r\n") + GetParam() + "\r\n 5 \r\n");
    tracer.nameImage("stop");
    tracer.requireStart();
    const int files = openFiles();

    EXPECT_EQ(tracer.reload(), StartOutcome::Skipped);

    EXPECT_EQ(blueCells(), (std::vector<int>{3, 44}));
    EXPECT_EQ(tracer.disc().centre().row, before.centre().row);
    EXPECT_EQ(tracer.disc().centre().col, before.centre().col);
    EXPECT_EQ(tracer.disc().heading().forward, before.heading().forward);
    EXPECT_TRUE(bodyRingVisible());
    EXPECT_TRUE(tracer.startDue());
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(tracer.document().saveState(), SaveState::Saved);
    EXPECT_EQ(openFiles(), files);

    // Nothing holds the file: it can be written over at once.
    ASSERT_TRUE(tracer.save());
    EXPECT_EQ(bytesOf("stop.txt"), " 3 \r\n 44 \r\n");
}

INSTANTIATE_TEST_SUITE_P(Files, StopLine, ::testing::Values("400", "-1", " 399.5", "123456789012345678901234567890"),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(Files, MissingNamedFileLeavesAWhiteGridSavedAndTheDiscWhereItWas)
{
    placeDiscFrom("base");
    const Cell at{tracer.disc().centre().row, tracer.disc().centre().col};
    tracer.nameImage("nothere");
    tracer.markUnsaved();
    ASSERT_TRUE(QFile::remove(path(autosaveFileName)) || !QFile::exists(path(autosaveFileName)));

    // Unsaved: the autosave file is looked for, and the state stays unsaved.
    tracer.requireStart();
    EXPECT_EQ(tracer.reload(), StartOutcome::NotOpened);
    EXPECT_EQ(tracer.document().saveState(), SaveState::Unsaved);
    EXPECT_TRUE(blueCells().empty());

    // Not unsaved: the named file, and the state becomes saved before it fails.
    tracer.markSaved();
    tracer.setCell(7, Blue);
    EXPECT_EQ(tracer.reload(), StartOutcome::NotOpened);
    EXPECT_EQ(tracer.document().saveState(), SaveState::Saved);
    EXPECT_TRUE(blueCells().empty());
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ((Cell{tracer.disc().centre().row, tracer.disc().centre().col}), at);
    EXPECT_TRUE(bodyRingVisible());
    EXPECT_TRUE(tracer.startDue());
}

// A read that fails keeps the cells read so far and leaves the disc
// alone, as for a file that could not be opened.
TEST_F(Files, ReadErrorEndsTheReloadLeavingTheDiscAlone)
{
    // Reading this file fails at once with an input/output error.
    const std::string failing = "/proc/self/mem";
    if (!QFile::exists(QString::fromStdString(failing)))
        GTEST_SKIP() << "no file here whose reading fails";
    const ImageRead read = ImageFolder::readImage(failing);
    if (!read.opened)
        GTEST_SKIP() << "the failing file can't be opened here";
    EXPECT_TRUE(read.failed);
    EXPECT_TRUE(read.cells.none());

    placeDiscFrom("base");
    const Cell at{tracer.disc().centre().row, tracer.disc().centre().col};
    tracer.requireStart();
    EXPECT_EQ(tracer.reloadFrom(failing), StartOutcome::Skipped);
    EXPECT_TRUE(dialogs.messages.empty()) << "no start search";
    EXPECT_TRUE(bodyRingVisible()) << "not hidden as for an empty file";
    EXPECT_EQ((Cell{tracer.disc().centre().row, tracer.disc().centre().col}), at);
}

// A copy of another image replaces the one shown as a new size does: the
// view hears of the size, not of each cell, and of each cell changed after.
TEST_F(Files, ACopiedImageIsShownAsANewSize)
{
    struct View : ImageObserver {
        int cells = 0;
        int sizes = 0;
        void cellChanged(int) override { ++cells; }
        void sizeChanged() override { ++sizes; }
    } view;
    tracer.setObservers(&view, nullptr);
    CellGrid image;
    image.resize({30, 10});
    image.setState(7, Blue);

    tracer.setImage(image);
    EXPECT_EQ(view.sizes, 1);
    EXPECT_EQ(view.cells, 0);
    EXPECT_EQ(gridText(tracer.grid()), gridText(image));
    tracer.setCell(8, Blue);
    EXPECT_EQ(view.cells, 1);
    tracer.setObservers(nullptr, nullptr);
}

} // namespace
