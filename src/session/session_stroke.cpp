// The strokes' side of the session: the positions sampled between two
// reported ones, the autosaves a stroke puts off, and the boxes that end it.
#include "session/session.h"

#include <algorithm>
#include <cmath>

namespace disctrace {

namespace {

// A pixel: the pointer can't pass between two positions this close.
constexpr double sampleStep = 15;

} // namespace

std::vector<Position> strokeSamples(const CellGrid& grid, Position from, Position to)
{
    std::vector<Position> samples;
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    if (!std::isfinite(from.x) || !std::isfinite(from.y) || !std::isfinite(dx) || !std::isfinite(dy))
        return samples;

    // Cut to the grid's area (Liang-Barsky): only there can a sample hit.
    const double left = grid.gridLeft(), top = grid.gridTop();
    const double right = left + double(grid.cellSize()) * grid.width();
    const double bottom = top + double(grid.cellSize()) * grid.height();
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

Session::~Session()
{
    // Nobody is left to tell of a failure.
    if (pendingSinceMs_)
        (void)writeAutosave();
}

std::int64_t Session::autosaveDueInMs() const
{
    if (!pendingSinceMs_)
        return 0;
    return std::max<std::int64_t>(0, autosaveDelayMs - (clock_.tickMs() - *pendingSinceMs_));
}

void Session::completeAutosave()
{
    if (pendingSinceMs_)
        autosave();
}

void Session::writeAutosaveIfDue()
{
    if (pendingSinceMs_ && clock_.tickMs() - *pendingSinceMs_ >= autosaveDelayMs)
        autosave();
}

WriteResult Session::writeAutosave()
{
    // The record changes only with the name: rewriting it unchanged would
    // double each autosave's syncs. It is read only when it is a plain file,
    // not a link; anything else is written, and so refused as the writer
    // refuses it, with its box.
    const Document& doc = tracer_.document();
    const std::string& file = autosaveFileFor(tracer_.grid().size());
    const bool recordHolds = doc.folder().isPlainFile(lastNameFileName)
                             && doc.folder().readFirstLine(lastNameFileName) == doc.fileName();
    if (!recordHolds)
        return tracer_.saveTo(file);
    return doc.writeImage(file, tracer_.grid());
}

Dialogs::Answer Session::StrokeEndingDialogs::message(const std::string& text, Buttons buttons)
{
    if (session_.pen_)
        session_.penUp();
    return dialogs_.message(text, buttons);
}

std::string Session::StrokeEndingDialogs::input(const std::string& prompt, const std::string& defaultAnswer)
{
    if (session_.pen_)
        session_.penUp();
    return dialogs_.input(prompt, defaultAnswer);
}

std::string Session::StrokeEndingDialogs::saveFileName(const std::string& title, const std::string& suggestedPath,
                                                       const std::string& filter, const std::string& defaultSuffix)
{
    if (session_.pen_)
        session_.penUp();
    return dialogs_.saveFileName(title, suggestedPath, filter, defaultSuffix);
}

std::unique_ptr<ProgressBox> Session::StrokeEndingDialogs::progress(const std::string& text, int total)
{
    if (session_.pen_)
        session_.penUp();
    return dialogs_.progress(text, total);
}

} // namespace disctrace
