#pragma once
#include "disc/disc.h"
#include "follower/pausesetting.h"
#include "follower/platform.h"
#include "follower/runs.h"
#include "follower/runstart.h"
#include "grid/cellgrid.h"
#include "grid/document.h"
#include "grid/edgecells.h"
#include "grid/history.h"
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
    Interior, // a start was due, none on the border, and the inner scan
              // found one (Start Anywhere)
    Kept,     // no start was due; the disc stays where it was
    None,     // a start was due, no blue border cell: the message was shown
    Skipped,  // the reading stopped at a value outside the image or at a read
              // error, no placement tried
    NotOpened, // the file could not be opened, no placement tried
    TooLarge   // larger than the images opened here: the box was shown, and
               // the grid and the disc are as they were
};

const char* startOutcomeName(StartOutcome start);

// What the status line adds about the last search for a start.
enum class StartHint {
    None,
    StartAnywhere // no blue cell on the border while the inner scan is off
};

struct [[nodiscard]] NextResult {
    StartOutcome start = StartOutcome::Kept;
    RunResult run;
};

// The model: the image, the disc, the current document, the start, the pause
// and the runs. It knows nothing of widgets; dialogs, time and events come
// through the interfaces it is given. Its parts are read through const
// accessors and changed through the operations below, each of which tells
// the views (and the record of a run under way) what changed.
class Tracer : private ImageObserver {
public:
    // The bounds of a run, as the runs keep them.
    static std::int64_t maxSteps(GridSize size, int radius = DiscShape::defaultRadius)
    {
        return RunEngine::maxSteps(size, radius);
    }
    static constexpr int maxTurnsInPlace = RunEngine::maxTurnsInPlace;
    static constexpr int maxNesting = RunEngine::maxNesting;
    static constexpr std::int64_t stopLookMs = RunEngine::stopLookMs;

    // The image folder on disk at that path, or the folder given.
    Tracer(std::string folder, Dialogs& dialogs, Clock& clock, EventPump& pump);
    Tracer(std::unique_ptr<AbstractImageFolder> folder, Dialogs& dialogs, Clock& clock, EventPump& pump);
    Tracer(const Tracer&) = delete;
    Tracer& operator=(const Tracer&) = delete;

    const CellGrid& grid() const { return grid_; }
    const Disc& disc() const { return disc_; }
    const Document& document() const { return document_; }

    // The image's own changes. None of them touches the save state, the
    // name or the start: what a change means to those is the caller's word
    // (the session's imageChanged).
    // One cell in that state.
    void setCell(int index, CellState state) { grid_.setState(index, state); }
    // Every cell white, the size kept.
    void clearImage() { grid_.clear(); }
    // A white image of that size; the same size is a clearImage().
    void resizeImage(GridSize size) { grid_.resize(size); }
    // A copy of that image, its size too; the view and the record hear of
    // it as of a new size.
    void setImage(const CellGrid& image)
    {
        grid_ = image;
        sizeChanged();
    }
    // The image the edge cells make: their size, blue on white.
    void drawImage(const EdgeCells& image) { drawEdgeCells(grid_, image); }
    // The traced contour becomes the path.
    void reduceBlueToGreen() { grid_.reduceBlueToGreen(); }

    // The disc. Its rings, from the contact radius; startUp sets them up.
    void setUpRings() { disc_.setUpRings(); }
    // At that centre with that heading, shown or hidden as it was.
    void placeDisc(Cell centre, const Heading& heading);
    void showDisc() { disc_.show(); }
    void hideDisc() { disc_.hide(); }
    // The disc takes another contact radius, minRadius..maxRadius: its rings
    // hidden, the run's status cleared and a start due, for a disc of another
    // size can't carry on where the last one stopped. The image and its save
    // state stay. False, with nothing changed, while a run is under way or
    // for a radius out of range.
    bool setRadius(int radius);

    // The document. A name as the last-name record holds it, with the file
    // it names; an empty one unnames the image. The save state stays.
    void nameImage(const std::string& name) { document_.setFileName(name); }
    void markSaved() { document_.markSaved(); }
    void markUnsaved() { document_.markUnsaved(); }
    // The codec for pictures; none reads and writes text images only.
    void setCodec(const PictureCodec* codec) { document_.setCodec(codec); }
    // The image chosen from the folder's list: named by it, saved, a start
    // due; the record of the last name written, its outcome returned.
    WriteResult openListed(const std::string& listedName);

    // The start: while one is due, the next reload searches the border for
    // it. Once placed, the row of its border cell and the disc centre beside
    // it; the centre stays as the end a run comes back to, due or not.
    bool startDue() const { return start_.due(); }
    void requireStart() { start_.require(); }
    std::optional<std::int16_t> startRow() const { return start_.row(); }
    Cell startCentre() const { return start_.centre(); }
    // A start as if placed there, without a search.
    void setStart(std::int16_t row, Cell centre) { start_.set(row, centre); }
    bool hasBeenInside() const { return runs_.hasBeenInside(); }
    // Start Anywhere: where the border holds no blue cell, the search goes
    // on through the inner rows, and a shape inside the image is traced.
    bool startsAnywhere() const { return startsAnywhere_; }
    void setStartsAnywhere(bool on);
    StartHint startHint() const { return startHint_; }

    // The largest side of an image that a reload of a file opens, at most
    // GridSize::maxSide: the window takes a limit of its own.
    int maxOpenSide() const { return maxOpenSide_; }
    void setMaxOpenSide(int side) { maxOpenSide_ = side; }
    // When the image read is larger than that: the box that says so, and
    // true.
    bool refuseTooLarge(const ImageRead& read, const std::string& path);
    // When the file at path was not opened: the box that says why, that it
    // is no image or the failure (nothing for an image that did open).
    void tellNotOpened(const ImageRead& read, const std::string& path);

    // The pause after each step; its caption and its value change together.
    float pauseSecs() const { return pause_.secs(); }
    const std::string& pauseCaption() const { return pause_.caption(); }
    // The caption in the user's number settings.
    void setPauseCaption(const std::string& caption) { pause_.setCaption(caption); }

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
    // the border, or, starting anywhere, the first the inner scan meets, set
    // as below a cell of the bottom row; else the message that there is none.
    StartOutcome placeAtStart();

    // The runs, as the RunEngine makes them.
    RunResult run() { return runs_.run(); }
    float pause(float secs) { return runs_.pause(secs); }
    NextResult startNext();
    NextResult startNextFrom(const std::string& path);
    NextResult startNextFrom(const ImageRead& read);
    void endPause() { runs_.endPause(); }
    bool endPauseRequested() const { return runs_.endPauseRequested(); }
    void closeRuns() { runs_.closeRuns(); }
    bool closing() const { return runs_.closing(); }
    void stopRuns() { runs_.stopRuns(); }
    bool stopping() const { return runs_.stopping(); }
    int runDepth() const { return runs_.depth(); }
    void setStepHook(std::function<void()> hook) { runs_.setStepHook(std::move(hook)); }
    // The collector of the last run's contour and track, or none (the
    // default, which costs the runs nothing); see ContourCollector.
    void setContourCollector(ContourCollector* collector)
    {
        runs_.setContourCollector(collector);
        watchGrid();
    }

    WriteResult save() { return document_.save(grid_); }
    WriteResult saveTo(const std::string& fileName) { return document_.saveTo(fileName, grid_); }
    WriteResult saveUnder(const std::string& name, const std::string& file)
    {
        return document_.saveUnder(name, file, grid_);
    }

    void setObservers(ImageObserver* image, DiscObserver* disc);
    void setRunObserver(RunObserver* run)
    {
        runObserver_ = run;
        runs_.setObserver(run);
    }

    const RunRecord& record() const { return runs_.record(); }
    // The grid is the record's last frame, unchanged since the run took it.
    bool gridIsRecordsLastFrame() const { return runs_.gridIsLastFrame(); }
    void setRecording(bool on)
    {
        runs_.setRecording(on);
        watchGrid();
    }
    bool recording() const { return runs_.recording(); }
    void setRecordCap(std::size_t bytes) { runs_.setRecordCap(bytes); }
    const RunStatus& runStatus() const { return runs_.status(); }
    void clearRunStatus()
    {
        setStartHint(StartHint::None);
        runs_.clearStatus();
    }

private:
    template <class Reload>
    NextResult startNextWith(Reload reload);
    // The grid's changes pass through to the record on their way to the view.
    void cellChangedFrom(int index, CellState was) final;
    void sizeChanged() final;
    // The grid is watched only while a view, the record or a contour
    // collector hears of its changes: with none, a run tells nobody of
    // each cell.
    void watchGrid();
    // The start at that cell, heading forward: the centre R cells from it
    // on the side away from the disc's left, shown.
    void placeBeside(Cell cell, Offset forward);
    void setStartHint(StartHint hint);

    CellGrid grid_;
    Disc disc_;
    Document document_;
    Dialogs& dialogs_;
    RunStart start_;
    PauseSetting pause_;
    int maxOpenSide_ = GridSize::maxSide;
    ImageObserver* imageObserver_ = nullptr;
    RunObserver* runObserver_ = nullptr;
    bool startsAnywhere_ = false;
    StartHint startHint_ = StartHint::None;
    // Last: it holds the parts above.
    RunEngine runs_;
};

} // namespace disctrace
