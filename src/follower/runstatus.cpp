/*
 * Builds the status texts of a run from what the tracer holds, keeping nothing between calls.
 * While a run is going, runStatusText reads the heading and centre live from the disc; once it has
 * ended, the text rests on the ending and the counts kept in the run's status. The playback text
 * stands apart and takes its frame numbers from the caller.
 */
#include "follower/runstatus.h"

namespace disctrace {

namespace {

constexpr const char* dot = " \u00b7 ";

const char* headingName(Offset forward)
{
    if (forward == North)
        return "north";
    if (forward == East)
        return "east";
    if (forward == South)
        return "south";
    if (forward == West)
        return "west";
    return "nowhere";
}

// Only 1 takes the singular: 1 gives "1 step", 0 gives "0 steps".
std::string counted(int n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

} // namespace

std::string stepStatusText(int step, const Heading& heading, Cell centre)
{
    return "Step " + std::to_string(step) + dot + "heading " + headingName(heading.forward) + dot + "centre ("
           + std::to_string(centre.row) + ", " + std::to_string(centre.col) + ")";
}

std::string endStatusText(RunEnd end, int steps, int pauses)
{
    const std::string after = " after " + counted(steps, "step", "steps") + ", " + counted(pauses, "pause", "pauses");
    switch (end) {
    case RunEnd::Start: return "Ended back at the start" + after;
    case RunEnd::Limit: return "Ended at the outer limit" + after;
    case RunEnd::Steps: return "Ended at the step bound" + after;
    case RunEnd::Turns: return "Ended at the turn bound" + after;
    case RunEnd::Stopped: return "Stopped" + after;
    case RunEnd::Closed: return "Closed" + after;
    // A run refused for nesting took no step, so the counts are left out.
    case RunEnd::Nesting:
        return "Not started: " + std::to_string(Tracer::maxNesting) + " runs are already in progress";
    }
    return {};
}

std::string playbackStatusText(int frame, int lastFrame)
{
    return "Step " + std::to_string(frame) + " of " + std::to_string(lastFrame) + dot + "playback" + dot
           + "End returns";
}

std::string runStatusText(const Tracer& tracer)
{
    const RunStatus& status = tracer.runStatus();
    std::string text;
    switch (status.phase) {
    // Returns before the note on recording, so a full record goes unmentioned while there is no
    // run to report.
    case RunStatus::Phase::None: return text;
    case RunStatus::Phase::Running:
        text = stepStatusText(status.steps, tracer.disc().heading(), tracer.disc().centre());
        break;
    case RunStatus::Phase::Ended: text = endStatusText(status.end, status.steps, status.pauses); break;
    }
    // The shift divides by 1048576 and rounds down: a cap of 1572864 bytes reads as "1 MB". The
    // std::string is needed because two character pointers can't be added.
    if (tracer.record().isFull())
        text += dot + std::string("recording stopped at ") + std::to_string(tracer.record().capBytes() >> 20)
                + " MB";
    return text;
}

} // namespace disctrace
