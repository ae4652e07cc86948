/*
 * Rolls the disc one step at a time until something ends the run. run() does the bookkeeping
 * around follow(), whose loop takes a step(), reports it through stepEnded(), checks for a repeat
 * and then pauses. Events handled in a pause may call run() again, so runs nest: depth_ counts
 * them, and the outermost opens and closes the record and the grid's hash. Closing and stopping
 * are flags tested after a pause, so nested runs end from the inside out.
 */
#include "follower/runs.h"

#include "follower/runcontour.h"

namespace disctrace {

const char* runEndName(RunEnd end)
{
    switch (end) {
    case RunEnd::Start: return "start";
    case RunEnd::Limit: return "limit";
    case RunEnd::Steps: return "steps";
    case RunEnd::Turns: return "turns";
    case RunEnd::Nesting: return "nesting";
    case RunEnd::Closed: return "closed";
    case RunEnd::Stopped: return "stopped";
    case RunEnd::Loop: return "loop";
    }
    // Reached only by a value outside the enumerators; without a default, compilers can warn when
    // a new end has no name here.
    return "?";
}

RunEngine::RunEngine(CellGrid& grid, Disc& disc, RunStart& start, const PauseSetting& pause, Clock& clock,
                     EventPump& pump)
    : grid_(grid), disc_(disc), start_(start), pause_(pause), clock_(clock), pump_(pump)
{
}

// Call it after the grid has changed: both listeners are given the state the cell holds now.
void RunEngine::noteCell(int index)
{
    if (recording_)
        record_.noteCell(grid_, index);
    if (collecting_)
        collecting_->noteCell(index, grid_.state(index));
}

void RunEngine::noteResize()
{
    record_.finish();
    if (collecting_)
        collecting_->noteNewImage(grid_);
}

void RunEngine::setContourCollector(ContourCollector* collector)
{
    contour_ = collector;
    // Attached in the middle of a run, a collector listens at once; otherwise run() switches it
    // on.
    collecting_ = depth_ > 0 ? collector : nullptr;
}

RunEngine::PauseMark RunEngine::pauseMark() const
{
    return {grid_.changeCount(), runsBegun_, discState(), start_.centre(), start_.due()};
}

// Switching on in the middle of a run adds no frames, for only the outermost run() begins a
// record.
void RunEngine::setRecording(bool on)
{
    recording_ = on;
    if (!on)
        record_.finish();
}

void RunEngine::setStatus(const RunStatus& status)
{
    if (status_ == status)
        return;
    // Stored before the observer is called, so that it reads the new status.
    status_ = status;
    if (observer_)
        observer_->runStatusChanged();
}

void RunEngine::noteFrame(std::int64_t before)
{
    // A full or closed record takes no frame; lastFrame_ and its change count then stay behind,
    // and gridIsLastFrame() turns false with the next change of the grid.
    if (record_.frameCount() > before) {
        lastFrame_ = record_.frameCount() - 1;
        lastFrameChanges_ = grid_.changeCount();
    }
}

void RunEngine::stepEnded(const RunResult& result)
{
    if (recording_) {
        const std::int64_t before = record_.frameCount();
        record_.endStep(disc_);
        noteFrame(before);
    }
    if (collecting_)
        collecting_->noteStep(disc_.centre());
    setStatus({RunStatus::Phase::Running, RunEnd::Start, result.steps, result.pauses});
}

std::optional<RunEnd> RunEngine::refusal() const
{
    // Refused before the reload, which would wipe the painting of the runs
    // already under way.
    if (closing_)
        return RunEnd::Closed;
    if (stopping_)
        return RunEnd::Stopped;
    // The outermost run counts as one: at depth 15 another may start, at depth 16 none.
    if (depth_ >= maxNesting)
        return RunEnd::Nesting;
    return std::nullopt;
}

RunResult RunEngine::refuse(RunEnd why)
{
    // Said on the status line, for nothing else shows why the key did
    // nothing; a closing window shows nothing more.
    if (why == RunEnd::Nesting)
        setStatus({RunStatus::Phase::Ended, RunEnd::Nesting, 0, 0});
    return {why, 0, 0};
}

RunResult RunEngine::run()
{
    if (const std::optional<RunEnd> refused = refusal())
        return refuse(*refused);
    if (depth_ == 0) {
        lastLookMs_ = clock_.tickMs();
        if (recording_) {
            lastFrame_ = -1;
            record_.begin(grid_, disc_);
            noteFrame(0);
        }
        // The hash must be attached before follow(), which hands it to the loop watch at once.
        grid_.setHash(&gridHash_);
    }
    ++depth_;
    ++runsBegun_;
    if (contour_) {
        collecting_ = contour_;
        contour_->begin(grid_, disc_.centre());
    }
    setStatus({RunStatus::Phase::Running, RunEnd::Start, 0, 0});
    const RunResult result = follow();
    if (collecting_)
        collecting_->end(grid_, disc_.contactRadius(), result.end);
    --depth_;
    if (depth_ == 0)
        collecting_ = nullptr;
    if (depth_ == 0) {
        // Cleared only by the outermost run, so that one request ends every nested run on the way
        // out. closing_ stays set.
        stopping_ = false;
        record_.finish();
        grid_.setHash(nullptr);
    }
    setStatus({RunStatus::Phase::Ended, result.end, result.steps, result.pauses});
    return result;
}

void RunEngine::stopRuns()
{
    // With no run under way nothing would clear the flag, and refusal() would turn down every
    // later run.
    if (depth_ > 0)
        stopping_ = true;
}

void RunEngine::lookForStop()
{
    const std::int64_t now = clock_.tickMs();
    if (now - lastLookMs_ < stopLookMs)
        return;
    pump_.processStopKey();
    // Read again, so that time spent on the key does not count towards the next wait.
    lastLookMs_ = clock_.tickMs();
}

RunResult RunEngine::follow()
{
    RunResult result;
    beenInside_ = false;
    LoopWatch loop;
    loop.begin(discState(), gridHash_);
    for (;;) {
        if (result.steps >= maxSteps(grid_.size(), disc_.radius())) {
            result.end = RunEnd::Steps;
            return result;
        }
        // Counted before it is taken, so the step that ends a run is included while its pause is
        // not: ended by its fifth step, a run reports 5 steps and 4 pauses; stopped after the
        // fifth pause, 5 and 5.
        ++result.steps;
        const std::optional<RunEnd> end = step();
        // Comes before the test of the end, so that the last step too gets its frame and status.
        stepEnded(result);
        if (stepHook_)
            stepHook_();
        if (end) {
            result.end = *end;
            return result;
        }
        if (loop.looped(discState(), gridHash_, grid_)) {
            result.end = RunEnd::Loop;
            return result;
        }

        // 4. Pause. What its events change is a new beginning for the watch;
        // a pause of no time handles none.
        if (const float secs = pause_.secs(); secs != 0) {
            const PauseMark before = pauseMark();
            pause(secs);
            if (pauseMark() != before)
                loop.begin(discState(), gridHash_);
        }
        ++result.pauses;
        if (closing_) {
            result.end = RunEnd::Closed;
            return result;
        }
        lookForStop();
        if (stopping_) {
            result.end = RunEnd::Stopped;
            return result;
        }
    }
}

std::optional<RunEnd> RunEngine::step()
{
    // 1. Front.
    if (sensor_.frontTouches()) {
        sensor_.paintFrontAndSideGreen();
        disc_.turnRight();
    } else {
        disc_.stepForward();
        // Tested only after a forward move; a step to the left onto the start centre does not end
        // the run.
        if (disc_.centre() == start_.centre()) {
            start_.require();
            return RunEnd::Start;
        }
        sensor_.whitenFrontThenPaintLeftGreen();
    }

    // 2. Left, turning right in place while the front is touched too.
    for (int turns = 0;; ++turns) {
        if (sensor_.leftIsClear()) {
            disc_.stepLeft();
            sensor_.whitenLeftThenPaintLeftGreen();
            if (sensor_.leftIsClear() && !sensor_.backTouches())
                disc_.turnLeft();
            break;
        }
        if (!sensor_.frontTouches()) {
            sensor_.paintFrontAndSideGreen();
            sensor_.whitenUnderFront();
            break;
        }
        // Passes 0 to 7 each turn right; if left and front still touch on the ninth, the run ends
        // after eight turns.
        if (turns == maxTurnsInPlace)
            return RunEnd::Turns;
        sensor_.paintFrontAndSideGreen();
        disc_.turnRight();
    }

    // 3. Limit: exactly on the lines -r, H - 1 + r and W - 1 + r.
    const int limit = disc_.contactRadius();
    // With a contact radius of 4 and 20 rows, the row lines are -4 and 23. A disc that starts
    // outside may cross them on its way in, since beenInside_ is still false.
    const Cell centre = disc_.centre();
    const bool onLimit = centre.row == -limit || centre.row == grid_.height() - 1 + limit || centre.col == -limit
                         || centre.col == grid_.width() - 1 + limit;
    if (!onLimit) {
        if (sensor_.bodyOverlapsImage())
            beenInside_ = true;
    } else if (beenInside_) {
        return RunEnd::Limit;
    }
    return std::nullopt;
}

float RunEngine::pause(float secs)
{
    if (secs == 0)
        return secs;
    // No pause reaches past 86399 seconds after midnight.
    const float t = float(clock_.secondsSinceMidnight());
    // Ten seconds asked for at 86395 are cut to 4.
    if (double(t) + double(secs) > 86399.0)
        secs = float(86399.0 - double(float(clock_.secondsSinceMidnight())));

    const std::int64_t from = clock_.tickMs();
    // An Esc from before this pause must not end it.
    endPauseRequested_ = false;
    const float limitMs = secs * 1000.0f;
    for (;;) {
        const std::int64_t elapsed = clock_.tickMs() - from;
        // The limit itself still waits: a pause of 500 ms ends at 501 elapsed.
        if (double(elapsed) > double(limitMs) || closing_ || stopping_)
            return secs;
        // Wake no later than the first tick past the limit.
        const double remaining = double(limitMs) - double(elapsed);
        pump_.processEvents(std::int64_t(remaining) + 1);
        // Events were just handled, so lookForStop() need not look again straight after the pause.
        lastLookMs_ = clock_.tickMs();
        if (endPauseRequested_)
            return secs;
    }
}

} // namespace disctrace
