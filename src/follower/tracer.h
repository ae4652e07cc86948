#pragma once
#include "disc/contact.h"
#include "disc/disc.h"
#include "follower/platform.h"
#include "follower/runrecord.h"
#include "grid/cellgrid.h"
#include "grid/document.h"
#include "grid/observer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace disctrace {

class DiscObserver;
class ImageObserver;

// What a reload did about the start.
enum class [[nodiscard]] StartOutcome {
    Placed,   // a start was due and found
    Kept,     // no start was due; the disc stays where it was
    None,     // a start was due, no blue border cell: the message was shown
    Skipped,  // the reading stopped at a value outside the image or at a read
              // error, no placement tried
    NotOpened, // the file could not be opened, no placement tried
    TooLarge   // larger than the images opened here: the box was shown, and
               // the grid and the disc are as they were
};

// How a following run ended.
enum class RunEnd {
    Start,   // a forward move came back onto the start centre
    Limit,   // the outer limit, after having been inside the image
    Steps,   // the bound on the steps of one run
    Turns,   // the bound on turns in place without a move
    Nesting, // the bound on runs started inside the pause of another run
    Closed,  // the window closed during a pause
    Stopped  // the user stopped every run under way
};

const char* runEndName(RunEnd end);
const char* startOutcomeName(StartOutcome start);

struct [[nodiscard]] RunResult {
    RunEnd end = RunEnd::Start;
    int steps = 0;  // steps begun
    int pauses = 0; // pauses made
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
    int steps = 0;
    int pauses = 0;
    friend bool operator==(const RunStatus&, const RunStatus&) = default;
};

// What the runs report to a view: the status changed (a step, an end, the
// image changed), after the change.
class RunObserver {
public:
    virtual ~RunObserver() = default;
    virtual void runStatusChanged() {}
};

struct [[nodiscard]] NextResult {
    StartOutcome start = StartOutcome::Kept;
    RunResult run;
};

// The model: the image, the disc, the current document and the following run.
// It knows nothing of widgets; dialogs, time and events come through the
// interfaces it is given.
class Tracer : private ImageObserver {
public:
    // Bounds of a run. A run that meets one ends as at the outer limit.
    // Steps: 25 a cell, 10000 at 20 x 20. A run around any path of the image
    // takes far fewer; only a disc circling a path drawn during the run goes on.
    static int maxSteps(GridSize size) { return 25 * size.cellCount(); }
    // Turns in place: four turns bring the disc back to the heading it had,
    // and the contact tests then repeat, so eight can only be a loop.
    static constexpr int maxTurnsInPlace = 8;
    // Runs started inside the pauses of other runs, the outermost included.
    static constexpr int maxNesting = 16;
    // A run that makes no pause still looks this often for the key that
    // stops it, and handles nothing else.
    static constexpr std::int64_t stopLookMs = 50;

    // The image folder on disk at that path, or the folder given.
    Tracer(std::string folder, Dialogs& dialogs, Clock& clock, EventPump& pump);
    Tracer(std::unique_ptr<AbstractImageFolder> folder, Dialogs& dialogs, Clock& clock, EventPump& pump);
    Tracer(const Tracer&) = delete;
    Tracer& operator=(const Tracer&) = delete;

    // The model's parts, read by the layers above and changed through their
    // own operations.
    const CellGrid& grid() const { return grid_; }
    CellGrid& grid() { return grid_; }
    const Disc& disc() const { return disc_; }
    Disc& disc() { return disc_; }
    const Document& document() const { return document_; }
    Document& document() { return document_; }

    // The start: while one is due, the next reload searches the border for
    // it. Once placed, the row of its border cell and the disc centre beside
    // it; the centre stays as the end a run comes back to, due or not.
    bool startDue() const { return !startRow_; }
    void requireStart() { startRow_.reset(); }
    std::optional<std::int16_t> startRow() const { return startRow_; }
    Cell startCentre() const { return startCentre_; }
    // A start as if placed there, without a search.
    void setStart(std::int16_t row, Cell centre);
    // Whether the run under way, or the last one, has had the disc inside
    // the image; the outer limit ends only a run that has.
    bool hasBeenInside() const { return beenInside_; }

    // The largest side of an image that a reload of a file opens, at most
    // GridSize::maxSide: the window takes a limit of its own.
    int maxOpenSide() const { return maxOpenSide_; }
    void setMaxOpenSide(int side) { maxOpenSide_ = side; }
    // When the image read is larger than that: the box that says so, and
    // true.
    bool refuseTooLarge(const ImageRead& read, const std::string& path);

    // The pause after each step; its caption and its value change together.
    float pauseSecs() const { return pauseSecs_; }
    const std::string& pauseCaption() const { return pauseCaption_; }
    // The caption in the user's number settings.
    void setPauseCaption(const std::string& caption);

    // Everything the window's start-up does to the model, in its order.
    // restoring: the autosave file to show, the image being unsaved, in
    // place of the last image's file.
    void startUp(const std::optional<std::string>& restoring = std::nullopt);

    // Reads the image again, the autosave file of its size while it is
    // unsaved, then places the disc at the start when one is due.
    StartOutcome reload();
    // The reload from that file of the folder.
    StartOutcome reloadFile(const std::string& fileName);
    // The reload from what was read from the file at path. A file that is
    // there but can't be read is said in a box naming it, as is an image
    // larger than maxOpenSide(); a missing one is a new image, quietly.
    StartOutcome reloadFrom(const ImageRead& read, const std::string& path);
    // The reload from an explicit path, as above.
    StartOutcome reloadFrom(const std::string& path);
    // The reload from what was read before, as the headless trace repeats it.
    StartOutcome reloadFrom(const ImageRead& read);
    // When a start is due: the disc beside the first blue cell met walking
    // the border, or the message that there is none.
    StartOutcome placeAtStart();

    // Rolls the disc along the path from where it stands until the run ends.
    RunResult run();
    // Waits secs seconds, handling events, unless Esc or the close ends it
    // first; a pause never reaches past 86399 s after midnight. Returns the
    // length it waited for, so cut.
    float pause(float secs);
    NextResult startNext();
    NextResult startNextFrom(const std::string& path);
    NextResult startNextFrom(const ImageRead& read);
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
    int runDepth() const { return depth_; }
    // Called after each step of every run, the last one included.
    void setStepHook(std::function<void()> hook) { stepHook_ = std::move(hook); }

    WriteResult save() { return document_.save(grid_); }
    WriteResult saveTo(const std::string& fileName) { return document_.saveTo(fileName, grid_); }

    void setObservers(ImageObserver* image, DiscObserver* disc);
    void setRunObserver(RunObserver* run) { runObserver_ = run; }

    // The last outermost run and all done inside its pauses, frame by frame.
    const RunRecord& record() const { return record_; }
    // Off, the runs leave the record as it is.
    void setRecording(bool on);
    bool recording() const { return recording_; }
    // A record with another cap than its 64 MB, from the next run on.
    void setRecordCap(std::size_t bytes) { record_ = RunRecord(bytes); }
    const RunStatus& runStatus() const { return status_; }
    // The image has changed: the status line has nothing more to say.
    void clearRunStatus();

    Dialogs& dialogs() { return dialogs_; }

private:
    template <class Reload>
    NextResult startNextWith(Reload reload);
    RunResult follow();
    // One step; the end it reached, if any.
    std::optional<RunEnd> step();
    // After a step without a pause: the stop key, at most every stopLookMs.
    void lookForStop();
    // Why no run may start now, if one may not.
    std::optional<RunEnd> refusal() const;
    RunResult refuse(RunEnd why);
    // A step of the run under way has ended: a frame, and the status.
    void stepEnded(const RunResult& result);
    void setRunStatus(const RunStatus& status);
    // The grid's changes pass through to the record on their way to the view.
    void cellChanged(int index) final;
    void sizeChanged() final;

    CellGrid grid_;
    Disc disc_;
    ContactSensor sensor_{disc_, grid_};
    Document document_;
    Dialogs& dialogs_;
    Clock& clock_;
    EventPump& pump_;
    std::optional<std::int16_t> startRow_;
    Cell startCentre_{};
    bool beenInside_ = false;
    bool endPauseRequested_ = false;
    int maxOpenSide_ = GridSize::maxSide;
    float pauseSecs_ = 0;
    std::string pauseCaption_;
    int depth_ = 0;
    bool closing_ = false;
    bool stopping_ = false;
    std::int64_t lastLookMs_ = 0; // when events were last handled or looked at
    std::function<void()> stepHook_;
    ImageObserver* imageObserver_ = nullptr;
    RunObserver* runObserver_ = nullptr;
    RunRecord record_;
    bool recording_ = true;
    RunStatus status_;
};

} // namespace disctrace
