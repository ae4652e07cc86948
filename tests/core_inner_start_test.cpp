// Start Anywhere: the inner scan that finds the start of a shape touching no
// border, the placement it gives, and runs from it round many shapes.
#include "follower/innerstart.h"
#include "seeded_random.h"
#include "texts/messages.h"
#include "tracer_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

using namespace disctrace;
using namespace disctrace::testing;

namespace {

// Cells are given as row and column. Dark green is drawn second, so it wins where a cell is in
// both lists.
CellGrid gridOf(GridSize size, const Cells& blue, const Cells& darkGreen = {})
{
    CellGrid grid(size);
    for (auto [r, c] : blue)
        grid.setState(r * size.width + c, Blue);
    for (auto [r, c] : darkGreen)
        grid.setState(r * size.width + c, DarkGreen);
    return grid;
}

TEST(InnerStartCell, IsTheLeftmostBlueCellOfTheLowestInnerRowHoldingOne)
{
    // In the 7 x 6 image the inner cells are rows 1 to 4 and columns 1 to 5. Lowest means the
    // greatest row number, so (3, 5) beats (2, 2) even though it lies further right.
    struct Case {
        const char* name;
        GridSize size;
        Cells blue;
        Cells darkGreen;
        std::optional<Cell> start;
    };
    const std::optional<Cell> none;
    const Case cases[] = {
        {"no cell", {7, 6}, {}, {}, none},
        {"lowest row first", {7, 6}, {{1, 1}, {3, 5}, {2, 2}}, {}, Cell{3, 5}},
        {"then leftmost", {7, 6}, {{3, 5}, {3, 2}, {3, 4}, {1, 1}}, {}, Cell{3, 2}},
        {"DarkGreen is no start", {7, 6}, {{2, 4}}, {{4, 1}, {3, 2}}, Cell{2, 4}},
        {"only DarkGreen", {7, 6}, {}, {{2, 2}}, none},
        {"border cells are not its", {7, 6}, {{5, 3}, {0, 3}, {2, 0}, {2, 6}}, {}, none},
        {"one cell from the bottom", {7, 6}, {{4, 3}}, {}, Cell{4, 3}},
        {"one cell from the top", {7, 6}, {{1, 3}}, {}, Cell{1, 3}},
        {"one cell from the left", {7, 6}, {{2, 1}}, {}, Cell{2, 1}},
        {"one cell from the right", {7, 6}, {{2, 5}}, {}, Cell{2, 5}},
        {"too small for an inside", {2, 2}, {{0, 0}, {1, 1}}, {}, none},
        {"the one inner cell", {3, 3}, {{1, 1}}, {}, Cell{1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(innerStartCell(gridOf(c.size, c.blue, c.darkGreen)), c.start);
    }
}

struct InnerStart : MemoryTracerFixture {
    // Replaces the whole image and asks for a new start. Tests call it again at an unchanged size
    // and count on resizeImage leaving no old cells behind. The resize has to come first, because
    // the indices below are built on the new width.
    void image(GridSize size, const Cells& blue)
    {
        tracer.resizeImage(size);
        for (auto [r, c] : blue)
            tracer.setCell(r * size.width + c, Blue);
        tracer.requireStart();
    }
    // Compared with the whole list of messages, so a second box would fail the test as surely as a
    // missing one.
    std::vector<std::string> noStart() const { return {messageString(Message::of(Message::Kind::NoStart))}; }
};

// Placed as the bottom scan places: heading east, the centre R cells below
// the start cell, the start row its row, at any radius.
TEST_F(InnerStart, PlacesTheDiscBelowTheStartCellHeadingEast)
{
    tracer.setStartsAnywhere(true);
    for (const int r : {1, 4, 9}) {
        SCOPED_TRACE("radius " + std::to_string(r));
        ASSERT_TRUE(tracer.setRadius(r));
        // Row 12 is the lowest with blue, and column 14 its leftmost; (9, 3) lies further left but
        // higher up and must not be chosen. The radii 1, 4 and 9 put the centre in rows 13, 16 and
        // 21, still within the 25 rows.
        image({30, 25}, {{12, 14}, {12, 15}, {9, 3}});
        dialogs.messages.clear();
        ASSERT_EQ(tracer.placeAtStart(), StartOutcome::Interior);
        EXPECT_EQ(tracer.disc().contactRadius(), r);
        EXPECT_EQ(tracer.startCentre(), (Cell{std::int16_t(12 + r), 14}));
        EXPECT_EQ(tracer.disc().centre(), tracer.startCentre());
        EXPECT_EQ(tracer.disc().heading(), Heading::facing(East));
        EXPECT_EQ(tracer.startRow(), 12);
        EXPECT_TRUE(dialogs.messages.empty());
        EXPECT_EQ(tracer.startHint(), StartHint::None);
    }
}

TEST_F(InnerStart, TheBorderComesFirstAndTheMessageOnlyWhenNoCellIsBlue)
{
    tracer.setStartsAnywhere(true);
    // The blue cell in the top row is on the border, so it must win over the inner one even with
    // the mode on. The outcome is then Placed, not Interior, and the start row is 0.
    image({20, 20}, {{10, 10}, {0, 7}});
    ASSERT_EQ(tracer.placeAtStart(), StartOutcome::Placed);
    EXPECT_EQ(tracer.startRow(), 0);

    dialogs.messages.clear();
    image({20, 20}, {});
    EXPECT_EQ(tracer.placeAtStart(), StartOutcome::None);
    EXPECT_EQ(dialogs.messages, noStart());
    EXPECT_EQ(tracer.startHint(), StartHint::None) << "the mode is on: nothing more to say";
}

// Off, as by default: the start, its message and the run as ever, and the
// hint that tells of the mode, until the mode is turned on or the status
// cleared.
TEST_F(InnerStart, OffByDefaultTheMessageComesWithTheHint)
{
    ASSERT_FALSE(tracer.startsAnywhere());
    image({20, 20}, {{10, 10}});
    dialogs.messages.clear();
    EXPECT_EQ(tracer.placeAtStart(), StartOutcome::None);
    EXPECT_EQ(dialogs.messages, noStart());
    EXPECT_EQ(tracer.startHint(), StartHint::StartAnywhere);
    EXPECT_TRUE(tracer.startDue());
    // Turning the mode on drops the hint by itself, before any new placement. The image is not
    // drawn again, so the next call finds the same cell (10, 10) that the border scan passed over.
    tracer.setStartsAnywhere(true);
    EXPECT_EQ(tracer.startHint(), StartHint::None);
    EXPECT_EQ(tracer.placeAtStart(), StartOutcome::Interior);
}

// ---- Runs from the inner start round many shapes ---------------------------

// The cells of a shape drawn on a 40 x 40 image, away from its border.
class ShapeMaker {
public:
    static constexpr int side = 40;
    explicit ShapeMaker(SeededRandom& rnd) : rnd_(rnd) {}

    // Draws one shape into the mask and returns its cells row by row. Kinds repeat every six, so a
    // running counter can be passed in. Since the mask holds one flag per cell, a cell drawn twice
    // is returned once.
    Cells make(int kind)
    {
        // The mask is kept between calls, so it is emptied here or the last shape would show
        // through.
        cells_.assign(side * side, false);
        switch (kind % 6) {
        case 0: circle(rnd_.between(0, 2)); break;    // solid, dotted or dashed
        case 1: square(rnd_.between(0, 2)); break;
        case 2: blob(); break;
        case 3: letter(); break;
        case 4: ring(); break;
        case 5: squareRing(); break;
        }
        Cells out;
        for (int i = 0; i < side * side; ++i)
            if (cells_[std::size_t(i)])
                out.push_back({i / side, i % side});
        return out;
    }

private:
    // Inside rows and columns 2 .. side - 3, away from the border.
    void set(int r, int c)
    {
        // Cells outside are dropped, not moved. Letter strokes need this: one may start at row 33
        // and run 19 rows on to 52, which would index past the mask.
        if (r >= 2 && r <= side - 3 && c >= 2 && c <= side - 3)
            cells_[std::size_t(r * side + c)] = true;
    }
    // Whether the k-th point of a path is drawn: always, one in three (dots)
    // or three in five (dashes).
    bool onPath(int k, int style) const
    {
        if (style == 0)
            return true;
        const int period = style == 1 ? 3 : 5; // a dot and two gaps, or a dash of three
        // Dots keep k = 0, 3, 6 and so on; dashes keep 0, 1, 2, skip 3 and 4, then go on at 5.
        return k % period < (style == 1 ? 1 : 3);
    }
    void circle(int style)
    {
        const int radius = rnd_.between(3, 14);
        // The centre keeps a full radius from the margin, so no part is cut off: radius 14 leaves
        // rows and columns 16 to 23.
        const int cr = rnd_.between(2 + radius, side - 3 - radius), cc = rnd_.between(2 + radius, side - 3 - radius);
        // Eight points per unit of radius against a circumference of about 6.28 radii puts
        // neighbours less than one cell apart, so after rounding a solid circle has no gaps.
        const int n = int(8 * radius);
        for (int k = 0; k < n; ++k)
            if (onPath(k, style)) {
                const double a = 2 * M_PI * k / n;
                set(cr + int(std::lround(radius * std::sin(a))), cc + int(std::lround(radius * std::cos(a))));
            }
    }
    void square(int style)
    {
        const int a = rnd_.between(3, 25);
        const int r0 = rnd_.between(2, side - 3 - a), c0 = rnd_.between(2, side - 3 - a);
        for (int k = 0; k < 4 * a; ++k) {
            if (!onPath(k, style))
                continue;
            // Walks the outline clockwise from the top left corner: top, right, bottom, left. With
            // a = 5, point 7 is on side 1 at offset 2, the cell (r0 + 2, c0 + 5). Each corner
            // belongs to the side that starts there, so it is visited once.
            const int side4 = k / a, t = k % a;
            const int r = side4 == 0 ? r0 : side4 == 1 ? r0 + t : side4 == 2 ? r0 + a : r0 + a - t;
            const int c = side4 == 0 ? c0 + t : side4 == 1 ? c0 + a : side4 == 2 ? c0 + a - t : c0;
            set(r, c);
        }
    }
    // A random walk that moves at most one row and one column at a time, so the cells hang
    // together by sides or corners. It may stand still or cross itself, so the blob can have fewer
    // cells than steps.
    void blob()
    {
        int r = rnd_.between(10, 29), c = rnd_.between(10, 29);
        for (int k = rnd_.between(20, 200); k > 0; --k) {
            set(r, c);
            // The limits 4 and 35 lie inside those of set, so no cell of the walk is dropped.
            r = std::clamp(r + rnd_.between(-1, 1), 4, side - 5);
            c = std::clamp(c + rnd_.between(-1, 1), 4, side - 5);
        }
    }
    void letter()
    {
        // A few strokes from a centre, as in E, F, H, L, T, V, X, Y.
        const int r0 = rnd_.between(6, 14), c0 = rnd_.between(6, 14), h = rnd_.between(8, 20);
        for (int k = rnd_.between(2, 4); k > 0; --k) {
            // Strokes start anywhere in an h x h box and need not meet, so a letter may be several
            // separate pieces. When dr and dc are both 0 the stroke is a single cell.
            int r = r0 + rnd_.below(h), c = c0 + rnd_.below(h);
            const int dr = rnd_.between(-1, 1), dc = rnd_.between(-1, 1);
            for (int t = rnd_.between(4, h); t > 0; --t, r += dr, c += dc)
                set(r, c);
        }
    }
    void ring()
    {
        // The hole is at least two smaller in radius than the rim, so the band has some thickness.
        const int outer = rnd_.between(5, 14), inner = rnd_.between(1, outer - 2);
        const int cr = rnd_.between(2 + outer, side - 3 - outer), cc = rnd_.between(2 + outer, side - 3 - outer);
        for (int r = cr - outer; r <= cr + outer; ++r)
            for (int c = cc - outer; c <= cc + outer; ++c) {
                const int d2 = (r - cr) * (r - cr) + (c - cc) * (c - cc);
                // Squared distances avoid a root. The rim is included and the hole's edge is not:
                // with outer 5 and inner 3, the cells 4 and 5 to the right of the centre are drawn
                // and the one at 3 is left out.
                if (d2 <= outer * outer && d2 > inner * inner)
                    set(r, c);
            }
    }
    void squareRing()
    {
        // The outline is a + 1 cells a side. Even the smallest with the thickest wall, a = 6 and
        // thick = 3, keeps a hole of 7 - 6 = 1 cell.
        const int a = rnd_.between(6, 25), thick = rnd_.between(1, 3);
        const int r0 = rnd_.between(2, side - 3 - a), c0 = rnd_.between(2, side - 3 - a);
        for (int r = r0; r <= r0 + a; ++r)
            for (int c = c0; c <= c0 + a; ++c)
                if (r - r0 < thick || r0 + a - r < thick || c - c0 < thick || c0 + a - c < thick)
                    set(r, c);
    }

    // Held by reference, so the generator must outlive the maker, and each shape carries on its
    // sequence.
    SeededRandom& rnd_;
    std::vector<bool> cells_;
};

TEST_F(InnerStart, RunsFromTheInnerStartComeBackToItRoundManyShapes)
{
    // The fixed seed gives the same shapes every time, so the number in the trace is enough to
    // find a failing one again.
    SeededRandom rnd(23);
    ShapeMaker shapes(rnd);
    tracer.setStartsAnywhere(true);
    const GridSize size{ShapeMaker::side, ShapeMaker::side};
    for (int k = 0; k < 600; ++k) {
        const Cells cells = shapes.make(k);
        if (cells.empty())
            continue;
        SCOPED_TRACE("shape " + std::to_string(k) + " of kind " + std::to_string(k % 6));
        image(size, cells);
        // No shape touches the border, so the start has to come from the inner scan.
        ASSERT_EQ(tracer.placeAtStart(), StartOutcome::Interior);
        // Kept before the run, to compare with where the disc ends up.
        const Cell start = tracer.startCentre();
        const RunResult first = tracer.run();
        // Stops at the first shape whose run ends otherwise, since the repeat below is only
        // meaningful for a closed run.
        ASSERT_EQ(first.end, RunEnd::Start);
        EXPECT_EQ(tracer.disc().centre(), start);
        // The next Start/Next repeats it, from the image as it was.
        image(size, cells);
        // The run paints its contour into the image, which is why the shape is drawn afresh before
        // placing again. Equal step counts then show that nothing left over from the first run
        // alters the second.
        ASSERT_EQ(tracer.placeAtStart(), StartOutcome::Interior);
        const RunResult again = tracer.run();
        EXPECT_EQ(again.end, RunEnd::Start);
        EXPECT_EQ(again.steps, first.steps);
    }
}

} // namespace
