#pragma once
#include "disc/contact.h"
#include "disc/disc.h"
#include "follower/platform.h"
#include "grid/cellgrid.h"
#include "grid/document.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace disctrace {

class ModelObserver;

// What a reload did about the start.
enum class StartOutcome {
    Placed,   // a start was due and found
    Kept,     // no start was due; the disc stays where it was
    None,     // a start was due, no blue border cell: the message was shown
    Skipped,  // the reading stopped at a value outside 0..399 or at a read
              // error, no placement tried
    NotOpened // the file could not be opened, no placement tried
};

// How a following run ended.
enum class RunEnd {
    Start,   // a forward move came back onto the start centre
    Limit,   // the outer limit, after having been inside the image
    Steps,   // the bound on the steps of one run
    Turns,   // the bound on turns in place without a move
    Nesting, // the bound on runs started inside the pause of another run
    Closed   // the window closed during a pause
};

const char* runEndName(RunEnd end);
const char* startOutcomeName(StartOutcome start);

struct RunResult {
    RunEnd end = RunEnd::Start;
    int steps = 0;  // steps begun
    int pauses = 0; // pauses made
};

struct NextResult {
    StartOutcome start = StartOutcome::Kept;
    RunResult run;
};

// The model: the image, the disc, the current document and the following run.
// It knows nothing of widgets; dialogs, time and events come through the
// interfaces it is given.
class Tracer {
public:
    // Bounds of a run. A run that meets one ends as at the outer limit.
    // Steps: a run around any path of the image takes well under a thousand
    // steps; only a disc circling a path drawn during the run goes on.
    static constexpr int maxSteps = 10000;
    // Turns in place: four turns bring the disc back to the heading it had,
    // and the contact tests then repeat, so eight can only be a loop.
    static constexpr int maxTurnsInPlace = 8;
    // Runs started inside the pauses of other runs, the outermost included.
    static constexpr int maxNesting = 16;

    // The image folder on disk at that path, or the folder given.
    Tracer(std::string folder, Dialogs& dialogs, Clock& clock, EventPump& pump);
    Tracer(std::unique_ptr<AbstractImageFolder> folder, Dialogs& dialogs, Clock& clock, EventPump& pump);

    CellGrid grid;
    Disc disc{grid};
    ContactSensor sensor{disc, grid};
    Document doc;

    std::int16_t startRow = -1;
    std::int16_t wasInside = 0; // -1 true, 0 false
    float skipPause = 0;

    // The pause after each step; its caption and its value change together.
    float pauseSecs() const { return pauseSecs_; }
    const std::string& pauseCaption() const { return pauseCaption_; }
    // The caption in the user's number settings.
    void setPauseCaption(const std::string& caption);

    // Everything the window's start-up does to the model, in its order.
    void startUp();

    StartOutcome redrawit();
    // The reload from an explicit path. A file that is there but can't be
    // read is said in a box naming it; a missing one is a new image, quietly.
    StartOutcome reloadFrom(const std::string& path);
    // The reload from what was read before, as the headless trace repeats it.
    StartOutcome reloadFrom(const ImageRead& read);
    StartOutcome setcirctostart();

    RunResult BeginFollowingEdgePixel();
    void Pause(float& secs);
    NextResult startNext();
    NextResult startNextFrom(const std::string& path);
    NextResult startNextFrom(const ImageRead& read);
    // Esc: ends the pause in progress.
    void escape() { skipPause = -1; }
    // Ends every run at its next pause test; no run starts afterwards.
    void closeRuns() { closing_ = true; }
    bool closing() const { return closing_; }
    int runDepth() const { return depth_; }

    WriteResult savefile(std::string& f) { return doc.savefile(f, grid); }

    void setObserver(ModelObserver* o);

    Dialogs& dialogs() { return dialogs_; }

private:
    template <class Reload>
    NextResult startNextWith(Reload reload);
    RunResult run();
    // The reload from what was read from the file at path.
    StartOutcome reloadShowing(const ImageRead& read, const std::string& path);
    // Why no run may start now, if one may not.
    std::optional<RunEnd> refusal() const;

    Dialogs& dialogs_;
    Clock& clock_;
    EventPump& pump_;
    ModelObserver* observer_ = nullptr;
    float pauseSecs_ = 0;
    std::string pauseCaption_;
    int depth_ = 0;
    bool closing_ = false;
};

// The box for an image file that is there but can't be read.
std::string unreadableMessage(const std::string& path, const std::string& reason);

inline constexpr const char* noStartMessage =
    "You should have at least 2 blue edge pixels with a semi-continuous path between them.";

} // namespace disctrace
