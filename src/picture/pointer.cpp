#include "picture/pointer.h"

#include <algorithm>
#include <cmath>

namespace disctrace {

namespace {

// Halves to even: the default rounding mode of nearbyint.
double roundHalfEven(double v) { return std::nearbyint(v); }

// Rows and columns far outside the canvas are still shown; past this they
// are clamped so that they fit a whole number.
long long wholeNumber(double v)
{
    constexpr double bound = 1e15;
    if (!(v > -bound))
        return -static_cast<long long>(bound);
    if (v > bound)
        return static_cast<long long>(bound);
    return static_cast<long long>(v);
}

} // namespace

int canvasCellPixels(GridSize size, int marginCells)
{
    const int side = std::max(size.width, size.height) + 2 * marginCells;
    return std::clamp(canvasSidePixels / side, 1, 24);
}

CanvasLayout canvasLayout(GridSize size, int marginCells)
{
    const int cellSize = twipsPerPixel * canvasCellPixels(size, marginCells);
    return {cellSize, marginCells * cellSize, marginCells * cellSize};
}

Hit hitTest(const CellGrid& grid, const CanvasLayout& layout, double x, double y)
{
    const double size = layout.cellSize;
    const double column = std::trunc(roundHalfEven(x - layout.gridLeft) / size);
    const double row = std::trunc(roundHalfEven(y - layout.gridTop) / size);
    const double cx = roundHalfEven(size / 2 + size * column + layout.gridLeft);
    const double cy = roundHalfEven(size / 2 + size * row + layout.gridTop);
    const float d = float(std::sqrt((cx - x) * (cx - x) + (cy - y) * (cy - y)));

    Hit hit{wholeNumber(row), wholeNumber(column), -1};
    if (d <= float(size / 2) && hit.row >= 0 && hit.row < grid.height() && hit.col >= 0 && hit.col < grid.width())
        hit.cell = int(hit.row) * grid.width() + int(hit.col);
    return hit;
}

Position pointerPosition(const CanvasLayout& layout, Position at, double cellPixels)
{
    if (cellPixels >= cornerCellPixels)
        return at;
    const double size = layout.cellSize;
    auto onCentre = [size](double v, int origin) { return origin + (std::floor((v - origin) / size) + 0.5) * size; };
    return {onCentre(at.x, layout.gridLeft), onCentre(at.y, layout.gridTop)};
}

namespace {

// A pixel: the pointer can't pass between two positions this close.
constexpr double sampleStep = 15;

} // namespace

std::vector<Position> strokeSamples(const CellGrid& grid, const CanvasLayout& layout, Position from, Position to)
{
    std::vector<Position> samples;
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    if (!std::isfinite(from.x) || !std::isfinite(from.y) || !std::isfinite(dx) || !std::isfinite(dy))
        return samples;

    // Cut to the grid's area (Liang-Barsky): only there can a sample hit.
    const double left = layout.gridLeft, top = layout.gridTop;
    const double right = left + double(layout.cellSize) * grid.width();
    const double bottom = top + double(layout.cellSize) * grid.height();
    double t0 = 0, t1 = 1;
    auto keep = [&](double p, double q) { // the part where p * t <= q
        if (p == 0)
            return q >= 0;
        const double t = q / p;
        if (p < 0) {
            if (t > t1)
                return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0)
                return false;
            t1 = std::min(t1, t);
        }
        return true;
    };
    if (!keep(-dx, from.x - left) || !keep(dx, right - from.x) || !keep(-dy, from.y - top)
        || !keep(dy, bottom - from.y))
        return samples;

    // Clamped: rounding at far-off ends must not take a sample off the grid,
    // nor make more of them.
    auto at = [&](double t) {
        return Position{std::clamp(from.x + dx * t, left, right), std::clamp(from.y + dy * t, top, bottom)};
    };
    const Position a = at(t0), b = at(t1);
    const double span = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
    const auto steps = static_cast<long>(std::ceil(span / sampleStep));
    // The segment's own ends are tested as reported positions.
    const long first = t0 > 0 ? 0 : 1;
    const long last = t1 < 1 ? steps : steps - 1;
    for (long k = first; k <= last; ++k) {
        const double s = steps == 0 ? 0 : double(k) / double(steps);
        samples.push_back({a.x + (b.x - a.x) * s, a.y + (b.y - a.y) * s});
    }
    return samples;
}

void PointerInput::mousePress(Qt::MouseButton button, double x, double y)
{
    // A new stroke's first position is a sample of its own.
    if (!session_.pen())
        lastPosition_.reset();
    const std::vector<int> crossed = crossedTo(x, y);
    session_.mousePress(button, crossed, reported(x, y));
}

void PointerInput::mouseMove(double x, double y)
{
    const std::vector<int> crossed = crossedTo(x, y);
    session_.mouseMove(crossed, reported(x, y));
}

CanvasLayout PointerInput::layout() const
{
    return canvasLayout(session_.tracer().grid().size(), session_.tracer().disc().marginCells());
}

std::vector<int> PointerInput::crossedTo(double x, double y)
{
    std::vector<int> crossed;
    if (!session_.pen() || !lastPosition_)
        return crossed;
    const CanvasLayout at = layout();
    for (const Position& p : strokeSamples(session_.tracer().grid(), at, *lastPosition_, {x, y})) {
        ++hitTests_;
        crossed.push_back(hitTest(session_.tracer().grid(), at, p.x, p.y).cell);
    }
    return crossed;
}

Hit PointerInput::reported(double x, double y)
{
    ++hitTests_;
    lastPosition_ = Position{x, y};
    return hitTest(session_.tracer().grid(), layout(), x, y);
}

} // namespace disctrace
