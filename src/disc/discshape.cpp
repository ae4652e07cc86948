#include "disc/discshape.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <mutex>
#include <optional>

namespace disctrace {

namespace {

int isqrt(int n)
{
    int r = 0;
    while ((r + 1) * (r + 1) <= n)
        ++r;
    return r;
}

// The rim of { |dRow| <= a, |dCol| <= a, |dRow| + |dCol| <= t }, a < t <= 2a:
// the top edge from straight above rightwards, the diagonal down to the right
// edge, the right edge down to just above the middle; then the same quarter
// turned clockwise three times. The centre alone when a is 0.
std::vector<Offset> rim(int a, int t)
{
    if (a == 0)
        return {Offset{}};
    std::vector<Offset> quarter;
    auto add = [&quarter](int dRow, int dCol) {
        const Offset o{std::int16_t(dRow), std::int16_t(dCol)};
        if (quarter.empty() || quarter.back() != o) // where the edges meet, at t = 2a
            quarter.push_back(o);
    };
    for (int c = 0; c <= t - a; ++c)
        add(-a, c);
    for (int k = 1; k < 2 * a - t; ++k)
        add(-a + k, t - a + k);
    for (int r = -(t - a); r < 0; ++r)
        add(r, a);

    std::vector<Offset> ring;
    ring.reserve(4 * quarter.size());
    for (int turn = 0; turn < 4; ++turn)
        for (Offset& o : quarter) {
            ring.push_back(o);
            o = o.turnedRight();
        }
    return ring;
}

int dot(Offset a, Offset b) { return a.dRow * b.dRow + a.dCol * b.dCol; }

// The run of ring positions whose cells meet the condition, from the one
// whose clockwise predecessor does not; 0..0 when none or all do.
template <class InArc>
Arc arcWhere(const std::vector<Offset>& ring, InArc inArc)
{
    const int n = int(ring.size());
    int first = -1;
    int count = 0;
    bool before = inArc(ring.back());
    for (int i = 0; i < n; ++i) {
        const bool in = inArc(ring[std::size_t(i)]);
        if (in && !before)
            first = i;
        count += in ? 1 : 0;
        before = in;
    }
    return first < 0 ? Arc{} : Arc{std::int16_t(first), std::int16_t(first + count - 1)};
}

// The back contact arcs of radius 4, kept as they have always been: three
// cells behind on the right, not the rule of every other radius.
constexpr std::array<Arc, 4> backArcsOfRadius4{{{7, 9}, {11, 13}, {15, 17}, {3, 5}}};

constexpr std::array<Offset, 4> headings{North, East, South, West};

} // namespace

DiscShape::DiscShape(int radius)
    : radius_(std::clamp(radius, minRadius, maxRadius)),
      reach_(std::max(radius_ + 1, isqrt(2 * radius_ * radius_))),
      contactRing_(rim(radius_, reach_)),
      bodyRing_(rim(radius_ - 1, reach_ - 1))
{
    const int r = radius_;
    for (std::size_t h = 0; h < headings.size(); ++h) {
        const Offset f = headings[h];
        const Offset l = f.turnedLeft();
        Arcs& arcs = arcs_[h];
        // At radius 1 the body ring is the centre alone: its arcs stay 0..0.
        if (bodyRing_.size() > 1) {
            arcs.frontBody = arcWhere(bodyRing_, [f](Offset o) { return dot(o, f) > 0; });
            arcs.leftBody = arcWhere(bodyRing_, [l](Offset o) { return dot(o, l) > 0; });
        }
        arcs.frontContact = arcWhere(contactRing_,
                                     [f, l, r](Offset o) { return dot(o, f) > 0 && std::abs(dot(o, l)) < r; });
        arcs.leftContact = arcWhere(contactRing_,
                                    [f, l, r](Offset o) { return dot(o, l) > 0 && std::abs(dot(o, f)) < r; });
        arcs.sideContact = arcWhere(contactRing_, [l, r](Offset o) { return dot(o, l) == r; });
        arcs.backContact = r == 4 ? backArcsOfRadius4[h] : arcWhere(contactRing_, [f, l, r](Offset o) {
            return dot(o, l) < 0 && dot(o, f) <= 0 && -dot(o, f) < r;
        });
    }
}

const DiscShape& DiscShape::ofRadius(int radius)
{
    // Each shape is built when it is first asked for, on any thread: the
    // window's start-up needs the usual one only, and all 64 would take it
    // most of a millisecond.
    constexpr std::size_t count = maxRadius - minRadius + 1;
    static std::array<std::once_flag, count> built;
    static std::array<std::optional<DiscShape>, count> shapes;
    const std::size_t k = std::size_t(std::clamp(radius, minRadius, maxRadius) - minRadius);
    std::call_once(built[k], [k] { shapes[k].emplace(int(k) + minRadius); });
    return *shapes[k];
}

const Arcs* DiscShape::arcsFacing(Offset d) const
{
    if (d.dCol == 0) {
        if (d.dRow == 1)
            return &arcs_[2];
        if (d.dRow == -1)
            return &arcs_[0];
    } else {
        if (d.dCol == 1)
            return &arcs_[1];
        if (d.dCol == -1)
            return &arcs_[3];
    }
    return nullptr;
}

} // namespace disctrace
