/*
 * Checks where the search for a start puts the disc on a 20 x 20 image, and what it leaves alone
 * when it finds no start or none is due. The tests paint cells, call placeAtStart and read the
 * outcome, the disc and the recorded start back from one tracer, whose boxes go to scripted
 * dialogs. The search acts just while a start is due, so the fixture asks for one before the
 * test's body runs.
 */
#include "follower/tracer.h"
#include "fakes.h"
#include "grid/memoryimagefolder.h"

#include <gtest/gtest.h>

using namespace disctrace;
using namespace disctrace::testing;

namespace {

struct StartFixture : ::testing::Test {
    ScriptedDialogs dialogs;
    FakeClock clock;
    FakePump pump{clock};
    Tracer tracer{std::make_unique<MemoryImageFolder>(), dialogs, clock, pump};

    void SetUp() override
    {
        tracer.setUpRings();
        tracer.requireStart();
    }
    void blue(std::initializer_list<std::pair<int, int>> cells)
    {
        // The index is row * 20 + column: {19, 7} paints cell 387.
        for (auto [r, c] : cells)
            tracer.setCell(r * 20 + c, Blue);
    }
    // True when the whole body ring is shown and the whole contact ring is hidden; one cell that
    // differs in either ring makes it false.
    bool bodyVisible() const
    {
        for (int i = 0; i < tracer.disc().shape().bodyRingSize(); ++i)
            if (!tracer.disc().bodyCell(i).shown())
                return false;
        for (int i = 0; i < tracer.disc().shape().contactRingSize(); ++i)
            if (tracer.disc().contactCell(i).shown())
                return false;
        return true;
    }
};

struct StartCase {
    const char* name;
    std::vector<std::pair<int, int>> blue;
    Cell start;
    Offset forward, left;
};

// StartFixture already is a Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring a second Test base.
class StartPlacement : public StartFixture, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartPlacement, FindsTheFirstBlueBorderCell)
{
    const StartCase& c = GetParam();
    for (auto [r, col] : c.blue)
        tracer.setCell(r * 20 + col, Blue);
    EXPECT_EQ(tracer.placeAtStart(), StartOutcome::Placed);
    // The centre lies four cells from the start, away from the left side. For {19, 7} with left
    // North (dRow -1) that is row 19 + 4 = 23, column 7.
    const Cell centre{std::int16_t(c.start.row - c.left.dRow * 4), std::int16_t(c.start.col - c.left.dCol * 4)};
    EXPECT_EQ(tracer.startCentre(), centre);
    EXPECT_EQ(tracer.disc().centre().row, centre.row);
    EXPECT_EQ(tracer.disc().centre().col, centre.col);
    EXPECT_EQ(tracer.disc().heading().forward, c.forward);
    EXPECT_EQ(tracer.disc().heading().left, c.left);
    EXPECT_EQ(tracer.startRow(), c.start.row);
    EXPECT_NE(tracer.disc().arcs(), Arcs{});
    EXPECT_TRUE(bodyVisible());
    EXPECT_TRUE(dialogs.messages.empty());
}

// The two-cell cases fix the order and direction of the walk, the one-cell cases which side owns a
// corner. In RightRunsUpward {4, 19} is painted first, yet {12, 19} is the start: the order of
// painting doesn't count.
INSTANTIATE_TEST_SUITE_P(
    Border, StartPlacement,
    ::testing::Values(StartCase{"BottomBeforeRight", {{19, 7}, {5, 19}}, {19, 7}, East, North},
                      StartCase{"RightRunsUpward", {{4, 19}, {12, 19}}, {12, 19}, North, West},
                      StartCase{"TopRunsLeftward", {{0, 2}, {0, 15}}, {0, 15}, West, South},
                      StartCase{"LeftRunsDownward", {{4, 0}, {12, 0}}, {4, 0}, South, East},
                      StartCase{"TopLeftCornerIsTop", {{0, 0}}, {0, 0}, West, South},
                      StartCase{"TopRightCornerIsRight", {{0, 19}}, {0, 19}, North, West},
                      StartCase{"BottomRightCornerIsBottom", {{19, 19}}, {19, 19}, East, North},
                      StartCase{"BottomLeftCornerIsBottom", {{19, 0}}, {19, 0}, East, North}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartFixture, StartCentresLieOnTheOuterLimit)
{
    blue({{19, 7}});
    tracer.placeAtStart();
    EXPECT_EQ(tracer.startCentre(), (Cell{23, 7}));
}

TEST_F(StartFixture, NoBlueBorderCellShowsTheMessageAndMovesNothing)
{
    // Inside only, and a border of DarkGreen edge cells: neither is a start.
    blue({{10, 10}});
    tracer.setCell(19 * 20 + 3, DarkGreen);
    tracer.setCell(5 * 20 + 19, DarkGreen);
    // A pose that no search would give, so that the checks below can tell that nothing moved.
    tracer.placeDisc({3, 30}, Heading::facing(West));
    tracer.setStart(0, {3, 30});
    tracer.requireStart(); // due, the old start centre kept
    const Arcs arcs = tracer.disc().arcs();
    bool hiddenWhileAsked = false;
    // The disc is hidden just while the box is open and shown again when placeAtStart returns, so
    // it has to be looked at from inside the box's callback.
    dialogs.onMessage = [&] { hiddenWhileAsked = !tracer.disc().bodyCell(0).shown(); };

    EXPECT_EQ(tracer.placeAtStart(), StartOutcome::None);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0],
              "You should have at least 2 blue edge pixels with a semi-continuous path between them.");
    EXPECT_EQ(dialogs.buttons[0], Dialogs::Buttons::Ok);
    EXPECT_TRUE(hiddenWhileAsked);
    EXPECT_TRUE(tracer.startDue());
    EXPECT_EQ(tracer.disc().centre().row, 3);
    EXPECT_EQ(tracer.disc().centre().col, 30);
    EXPECT_EQ(tracer.disc().heading().forward, West);
    EXPECT_EQ(tracer.disc().heading().left, South);
    EXPECT_EQ(tracer.startCentre(), (Cell{3, 30}));
    EXPECT_EQ(tracer.disc().arcs(), arcs);
    EXPECT_TRUE(bodyVisible());

    // Still due: the next search asks again.
    tracer.placeAtStart();
    EXPECT_EQ(dialogs.messages.size(), 2u);
}

TEST_F(StartFixture, NothingHappensWhenNoStartIsDue)
{
    blue({{19, 7}});
    tracer.placeAtStart();
    tracer.hideDisc();
    tracer.setCell(19 * 20 + 7, White);
    blue({{19, 2}});
    // One step East of {23, 7} is column 8. A search that ran would go to the new blue cell at
    // column 2, so finding the disc still at column 8 shows that none did.
    tracer.placeDisc(tracer.disc().centre() + tracer.disc().heading().forward, tracer.disc().heading());
    EXPECT_EQ(tracer.placeAtStart(), StartOutcome::Kept);
    EXPECT_EQ(tracer.disc().centre().col, 8);
    EXPECT_EQ(tracer.startCentre(), (Cell{23, 7}));
    EXPECT_FALSE(tracer.disc().bodyCell(0).shown());
    EXPECT_TRUE(dialogs.messages.empty());
}

} // namespace
