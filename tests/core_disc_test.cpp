/*
 * Checks a disc made of two rings of cells: where they stand as the centre moves, which looks they
 * take, which ring positions the heading puts on each arc, and what an attached observer is told.
 * The fixture sets up the rings of a disc with the default radius 4, and its tests then set
 * heading, place and visibility independently of one another. The body ring's look depends on both
 * the heading's arcs and on being shown, so the arc tests read it from a shown copy. The radius
 * tests build discs of their own, since ring sizes, margin and numbering all follow from the
 * radius.
 */
#include "disc/disc.h"
#include "grid/cellgrid.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

using namespace disctrace;

namespace {

struct DiscFixture : ::testing::Test {
    Disc disc;

    // Leaves both rings hidden at their design place with no heading taken yet, which the start-up
    // test relies on.
    void SetUp() override { disc.setUpRings(); }
    const std::vector<Offset>& bodyRing() const { return disc.shape().bodyRing(); }
    const std::vector<Offset>& contactRing() const { return disc.shape().contactRing(); }
    int bodyRingSize() const { return disc.shape().bodyRingSize(); }
    int contactRingSize() const { return disc.shape().contactRingSize(); }
    // Heading::facing fills in the left side from the forward direction, so the two can't
    // disagree. Tests that want a mismatched or empty heading call setHeading directly.
    void head(Offset forward) { disc.setHeading(Heading::facing(forward)); }
    // The body ring cells on the front arc; the others are the rest.
    std::vector<int> redBodyShapes() const
    {
        std::vector<int> red;
        // Works on a copy, so asking for the arc doesn't show the rings of the disc under test.
        Disc shown = disc;
        shown.show();
        for (int i = 0; i < bodyRingSize(); ++i) {
            if (shown.bodyCell(i).look == RingLook::FrontArc)
                red.push_back(i);
            else
                EXPECT_EQ(shown.bodyCell(i).look, RingLook::Rest) << i;
        }
        return red;
    }
};

TEST_F(DiscFixture, RingTablesHaveNoOffsetInCommonAndRunClockwiseFromNorth)
{
    ASSERT_EQ(bodyRingSize(), 16);
    ASSERT_EQ(contactRingSize(), 20);
    // On 16 body cells the quarters fall at 0, 4, 8 and 12, on 20 contact cells at 0, 5, 10 and
    // 15.
    EXPECT_EQ(bodyRing()[0], (Offset{-3, 0}));
    EXPECT_EQ(bodyRing()[4].dCol, 3);
    EXPECT_EQ(bodyRing()[8], (Offset{3, 0}));
    EXPECT_EQ(bodyRing()[12].dCol, -3);
    EXPECT_EQ(contactRing()[0], (Offset{-4, 0}));
    EXPECT_EQ(contactRing()[5].dCol, 4);
    EXPECT_EQ(contactRing()[10], (Offset{4, 0}));
    EXPECT_EQ(contactRing()[15].dCol, -4);
    for (const Offset& b : bodyRing())
        for (const Offset& c : contactRing())
            EXPECT_NE(b, c) << b.dRow << "," << b.dCol;
}

TEST_F(DiscFixture, StartUpHidesBothRingsAboveTheCellsBodyInFront)
{
    EXPECT_EQ(disc.contactRadius(), 4);
    EXPECT_EQ(disc.contactRadius(), disc.shape().radius());
    EXPECT_EQ(disc.marginCells(), 2 * disc.contactRadius()); // 8 cells around the image
    for (int i = 0; i < contactRingSize(); ++i)
        EXPECT_EQ(disc.contactCell(i).look, RingLook::Hidden);
    for (int i = 0; i < bodyRingSize(); ++i)
        EXPECT_EQ(disc.bodyCell(i).look, RingLook::Hidden);
    // The body ring is drawn after the contact ring, in front of it.
    EXPECT_GT(disc.firstBodyCell(), contactRingSize() - 1);
    // Shown before any heading, the whole body ring is on the front arc.
    disc.show();
    for (int i = 0; i < bodyRingSize(); ++i)
        EXPECT_EQ(disc.bodyCell(i).look, RingLook::FrontArc);
    disc.hide();
    // The design place: around (6, -4), while the centre still reads (0, 0).
    EXPECT_EQ(disc.bodyCell(0).at, (Cell{3, -4}));
    // Contact cell 0 lies 4 above the design row 6, so in row 2; body cell 0, at 3 above, was in
    // row 3.
    EXPECT_EQ(disc.contactCell(0).at.row, 2);
    EXPECT_EQ(disc.centre().row, 0);
    EXPECT_EQ(disc.centre().col, 0);
}

TEST_F(DiscFixture, ArcsPerHeading)
{
    struct Case {
        Offset heading;
        Arcs arcs;
        std::vector<int> red;
    };
    const Case cases[] = {
        // Front and left body arcs, then back, front, left and side contact arcs.
        {North, {{13, 19}, {9, 15}, {7, 9}, {17, 23}, {12, 18}, {14, 16}}, {0, 1, 2, 3, 13, 14, 15}},
        {East, {{1, 7}, {13, 19}, {11, 13}, {2, 8}, {17, 23}, {19, 21}}, {1, 2, 3, 4, 5, 6, 7}},
        {South, {{5, 11}, {1, 7}, {15, 17}, {7, 13}, {2, 8}, {4, 6}}, {5, 6, 7, 8, 9, 10, 11}},
        {West, {{9, 15}, {5, 11}, {3, 5}, {12, 18}, {7, 13}, {9, 11}}, {9, 10, 11, 12, 13, 14, 15}},
    };
    for (const Case& c : cases) {
        head(c.heading);
        // The bounds may pass the ring's end while the red list can't: facing north, 13 to 19
        // shows up as 0 to 3 and 13 to 15, ascending because the ring is scanned from 0.
        EXPECT_EQ(disc.arcs(), c.arcs) << c.heading.dRow << "," << c.heading.dCol;
        EXPECT_EQ(redBodyShapes(), c.red) << c.heading.dRow << "," << c.heading.dCol;
    }
}

TEST_F(DiscFixture, ArcsRecogniseDColFirstAndKeepTheirBoundsOtherwise)
{
    // Not a heading: the bounds stay (all 0 after start-up), the ring is restyled.
    disc.setHeading(Heading{});
    EXPECT_EQ(disc.arcs(), Arcs{});
    // Bounds of 0 to 0 still include position 0, so one cell is on the front arc and not none.
    EXPECT_EQ(redBodyShapes(), std::vector<int>{0});

    // Facing west the front body arc starts at 9, so the 1 read below must come from (1, 1) being
    // taken as east.
    head(West);
    // dCol decides first: (1, 1) reads as east, (5, 0) as nothing.
    const Offset left = disc.heading().left;
    disc.setHeading({{1, 1}, left});
    EXPECT_EQ(disc.arcs().frontBody.first, 1);
    disc.setHeading({{5, 0}, left});
    // Neither reset to 0 nor back at west's 9: an unrecognised direction keeps the bounds of the
    // last one that was recognised.
    EXPECT_EQ(disc.arcs().frontBody.first, 1);
}

TEST_F(DiscFixture, TurnsFromEast)
{
    head(East);
    EXPECT_EQ(disc.heading().left, North);
    disc.turnLeft();
    EXPECT_EQ(disc.heading().forward, North);
    EXPECT_EQ(disc.heading().left, West);
    // Starts from east again, so that the right turn is tested by itself and not as the undoing of
    // the left one.
    head(East);
    disc.turnRight();
    EXPECT_EQ(disc.heading().forward, South);
    EXPECT_EQ(disc.heading().left, East);
}

TEST_F(DiscFixture, TurnsComeBackRound)
{
    for (Offset start : {North, East, South, West}) {
        head(start);
        const Arcs arcs = disc.arcs();
        const Offset left = disc.heading().left;
        // Four quarter turns make a full lap. Comparing the arcs as well as the direction would
        // show bounds that drift by a ring's length per lap.
        for (int k = 0; k < 4; ++k)
            disc.turnLeft();
        EXPECT_EQ(disc.heading().forward, start);
        EXPECT_EQ(disc.heading().left, left);
        EXPECT_EQ(disc.arcs(), arcs);
        disc.turnLeft();
        disc.turnRight();
        EXPECT_EQ(disc.heading().forward, start);
        EXPECT_EQ(disc.arcs(), arcs);
        for (int k = 0; k < 4; ++k)
            disc.turnRight();
        EXPECT_EQ(disc.heading().forward, start);
    }
}

TEST_F(DiscFixture, MovesRoundTripWithoutTurning)
{
    head(South);
    // Moved after the heading is set, and the arcs are kept from here, so the final comparison
    // shows that steps in all four directions leave them alone.
    disc.moveTo({5, 7});
    const Arcs arcs = disc.arcs();
    disc.stepForward();
    // Facing south a step forward adds a row, 5 to 6.
    EXPECT_EQ(disc.centre().row, 6);
    disc.stepBack();
    EXPECT_EQ(disc.centre().row, 5);
    disc.stepLeft();
    EXPECT_EQ(disc.centre().col, 8); // heading south, the left is east
    disc.stepRight();
    EXPECT_EQ(disc.centre().col, 7);
    EXPECT_EQ(disc.heading().forward, South);
    EXPECT_EQ(disc.arcs(), arcs);
}

TEST_F(DiscFixture, MoveToPlacesEveryShape)
{
    // A centre above the grid's top row is accepted and the rings follow without clamping: body
    // cell 0 lands in row -4 - 3 = -7 and contact cell 0 in row -8.
    disc.moveTo({-4, 10});
    EXPECT_EQ(disc.bodyCell(0).at, (Cell{-7, 10}));
    EXPECT_EQ(disc.contactCell(0).at.row, -8);
    EXPECT_EQ(disc.centre().row, -4);
    EXPECT_EQ(disc.centre().col, 10);
    for (int i = 0; i < bodyRingSize(); ++i)
        EXPECT_EQ(disc.bodyCell(i).at, (Cell{-4, 10} + bodyRing()[std::size_t(i)])) << i;
    for (int i = 0; i < contactRingSize(); ++i)
        EXPECT_EQ(disc.contactCell(i).at, (Cell{-4, 10} + contactRing()[std::size_t(i)])) << i;
}

TEST_F(DiscFixture, ShowShowsTheBodyRingOnlyAndHideHidesBoth)
{
    disc.show();
    for (int i = 0; i < bodyRingSize(); ++i)
        EXPECT_NE(disc.bodyCell(i).look, RingLook::Hidden);
    for (int i = 0; i < contactRingSize(); ++i)
        EXPECT_EQ(disc.contactCell(i).look, RingLook::Hidden);
    disc.hide();
    // ringCells holds the contact ring and the body ring together, so this one loop covers both.
    for (const RingCell& r : disc.ringCells())
        EXPECT_EQ(r.look, RingLook::Hidden);
}

// A copy of the disc, as the run record keeps of its looks, reports to no
// view; an assignment keeps the target's.
TEST_F(DiscFixture, ACopyCarriesNoObserverAndAnAssignmentKeepsTheTargets)
{
    struct Counter : DiscObserver {
        int changes = 0;
        void ringCellChanged(int, Cell) override { ++changes; }
    };
    // Two counters, so that a report sent to the wrong observer can be told from one that was
    // never sent.
    Counter watched, other;
    disc.setObserver(&watched);

    Disc copy = disc;
    copy.moveTo({5, 5});
    copy.show();
    EXPECT_EQ(watched.changes, 0);

    Disc target;
    target.setObserver(&other);
    // Takes over the cells of disc but goes on reporting to other, as the show that follows
    // proves.
    target = disc;
    target.show();
    EXPECT_GT(other.changes, 0);
    EXPECT_EQ(watched.changes, 0);
    // The source of the copy and of the assignment is still watched. This also shows that the
    // zeros above were not due to an observer that was never attached.
    disc.show();
    EXPECT_GT(watched.changes, 0);
}

TEST(DiscRadius, TheDiscTakesItsRadiusClampedToTheShapes)
{
    struct Case {
        int asked, radius, contactCells, bodyCells;
    };
    // Cell counts follow from the reach: radius 8 reaches 11, so 4 * 11 = 44 contact and 4 * 10 =
    // 40 body cells; 99 is clamped to 64, which reaches 90, so 360 and 356. Radius 1 has the
    // centre as its one body cell.
    const Case cases[] = {{4, 4, 20, 16}, {1, 1, 8, 1}, {8, 8, 44, 40}, {0, 1, 8, 1}, {99, 64, 360, 356}};
    for (const Case& c : cases) {
        Disc disc(c.asked);
        EXPECT_EQ(disc.radius(), c.radius) << c.asked;
        EXPECT_EQ(disc.contactRadius(), c.radius) << c.asked;
        EXPECT_EQ(disc.marginCells(), 2 * c.radius) << c.asked;
        EXPECT_EQ(disc.ringCellCount(), c.contactCells + c.bodyCells) << c.asked;
        EXPECT_EQ(disc.firstBodyCell(), c.contactCells) << c.asked;
        // Centred on (0, 0), the place of a ring cell equals its offset. Body cell 0 is then in
        // row 1 - radius, which at radius 1 is the centre itself.
        disc.moveTo({0, 0});
        EXPECT_EQ(disc.contactCell(0).at, (Cell{std::int16_t(-c.radius), 0})) << c.asked;
        EXPECT_EQ(disc.bodyCell(0).at, (Cell{std::int16_t(1 - c.radius), 0})) << c.asked;
    }
    EXPECT_EQ(Disc().radius(), 4);
}

// A new radius hides the old rings while they still stand, so a view wipes
// their cells, and then looks as at start-up, with the arcs of the heading.
TEST(DiscRadius, ANewRadiusHidesTheRingsAndResetsTheLook)
{
    struct Watcher : DiscObserver {
        const Disc* disc = nullptr;
        std::set<std::pair<int, int>> wiped;
        void ringCellChanged(int ringCell, Cell oldPlace) override
        {
            // An observer may look the ring cell up while it is being told, so the index has to be
            // in range at that moment.
            ASSERT_LT(ringCell, disc->ringCellCount());
            wiped.insert({oldPlace.row, oldPlace.col});
        }
    } watcher;
    Disc disc;
    watcher.disc = &disc;
    disc.setUpRings();
    disc.setHeading(Heading::facing(East));
    disc.moveTo({10, 10});
    disc.show();
    // Attached after the moving and showing, so that wiped holds just the places reported by
    // setRadius.
    disc.setObserver(&watcher);
    // A copy, since setRadius replaces the rings this is compared with.
    const std::vector<RingCell> before = disc.ringCells();

    disc.setRadius(7);
    EXPECT_EQ(disc.radius(), 7);
    // Radius 7 reaches 9: 36 contact cells and 32 body cells.
    EXPECT_EQ(disc.ringCellCount(), 4 * 9 + 4 * 8);
    EXPECT_EQ(disc.arcs(), *disc.shape().arcsFacing(East));
    EXPECT_EQ(disc.centre(), (Cell{10, 10}));
    for (const RingCell& r : before) {
        // Hidden cells, here the contact ring, have nothing on screen to wipe.
        if (r.shown()) {
            EXPECT_TRUE(watcher.wiped.contains({r.at.row, r.at.col})) << r.at.row << "," << r.at.col;
        }
    }
    for (const RingCell& r : disc.ringCells())
        EXPECT_FALSE(r.shown());
    disc.show();
    // The whole ring is on the front arc although the arcs are already those of east: the looks
    // are not restyled by the heading until it is set again.
    for (int i = 0; i < disc.shape().bodyRingSize(); ++i)
        EXPECT_EQ(disc.bodyCell(i).look, RingLook::FrontArc) << i;

    // Not a heading: no arcs of the old radius stay behind.
    disc.setHeading(Heading{});
    disc.setRadius(3);
    // East's bounds for radius 7 would point at the wrong cells of a smaller ring, so they are
    // cleared when no heading can replace them.
    EXPECT_EQ(disc.arcs(), Arcs{});
    EXPECT_FALSE(disc.looksLike(Disc(7)));
}

} // namespace
