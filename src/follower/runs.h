#pragma once
#include "disc/contact.h"
#include "disc/disc.h"
#include "follower/pausesetting.h"
#include "follower/loopwatch.h"
#include "follower/platform.h"
#include "follower/runrecord.h"
#include "follower/runstart.h"
#include "grid/cellgrid.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace disctrace {

class ContourCollector;

// How a following run ended.
enum class RunEnd {
    Start,   // a forward move came back onto the start centre
    Limit,   // the outer limit, after having been inside the image
    Steps,   // the bound on the steps of one run
    Turns,   // the bound on turns in place without a move
    Nesting, // the bound on runs started inside the pause of another run
    Closed,  // the window closed during a pause
    Stopped, // the user stopped every run under way
    Loop     // the state after a step came back: the run could only repeat
};

// The end as "trace" and the contour files spell it: "start", "limit", ...
const char* runEndName(RunEnd end);

struct [[nodiscard]] RunResult {
    RunEnd end = RunEnd::Start;
    std::int64_t steps = 0;  // steps begun
    std::int64_t pauses = 0; // pauses made
};

// What the status line tells of the runs: the one in progress, innermost,
// or the last one's end.
struct RunStatus {
    enum class Phase {
        None,    // no run since the image last changed
        Running, // steps: those of the innermost run so far
        Ended    // end, steps and pauses: the run that ended last
    };
    Phase phase = Phase::None;
    RunEnd end = RunEnd::Start;
    std::int64_t steps = 0;
    std::int64_t pauses = 0;
    friend bool operator==(const RunStatus&, const RunStatus&) = default;
};

// What the runs report to a view: the status changed (a step, an end, the
// image changed), after the change.
class RunObserver {
public:
    virtual ~RunObserver() = default;
    virtual void runStatusChanged() {}
};

// The runs: each rolls the disc along the path from where it stands until
// it ends, within its bounds, pausing after each step; a run may start
// inside the pause of another. The engine keeps their depth, the requests
// that end them (Esc, Shift+Esc, the close), their record and their status.
// It shows no boxes.
class RunEngine {
public:
    // Bounds of a run. A run that meets one ends as at the outer limit.
    // Steps: 25 a cell up to radius 4, 10000 at 20 x 20, and the square of
    // the radius in quarters (rounded up) times that beyond, for a larger
    // disc turns more between its moves. A run around any path of the image
    // takes far fewer; only a disc circling a path drawn during the run goes
    // on. At 4096 x 4096 it passes 2^31 from radius 9.
    static std::int64_t maxSteps(GridSize size, int radius = DiscShape::defaultRadius)
    {
        const std::int64_t quarters = (std::int64_t(radius) + 3) / 4;
        return 25 * std::int64_t(size.cellCount()) * quarters * quarters;
    }
    // Turns in place: four turns bring the disc back to the heading it had,
    // and the contact tests then repeat, so eight can only be a loop.
    static constexpr int maxTurnsInPlace = 8;
    // Runs started inside the pauses of other runs, the outermost included.
    static constexpr int maxNesting = 16;
    // A run that makes no pause still looks this often for the key that
    // stops it, and handles nothing else.
    static constexpr std::int64_t stopLookMs = 50;

    // The parts a run reads and changes; they outlive the engine.
    RunEngine(CellGrid& grid, Disc& disc, RunStart& start, const PauseSetting& pause, Clock& clock,
              EventPump& pump);
    RunEngine(const RunEngine&) = delete;
    RunEngine& operator=(const RunEngine&) = delete;

    // Rolls the disc along the path from where it stands until the run ends.
    RunResult run();
    // Waits secs seconds, handling events, unless Esc or the close ends it
    // first; a pause never reaches past 86399 s after midnight. Returns the
    // length it waited for, so cut.
    float pause(float secs);
    // Why no run may start now, if one may not.
    std::optional<RunEnd> refusal() const;
    // The result of a run refused for that reason, said where it must be.
    RunResult refuse(RunEnd why);

    // Esc: ends the pause in progress.
    void endPause() { endPauseRequested_ = true; }
    // Esc was pressed during the pause in progress (or since the last one).
    bool endPauseRequested() const { return endPauseRequested_; }
    // Ends every run at its next pause test; no run starts afterwards.
    void closeRuns() { closing_ = true; }
    bool closing() const { return closing_; }
    // Shift+Esc: every run under way ends at its next pause test, as at the
    // outer limit, and no run starts until they all have. Nothing while no
    // run is under way.
    void stopRuns();
    bool stopping() const { return stopping_; }
    int depth() const { return depth_; }
    // Whether the run under way, or the last one, has had the disc inside
    // the image; the outer limit ends only a run that has.
    bool hasBeenInside() const { return beenInside_; }
    // Called after each step of every run, the last one included.
    void setStepHook(std::function<void()> hook) { stepHook_ = std::move(hook); }

    // The last outermost run and all done inside its pauses, frame by frame.
    const RunRecord& record() const { return record_; }
    // The grid is the record's last frame: nothing has changed it since
    // that frame was taken.
    bool gridIsLastFrame() const
    {
        return lastFrame_ >= 0 && lastFrame_ == record_.frameCount() - 1 && grid_.changeCount() == lastFrameChanges_;
    }
    // Off, the runs leave the record as it is.
    void setRecording(bool on);
    bool recording() const { return recording_; }
    // A record with another cap than its 64 MB, from the next run on.
    void setRecordCap(std::size_t bytes) { record_ = RunRecord(bytes); }
    // A cell of the grid changed: into the record's frame, while recording.
    // Needed only then: the loop watch hears of each change from the grid.
    void noteCell(int index);
    // The grid changed its size: the frames so far are of the old one.
    void noteResize();

    // The collector the runs tell of their painting and steps, or none; see
    // ContourCollector. It outlives the engine or is taken off first.
    void setContourCollector(ContourCollector* collector);
    // Whether the record or a collector would hear of each cell a run
    // paints.
    bool hearsCells() const { return recording_ || contour_; }

    const RunStatus& status() const { return status_; }
    // The image has changed: the status line has nothing more to say.
    void clearStatus() { setStatus({}); }
    void setObserver(RunObserver* observer) { observer_ = observer; }

private:
    RunResult follow();
    // One step; the end it reached, if any.
    std::optional<RunEnd> step();
    // After a step without a pause: the stop key, at most every stopLookMs.
    void lookForStop();
    // A step of the run under way has ended: a frame, and the status.
    void stepEnded(const RunResult& result);
    void setStatus(const RunStatus& status);
    // What a pause's events may have changed that the run depends on.
    struct PauseMark {
        std::uint64_t changes;
        int runsBegun;
        DiscState disc;
        Cell startCentre;
        bool startDue;
        friend bool operator==(const PauseMark&, const PauseMark&) = default;
    };
    PauseMark pauseMark() const;
    // The record has taken a frame of the grid, if its frames grew since
    // `before`.
    void noteFrame(std::int64_t before);
    DiscState discState() const { return {disc_.centre(), disc_.heading(), beenInside_}; }

    CellGrid& grid_;
    Disc& disc_;
    ContactSensor sensor_{disc_, grid_};
    RunStart& start_;
    const PauseSetting& pause_;
    Clock& clock_;
    EventPump& pump_;
    bool beenInside_ = false;
    bool endPauseRequested_ = false;
    int depth_ = 0;
    bool closing_ = false;
    bool stopping_ = false;
    std::int64_t lastLookMs_ = 0; // when events were last handled or looked at
    std::function<void()> stepHook_;
    RunObserver* observer_ = nullptr;
    RunRecord record_;
    bool recording_ = true;
    // The record's last frame, when taken, and the grid's change count then.
    std::int64_t lastFrame_ = -1;
    std::uint64_t lastFrameChanges_ = 0;
    RunStatus status_;
    ContourCollector* contour_ = nullptr;    // attached
    ContourCollector* collecting_ = nullptr; // contour_ while a run is under way
    // The colours the loop watch compares, kept by the grid while a run is
    // under way.
    GridHash gridHash_;
    int runsBegun_ = 0;
};

} // namespace disctrace
