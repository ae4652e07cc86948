/*
 * Redraws one status line in place: both show calls ask due() first, so the text is built only
 * when it will be drawn, and shown_ links draw() with clear().
 */
#include "program/traceprogress.h"

#include "program/tracewords.h"

#include <cstdio>
#include <ostream>

namespace disctrace {

namespace {

// Clears the terminal's line from the cursor on.
constexpr const char* eraseLine = "\r\033[K";

} // namespace

// A width of 1 or less counts as 80, so columns_ is at least 2 and draw() can take 1 off it.
TraceProgress::TraceProgress(std::ostream& err, bool on, int columns)
    : err_(err), on_(on), columns_(std::size_t(columns > 1 ? columns : 80))
{
}

void TraceProgress::showImages(std::size_t done, std::size_t all, const std::string& current)
{
    if (due())
        draw(traceSay(QT_TRANSLATE_NOOP("Trace", "disctrace trace: %1 of %2 images, %3 s: %4"),
                      {std::to_string(done), std::to_string(all), elapsed(), current}));
}

void TraceProgress::showFrames(long long frames, const std::string& current)
{
    if (due())
        draw(traceSay(QT_TRANSLATE_NOOP("Trace", "disctrace trace: frame %1, %2 s: %3"),
                      {std::to_string(frames), elapsed(), current}));
}

bool TraceProgress::due()
{
    const auto now = std::chrono::steady_clock::now();
    // After clear() shown_ is false, so the next call draws at once, however recent the last draw.
    if (!on_ || (shown_ && now - drawn_ < std::chrono::milliseconds(100)))
        return false;
    drawn_ = now;
    return true;
}

std::string TraceProgress::elapsed() const
{
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f",
                  std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count());
    return seconds;
}

void TraceProgress::draw(std::string line)
{
    // Within the width, so that the line never wraps and is redrawn whole.
    if (line.size() >= columns_)
        line.resize(columns_ - 1);
    // No newline follows, so the flush is what brings the line out now.
    err_ << eraseLine << line << std::flush;
    shown_ = true;
}

void TraceProgress::clear()
{
    // While on_ is false nothing gets drawn, so not even the erase codes are written.
    if (!shown_)
        return;
    err_ << eraseLine << std::flush;
    shown_ = false;
}

} // namespace disctrace
