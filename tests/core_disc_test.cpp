#include "disc/disc.h"
#include "grid/cellgrid.h"

#include <gtest/gtest.h>

using namespace disctrace;

namespace {

struct DiscFixture : ::testing::Test {
    CellGrid grid;
    Disc disc{grid};

    void SetUp() override { disc.setUpRings(); }
    void head(Dir forward)
    {
        disc.forwardDir = forward;
        disc.leftDir = {std::int16_t(-forward.dCol), forward.dRow};
        disc.SetBumpers();
    }
    // The body ring shapes in red, width 5.
    std::vector<int> redBodyShapes() const
    {
        std::vector<int> red;
        for (int i = 0; i < bodyRingSize; ++i) {
            const RingShape& s = disc.cir(i);
            if (s.border == Red) {
                EXPECT_EQ(s.borderWidth, 5) << i;
                red.push_back(i);
            } else {
                EXPECT_EQ(s.border, Orange) << i;
                EXPECT_EQ(s.borderWidth, 3) << i;
            }
        }
        return red;
    }
};

TEST_F(DiscFixture, RingTablesHaveNoOffsetInCommonAndRunClockwiseFromNorth)
{
    EXPECT_EQ(cirRow[0], -3);
    EXPECT_EQ(cirCol[4], 3);
    EXPECT_EQ(cirRow[8], 3);
    EXPECT_EQ(cirCol[12], -3);
    EXPECT_EQ(conRow[0], -4);
    EXPECT_EQ(conCol[5], 4);
    EXPECT_EQ(conRow[10], 4);
    EXPECT_EQ(conCol[15], -4);
    for (int b = 0; b < bodyRingSize; ++b)
        for (int c = 0; c < contactRingSize; ++c)
            EXPECT_FALSE(cirRow[b] == conRow[c] && cirCol[b] == conCol[c]) << b << " " << c;
}

TEST_F(DiscFixture, StartUpHidesBothRingsAboveTheCellsBodyInFront)
{
    EXPECT_EQ(disc.contactRadius, 4);
    int lowestBody = INT32_MAX, highestContact = 0;
    for (int i = 0; i < contactRingSize; ++i) {
        EXPECT_FALSE(disc.con(i).visible);
        EXPECT_EQ(disc.con(i).border, Yellow);
        EXPECT_EQ(disc.con(i).borderWidth, 5);
        EXPECT_GT(disc.con(i).stacking, 0);
        highestContact = std::max(highestContact, disc.con(i).stacking);
    }
    for (int i = 0; i < bodyRingSize; ++i) {
        EXPECT_FALSE(disc.cir(i).visible);
        EXPECT_EQ(disc.cir(i).border, Red);
        EXPECT_EQ(disc.cir(i).borderWidth, 5);
        lowestBody = std::min(lowestBody, disc.cir(i).stacking);
    }
    EXPECT_GT(lowestBody, highestContact);
    // The design place: around (6, -4), while the centre still reads (0, 0).
    EXPECT_EQ(disc.cir(0).left, 2880 + 360 * -4);
    EXPECT_EQ(disc.cir(0).top, 2880 + 360 * 3);
    EXPECT_EQ(disc.con(0).top, 2880 + 360 * 2);
    EXPECT_EQ(disc.centerRow, 0);
    EXPECT_EQ(disc.centerCol, 0);
}

TEST_F(DiscFixture, SetBumpersPerHeading)
{
    struct Case {
        Dir heading;
        Arcs arcs;
        std::vector<int> red;
    };
    const Case cases[] = {
        {North, {13, 19, 9, 15, 7, 9, 17, 23, 12, 18, 14, 16}, {0, 1, 2, 3, 13, 14, 15}},
        {East, {1, 7, 13, 19, 11, 13, 2, 8, 17, 23, 19, 21}, {1, 2, 3, 4, 5, 6, 7}},
        {South, {5, 11, 1, 7, 15, 17, 7, 13, 2, 8, 4, 6}, {5, 6, 7, 8, 9, 10, 11}},
        {West, {9, 15, 5, 11, 3, 5, 12, 18, 7, 13, 9, 11}, {9, 10, 11, 12, 13, 14, 15}},
    };
    for (const Case& c : cases) {
        head(c.heading);
        EXPECT_EQ(disc.arcs, c.arcs) << c.heading.dRow << "," << c.heading.dCol;
        EXPECT_EQ(redBodyShapes(), c.red) << c.heading.dRow << "," << c.heading.dCol;
    }
}

TEST_F(DiscFixture, SetBumpersRecognisesDColFirstAndKeepsBoundsOtherwise)
{
    // Not a heading: the bounds stay (all 0 after start-up), the ring is restyled.
    disc.forwardDir = {0, 0};
    disc.SetBumpers();
    EXPECT_EQ(disc.arcs, Arcs{});
    EXPECT_EQ(redBodyShapes(), std::vector<int>{0});

    head(West);
    // dCol decides first: (1, 1) reads as east, (5, 0) as nothing.
    disc.forwardDir = {1, 1};
    disc.SetBumpers();
    EXPECT_EQ(disc.arcs.frontBodyFirst, 1);
    disc.forwardDir = {5, 0};
    disc.SetBumpers();
    EXPECT_EQ(disc.arcs.frontBodyFirst, 1);
}

TEST_F(DiscFixture, TurnsFromEast)
{
    head(East);
    EXPECT_EQ(disc.leftDir, North);
    disc.MakeLeftTheNewForward();
    EXPECT_EQ(disc.forwardDir, North);
    EXPECT_EQ(disc.leftDir, West);
    head(East);
    disc.MakeRightTheNewForward();
    EXPECT_EQ(disc.forwardDir, South);
    EXPECT_EQ(disc.leftDir, East);
}

TEST_F(DiscFixture, TurnsComeBackRound)
{
    for (Dir start : {North, East, South, West}) {
        head(start);
        const Arcs arcs = disc.arcs;
        const Dir left = disc.leftDir;
        for (int k = 0; k < 4; ++k)
            disc.MakeLeftTheNewForward();
        EXPECT_EQ(disc.forwardDir, start);
        EXPECT_EQ(disc.leftDir, left);
        EXPECT_EQ(disc.arcs, arcs);
        disc.MakeLeftTheNewForward();
        disc.MakeRightTheNewForward();
        EXPECT_EQ(disc.forwardDir, start);
        EXPECT_EQ(disc.arcs, arcs);
        for (int k = 0; k < 4; ++k)
            disc.MakeRightTheNewForward();
        EXPECT_EQ(disc.forwardDir, start);
    }
}

TEST_F(DiscFixture, MovesRoundTripWithoutTurning)
{
    head(South);
    disc.movecir(5, 7);
    const Arcs arcs = disc.arcs;
    disc.MoveForward();
    EXPECT_EQ(disc.centerRow, 6);
    disc.MoveBack();
    EXPECT_EQ(disc.centerRow, 5);
    disc.MoveLeft();
    EXPECT_EQ(disc.centerCol, 8); // heading south, the left is east
    disc.MoveRight();
    EXPECT_EQ(disc.centerCol, 7);
    EXPECT_EQ(disc.forwardDir, South);
    EXPECT_EQ(disc.arcs, arcs);
}

TEST_F(DiscFixture, MovecirPlacesEveryShape)
{
    disc.movecir(-4, 10);
    EXPECT_EQ(disc.cir(0).top, 360);
    EXPECT_EQ(disc.cir(0).left, 6480);
    EXPECT_EQ(disc.con(0).top, 0);
    EXPECT_EQ(disc.centerRow, -4);
    EXPECT_EQ(disc.centerCol, 10);
    for (int i = 0; i < bodyRingSize; ++i) {
        EXPECT_EQ(disc.cir(i).left, 2880 + 360 * (10 + cirCol[i]));
        EXPECT_EQ(disc.cir(i).top, 2880 + 360 * (-4 + cirRow[i]));
    }
    for (int i = 0; i < contactRingSize; ++i) {
        EXPECT_EQ(disc.con(i).left, 2880 + 360 * (10 + conCol[i]));
        EXPECT_EQ(disc.con(i).top, 2880 + 360 * (-4 + conRow[i]));
    }
}

TEST_F(DiscFixture, CirconShowsTheBodyRingOnlyAndCircoffHidesBoth)
{
    disc.circon();
    for (int i = 0; i < bodyRingSize; ++i)
        EXPECT_TRUE(disc.cir(i).visible);
    for (int i = 0; i < contactRingSize; ++i)
        EXPECT_FALSE(disc.con(i).visible);
    disc.circoff();
    for (const RingShape& s : disc.shapes())
        EXPECT_FALSE(s.visible);
}

} // namespace
