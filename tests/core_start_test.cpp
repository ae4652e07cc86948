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
        tracer.disc.setUpRings();
        tracer.startRow = -1;
    }
    void blue(std::initializer_list<std::pair<int, int>> cells)
    {
        for (auto [r, c] : cells)
            tracer.grid.setColour(r * 20 + c, Blue);
    }
    bool bodyVisible() const
    {
        for (int i = 0; i < bodyRingSize; ++i)
            if (!tracer.disc.cir(i).visible)
                return false;
        for (int i = 0; i < contactRingSize; ++i)
            if (tracer.disc.con(i).visible)
                return false;
        return true;
    }
};

struct StartCase {
    const char* name;
    std::vector<std::pair<int, int>> blue;
    Cell start;
    Dir forward, left;
};

class StartPlacement : public StartFixture, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartPlacement, FindsTheFirstBlueBorderCell)
{
    const StartCase& c = GetParam();
    for (auto [r, col] : c.blue)
        tracer.grid.setColour(r * 20 + col, Blue);
    EXPECT_EQ(tracer.setcirctostart(), StartOutcome::Placed);
    const Cell centre{std::int16_t(c.start.row - c.left.dRow * 4), std::int16_t(c.start.col - c.left.dCol * 4)};
    EXPECT_EQ(tracer.disc.startCenter, centre);
    EXPECT_EQ(tracer.disc.centerRow, centre.row);
    EXPECT_EQ(tracer.disc.centerCol, centre.col);
    EXPECT_EQ(tracer.disc.forwardDir, c.forward);
    EXPECT_EQ(tracer.disc.leftDir, c.left);
    EXPECT_EQ(tracer.startRow, c.start.row);
    EXPECT_NE(tracer.disc.arcs, Arcs{});
    EXPECT_TRUE(bodyVisible());
    EXPECT_TRUE(dialogs.messages.empty());
}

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
    tracer.setcirctostart();
    EXPECT_EQ(tracer.disc.startCenter, (Cell{23, 7}));
}

TEST_F(StartFixture, NoBlueBorderCellShowsTheMessageAndMovesNothing)
{
    // Inside only, and a border of DarkGreen edge cells: neither is a start.
    blue({{10, 10}});
    tracer.grid.setColour(19 * 20 + 3, DarkGreen);
    tracer.grid.setColour(5 * 20 + 19, DarkGreen);
    tracer.disc.forwardDir = West;
    tracer.disc.leftDir = South;
    tracer.disc.SetBumpers();
    tracer.disc.movecir(3, 30);
    tracer.disc.startCenter = {3, 30};
    const Arcs arcs = tracer.disc.arcs;
    bool hiddenWhileAsked = false;
    dialogs.onMessage = [&] { hiddenWhileAsked = !tracer.disc.cir(0).visible; };

    EXPECT_EQ(tracer.setcirctostart(), StartOutcome::None);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0],
              "You should have at least 2 blue edge pixels with a semi-continuous path between them.");
    EXPECT_EQ(dialogs.buttons[0], Dialogs::Buttons::Ok);
    EXPECT_TRUE(hiddenWhileAsked);
    EXPECT_EQ(tracer.startRow, -1);
    EXPECT_EQ(tracer.disc.centerRow, 3);
    EXPECT_EQ(tracer.disc.centerCol, 30);
    EXPECT_EQ(tracer.disc.forwardDir, West);
    EXPECT_EQ(tracer.disc.leftDir, South);
    EXPECT_EQ(tracer.disc.startCenter, (Cell{3, 30}));
    EXPECT_EQ(tracer.disc.arcs, arcs);
    EXPECT_TRUE(bodyVisible());

    // Still due: the next search asks again.
    tracer.setcirctostart();
    EXPECT_EQ(dialogs.messages.size(), 2u);
}

TEST_F(StartFixture, NothingHappensWhenNoStartIsDue)
{
    blue({{19, 7}});
    tracer.setcirctostart();
    tracer.disc.circoff();
    tracer.grid.setColour(19 * 20 + 7, White);
    blue({{19, 2}});
    tracer.disc.MoveForward();
    EXPECT_EQ(tracer.setcirctostart(), StartOutcome::Kept);
    EXPECT_EQ(tracer.disc.centerCol, 8);
    EXPECT_EQ(tracer.disc.startCenter, (Cell{23, 7}));
    EXPECT_FALSE(tracer.disc.cir(0).visible);
    EXPECT_TRUE(dialogs.messages.empty());
}

} // namespace
