/*
 * Builds the status line's sentences for a run's step, its end, playback and a search that found
 * no start. The words go through say(), which looks them up in one translation context and fills
 * their numbered places. Longer sentences are assembled from smaller translated pieces, passed in
 * as arguments. The Tracer form at the bottom reads the model's state, has two of the other
 * functions word it, and joins what they return; nothing is kept between calls.
 */
#include "texts/runstatus.h"

#include "texts/messages.h"

#include <QCoreApplication>

namespace disctrace {

namespace {

// The sources arrive here as variables, so each literal is wrapped in QT_TRANSLATE_NOOP where it
// stands, for lupdate to find; the context named there must match the one used here, or the lookup
// misses.
std::string say(const char* source, std::initializer_list<std::string> args = {})
{
    return translated("RunStatus", source, args);
}

std::string headingName(Offset forward)
{
    if (forward == North)
        return say(QT_TRANSLATE_NOOP("RunStatus", "north"));
    if (forward == East)
        return say(QT_TRANSLATE_NOOP("RunStatus", "east"));
    if (forward == South)
        return say(QT_TRANSLATE_NOOP("RunStatus", "south"));
    if (forward == West)
        return say(QT_TRANSLATE_NOOP("RunStatus", "west"));
    return say(QT_TRANSLATE_NOOP("RunStatus", "nowhere"));
}

// Only 1 takes the singular: 0 gives "0 steps", 1 gives "1 step".
std::string counted(std::int64_t n, const char* one, const char* many) { return say(n == 1 ? one : many, {std::to_string(n)}); }

} // namespace

std::string stepStatusText(std::int64_t step, const Heading& heading, Cell centre)
{
    return say(
        QT_TRANSLATE_NOOP("RunStatus", "Step %1 \u00b7 heading %2 \u00b7 centre (%3, %4)"),
        {std::to_string(step), headingName(heading.forward), std::to_string(centre.row), std::to_string(centre.col)});
}

std::string endStatusText(RunEnd end, std::int64_t steps, std::int64_t pauses)
{
    // Starts with its own space, since the sentences below put %1 right after their last word: 19
    // steps and 1 pause give "Stopped after 19 steps, 1 pause".
    const std::string after = say(
        QT_TRANSLATE_NOOP("RunStatus", " after %1, %2"),
        {counted(steps, QT_TRANSLATE_NOOP("RunStatus", "%1 step"), QT_TRANSLATE_NOOP("RunStatus", "%1 steps")),
         counted(pauses, QT_TRANSLATE_NOOP("RunStatus", "%1 pause"), QT_TRANSLATE_NOOP("RunStatus", "%1 pauses"))});
    switch (end) {
    case RunEnd::Start: return say(QT_TRANSLATE_NOOP("RunStatus", "Ended back at the start%1"), {after});
    case RunEnd::Limit: return say(QT_TRANSLATE_NOOP("RunStatus", "Ended at the outer limit%1"), {after});
    case RunEnd::Steps: return say(QT_TRANSLATE_NOOP("RunStatus", "Ended at the step bound%1"), {after});
    case RunEnd::Turns: return say(QT_TRANSLATE_NOOP("RunStatus", "Ended at the turn bound%1"), {after});
    case RunEnd::Stopped: return say(QT_TRANSLATE_NOOP("RunStatus", "Stopped%1"), {after});
    case RunEnd::Closed: return say(QT_TRANSLATE_NOOP("RunStatus", "Closed%1"), {after});
    case RunEnd::Loop: return say(QT_TRANSLATE_NOOP("RunStatus", "Ended in a loop%1"), {after});
    case RunEnd::Nesting:
        return say(QT_TRANSLATE_NOOP("RunStatus", "Not started: %1 runs are already in progress"),
                   {std::to_string(Tracer::maxNesting)});
    }
    return {};
}

std::string playbackStatusText(std::int64_t frame, std::int64_t lastFrame)
{
    return say(QT_TRANSLATE_NOOP("RunStatus", "Step %1 of %2 \u00b7 playback \u00b7 End returns"),
               {std::to_string(frame), std::to_string(lastFrame)});
}

std::string runStatusText(const RunStatus& status, const Disc& disc, const RunRecord& record)
{
    std::string text;
    switch (status.phase) {
    case RunStatus::Phase::None: return text;
    case RunStatus::Phase::Running: text = stepStatusText(status.steps, disc.heading(), disc.centre()); break;
    case RunStatus::Phase::Ended: text = endStatusText(status.end, status.steps, status.pauses); break;
    }
    // Reached only by a running or ended phase, as None has returned above. The shift turns bytes
    // into whole MB, rounding down: 67108864 shows as 64.
    if (record.isFull())
        text += say(QT_TRANSLATE_NOOP("RunStatus", " \u00b7 recording stopped at %1 MB"),
                    {std::to_string(record.capBytes() >> 20)});
    return text;
}

std::string startHintText(StartHint hint, const std::string& key)
{
    switch (hint) {
    case StartHint::None: return {};
    case StartHint::StartAnywhere:
        return say(QT_TRANSLATE_NOOP("RunStatus", "Not started: no blue cell on the border. Start Anywhere (%1) "
                                                  "traces shapes inside the image."),
                   {key});
    }
    return {};
}

std::string runStatusText(const Tracer& tracer, const std::string& startAnywhereKey)
{
    const std::string hint = startHintText(tracer.startHint(), startAnywhereKey);
    const std::string runs = runStatusText(tracer.runStatus(), tracer.disc(), tracer.record());
    // With one part empty the sum is just the other, so the separator stands only between two
    // texts.
    if (hint.empty() || runs.empty())
        return hint + runs;
    return hint + " \u00b7 " + runs;
}

} // namespace disctrace
