// The disc's shape at any radius: its two rims, their order, and the arcs
// of each heading.
#include "disc/discshape.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <numbers>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace disctrace;

namespace {

// The rims of radius 4, index for index, as the disc has always had them.
const std::vector<Offset> bodyRingOfRadius4{
    {-3, 0}, {-3, 1}, {-2, 2}, {-1, 3}, {0, 3}, {1, 3}, {2, 2}, {3, 1},
    {3, 0}, {3, -1}, {2, -2}, {1, -3}, {0, -3}, {-1, -3}, {-2, -2}, {-3, -1},
};
// Twenty cells, four for each unit of the reach, which is 5 at radius 4. Index 0 is straight above
// the centre and the quarter marks fall at 5, 10 and 15.
const std::vector<Offset> contactRingOfRadius4{
    {-4, 0}, {-4, 1}, {-3, 2}, {-2, 3}, {-1, 4}, {0, 4}, {1, 4}, {2, 3}, {3, 2}, {4, 1},
    {4, 0}, {4, -1}, {3, -2}, {2, -3}, {1, -4}, {0, -4}, {-1, -4}, {-2, -3}, {-3, -2}, {-4, -1},
};

// In clockwise order. The same four unit steps serve as side neighbours in rimOf and as headings
// in the arc tests.
constexpr std::array<Offset, 4> headings{North, East, South, West};

// Labels a failing check inside the loops over radii and headings. Left out, the heading prints as
// 0,0.
std::string named(int radius, Offset heading = {})
{
    return "radius " + std::to_string(radius) + " heading " + std::to_string(heading.dRow) + ","
           + std::to_string(heading.dCol);
}

// Dereferences without a check, so the heading has to be one that has arcs; for (0, 0) or (5, 0)
// arcsFacing gives null.
const Arcs& arcsOf(int radius, Offset heading) { return *DiscShape::ofRadius(radius).arcsFacing(heading); }

// The octagon of the rim: within a of the centre along a row and a column,
// within t along both.
bool inOctagon(Offset o, int a, int t)
{
    // With a = 4 and t = 5, (3, 2) is inside as 3 + 2 = 5, while (3, 3) is cut off at the corner
    // although both its parts are within 4.
    return std::abs(o.dRow) <= a && std::abs(o.dCol) <= a && std::abs(o.dRow) + std::abs(o.dCol) <= t;
}

// Every cell of the octagon that has a side neighbour outside it.
std::set<std::pair<int, int>> rimOf(int a, int t)
{
    std::set<std::pair<int, int>> rim;
    for (int r = -a; r <= a; ++r)
        for (int c = -a; c <= a; ++c) {
            const Offset o{std::int16_t(r), std::int16_t(c)};
            if (!inOctagon(o, a, t))
                continue;
            // Diagonal neighbours don't count. With a = 4 and t = 5, (3, 1) is no rim cell: (4, 1)
            // and (3, 2) are both inside, though the diagonal (4, 2) is not.
            for (const Offset d : headings)
                if (!inOctagon({std::int16_t(r + d.dRow), std::int16_t(c + d.dCol)}, a, t)) {
                    rim.insert({r, c});
                    break;
                }
        }
    return rim;
}

// Clockwise on screen from straight above: 0 above, a quarter on the right.
double clockAngle(Offset o)
{
    // Rows grow downwards, so up is -dRow. Taking the column as the first argument puts zero at
    // the top and lets the angle grow to the right: (-1, 0) gives 0 and (0, 1) gives pi / 2.
    const double angle = std::atan2(double(o.dCol), double(-o.dRow));
    // atan2 answers from -pi to pi, so the left half comes out negative: (0, -1) gives -pi / 2 and
    // becomes 3 pi / 2. Without this the angle would drop halfway round the ring.
    return angle < 0 ? angle + 2 * std::numbers::pi : angle;
}

// Rim of the octagon (a, t), clockwise from (-a, 0), each cell beside the
// one before it.
void expectRim(const std::vector<Offset>& ring, int a, int t)
{
    const std::set<std::pair<int, int>> rim = rimOf(a, t);
    // Equal sizes, with the membership and no-repeat checks in the loop, prove that the ring is
    // the whole rim and not a part of it. The assert also keeps ring[0] below from being read in
    // an empty ring.
    ASSERT_EQ(ring.size(), rim.size());
    std::set<std::pair<int, int>> seen;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const Offset o = ring[i];
        EXPECT_TRUE(rim.contains({o.dRow, o.dCol})) << i;
        EXPECT_TRUE(seen.insert({o.dRow, o.dCol}).second) << i;
        if (i > 0) {
            const Offset before = ring[i - 1];
            // Strictly growing angles rule out both a step back and a second lap.
            EXPECT_GT(clockAngle(o), clockAngle(before)) << i;
            // One row and one column at once is still beside: at radius 4, (-4, 1) is followed by
            // (-3, 2).
            EXPECT_LE(std::abs(o.dRow - before.dRow), 1) << i;
            EXPECT_LE(std::abs(o.dCol - before.dCol), 1) << i;
        }
    }
    EXPECT_EQ(ring[0], (Offset{std::int16_t(-a), 0}));
}

TEST(DiscShape, ReachGrowsAsTheDiagonalOfTheRadius)
{
    // From radius 3 up these reaches are the whole part of the radius times the root of 2: 5 gives
    // 7.07 and so 7, 64 gives 90.5 and so 90. Radius 1 and 2 have a reach one above the radius
    // instead.
    const std::pair<int, int> cases[] = {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 7},   {6, 8},
                                         {7, 9}, {8, 11}, {12, 16}, {16, 22}, {64, 90}};
    for (auto [radius, reach] : cases) {
        const DiscShape& shape = DiscShape::ofRadius(radius);
        EXPECT_EQ(shape.radius(), radius);
        EXPECT_EQ(shape.reach(), reach) << radius;
        EXPECT_EQ(shape.marginCells(), 2 * radius) << radius;
    }
}

TEST(DiscShape, RingsAreTheOctagonsRimsClockwiseFromTheTop)
{
    for (int radius : {1, 2, 4, 5, 64}) {
        SCOPED_TRACE(named(radius));
        const DiscShape& shape = DiscShape::ofRadius(radius);
        const int s = shape.reach();
        // A quarter of the rim takes as many steps as the reach. At radius 4 and reach 5 that is 1
        // along the top, 3 down the slope and 1 along the side, so 20 for the lap.
        EXPECT_EQ(shape.contactRingSize(), 4 * s);
        expectRim(shape.contactRing(), radius, s);
        if (radius == 1) {
            EXPECT_EQ(shape.bodyRing(), std::vector<Offset>{Offset{}}); // the centre alone
        } else {
            // The body ring is the rim one smaller in both radius and reach, so radius 4 has 16
            // cells. At radius 1 the formula would say 4 where there is one cell, hence the branch
            // above.
            EXPECT_EQ(shape.bodyRingSize(), 4 * (s - 1));
            expectRim(shape.bodyRing(), radius - 1, s - 1);
        }
    }
}

// Compares with literal tables, so a mistake shared by the shape and rimOf would still show, as
// would a shift of the indices that the arcs count by.
TEST(DiscShape, RadiusFourHasTheRingsItAlwaysHad)
{
    const DiscShape& shape = DiscShape::ofRadius(4);
    EXPECT_EQ(shape.bodyRing(), bodyRingOfRadius4);
    EXPECT_EQ(shape.contactRing(), contactRingOfRadius4);
}

TEST(DiscShape, RadiusTwoContactRing)
{
    const std::vector<Offset> expected{{-2, 0}, {-2, 1}, {-1, 2}, {0, 2},  {1, 2},   {2, 1},
                                       {2, 0},  {2, -1}, {1, -2}, {0, -2}, {-1, -2}, {-2, -1}};
    EXPECT_EQ(DiscShape::ofRadius(2).contactRing(), expected);
    EXPECT_EQ(DiscShape::ofRadius(2).bodyRingSize(), 8);
}

TEST(DiscShape, RadiiOutsideTheRangeAreClamped)
{
    EXPECT_EQ(DiscShape::ofRadius(0).radius(), 1);
    EXPECT_EQ(DiscShape::ofRadius(-7).radius(), 1);
    EXPECT_EQ(DiscShape::ofRadius(65).radius(), 64);
    // The constructor clamps by itself, not just the lookup.
    EXPECT_EQ(DiscShape(1000).radius(), 64);
    // Looked up, not built again.
    EXPECT_EQ(&DiscShape::ofRadius(9), &DiscShape::ofRadius(9));
    EXPECT_EQ(DiscShape(9).contactRing(), DiscShape::ofRadius(9).contactRing());
}

TEST(DiscShape, OnlyTheFourHeadingsHaveArcs)
{
    const DiscShape& shape = DiscShape::ofRadius(6);
    EXPECT_EQ(shape.arcsFacing({0, 0}), nullptr);
    EXPECT_EQ(shape.arcsFacing({5, 0}), nullptr);
    // dCol decides first: (1, 1) reads as east.
    EXPECT_EQ(shape.arcsFacing({1, 1}), shape.arcsFacing(East));
}

struct ArcCase {
    int radius;
    Offset heading;
    Arcs arcs;
};

// Bounds are ring positions, both ends included, and last may run past the ring's end: 13 to 19 on
// the 16 body cells of radius 4 means 13, 14, 15 and then 0 to 3. A quarter turn from north to
// east adds 4 to that arc and takes 16 off again, giving 1 to 7.
TEST(DiscShape, ArcBounds)
{
    // Front and left body, back, front, left and side contact.
    const ArcCase cases[] = {
        {4, North, {{13, 19}, {9, 15}, {7, 9}, {17, 23}, {12, 18}, {14, 16}}},
        {4, East, {{1, 7}, {13, 19}, {11, 13}, {2, 8}, {17, 23}, {19, 21}}},
        {4, South, {{5, 11}, {1, 7}, {15, 17}, {7, 13}, {2, 8}, {4, 6}}},
        {4, West, {{9, 15}, {5, 11}, {3, 5}, {12, 18}, {7, 13}, {9, 11}}},
        {2, North, {{7, 9}, {5, 7}, {3, 4}, {11, 13}, {8, 10}, {8, 10}}},
        {2, East, {{1, 3}, {7, 9}, {6, 7}, {2, 4}, {11, 13}, {11, 13}}},
        {2, South, {{3, 5}, {1, 3}, {9, 10}, {5, 7}, {2, 4}, {2, 4}}},
        {2, West, {{5, 7}, {3, 5}, {0, 1}, {8, 10}, {5, 7}, {5, 7}}},
        {5, North, {{19, 29}, {13, 23}, {7, 11}, {24, 32}, {17, 25}, {19, 23}}},
        {64, North, {{268, 444}, {179, 355}, {90, 153}, {297, 423}, {207, 333}, {244, 296}}},
        {1, North, {{0, 0}, {0, 0}, {2, 2}, {0, 0}, {6, 6}, {5, 7}}}, // the body ring is the centre
    };
    for (const ArcCase& c : cases)
        EXPECT_EQ(arcsOf(c.radius, c.heading), c.arcs) << named(c.radius, c.heading);
}

// Against a unit heading this is how far the cell lies that way: (-3, 1) is 3 to the north and -1
// to the west.
int dot(Offset a, Offset b) { return a.dRow * b.dRow + a.dCol * b.dCol; }

// One arc: its count at a radius and reach, and the cells it takes.
struct ArcRule {
    const char* name;
    // A pointer to member, so that one table row can pick its arc out of the Arcs of whichever
    // heading is being tried.
    Arc Arcs::*arc;
    bool onBody;
    std::function<int(int r, int s)> count;
    std::function<bool(Offset o, Offset f, Offset l, int r)> takes;
};

TEST(DiscShape, EveryArcAtEveryRadiusIsTheRunOfItsCells)
{
    // Traced at radius 4, reach 5, facing north: front body 2 * 5 - 3 = 7 cells (13 to 19), front
    // contact 2 * 4 - 1 = 7 (17 to 23), side contact 2 * (5 - 4) + 1 = 3 (14 to 16). The back arc
    // lies on the right, from level with the centre to just short of the rearmost line.
    const ArcRule rules[] = {
        {"front body", &Arcs::frontBody, true, [](int, int s) { return 2 * s - 3; },
         [](Offset o, Offset f, Offset, int) { return dot(o, f) > 0; }},
        {"left body", &Arcs::leftBody, true, [](int, int s) { return 2 * s - 3; },
         [](Offset o, Offset, Offset l, int) { return dot(o, l) > 0; }},
        {"front contact", &Arcs::frontContact, false, [](int r, int) { return 2 * r - 1; },
         [](Offset o, Offset f, Offset l, int r) { return dot(o, f) > 0 && std::abs(dot(o, l)) < r; }},
        {"left contact", &Arcs::leftContact, false, [](int r, int) { return 2 * r - 1; },
         [](Offset o, Offset f, Offset l, int r) { return dot(o, l) > 0 && std::abs(dot(o, f)) < r; }},
        {"side contact", &Arcs::sideContact, false, [](int r, int s) { return 2 * (s - r) + 1; },
         [](Offset o, Offset, Offset l, int r) { return dot(o, l) == r; }},
        {"back contact", &Arcs::backContact, false, [](int r, int) { return r == 4 ? 3 : r; },
         [](Offset o, Offset f, Offset l, int r) { return -dot(o, l) > 0 && -dot(o, f) >= 0 && -dot(o, f) < r; }},
    };
    for (int radius = DiscShape::minRadius; radius <= DiscShape::maxRadius; ++radius) {
        const DiscShape& shape = DiscShape::ofRadius(radius);
        for (const Offset f : headings) {
            const Offset l = f.turnedLeft();
            const Arcs& arcs = *shape.arcsFacing(f);
            for (const ArcRule& rule : rules) {
                SCOPED_TRACE(named(radius, f) + " " + rule.name);
                const std::vector<Offset>& ring = rule.onBody ? shape.bodyRing() : shape.contactRing();
                const int n = int(ring.size());
                const Arc arc = arcs.*(rule.arc);
                // Asserted first, since the loops below rely on the length and on a first position
                // inside the ring; last is left free to pass n.
                ASSERT_EQ(arc.last - arc.first + 1, rule.count(radius, shape.reach()));
                ASSERT_GE(arc.first, 0);
                ASSERT_LT(arc.first, n);
                // The centre alone is no ring to take cells by a rule, and
                // radius 4 keeps its own back arcs.
                if ((rule.onBody && radius == 1) || (rule.arc == &Arcs::backContact && radius == 4))
                    continue;
                // ringIndex brings a position past the end back onto the ring, so 16 to 19 on a
                // ring of 16 read cells 0 to 3.
                auto takes = [&](int p) { return rule.takes(ring[std::size_t(ringIndex(p, n))], f, l, radius); };
                for (int p = arc.first; p <= arc.last; ++p)
                    ASSERT_TRUE(takes(p)) << p;
                // No cell of the rule outside the arc.
                int taken = 0;
                // The loop above showed that the arc's cells all fit the rule. If the ring holds
                // just as many fitting cells, none lies outside the arc.
                for (int k = 0; k < n; ++k)
                    taken += takes(k) ? 1 : 0;
                ASSERT_EQ(taken, arc.last - arc.first + 1);
            }
        }
    }
}

} // namespace
