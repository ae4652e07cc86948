#pragma once
#include "follower/tracer.h"
#include "grid/history.h"
#include "session/autosavewriter.h"

#include <Qt>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace disctrace {

// Where the pointer is, in cells, after the window's hit test.
struct Hit {
    long long row = 0;
    long long col = 0;
    int cell = -1; // -1 when the position hits no cell
};

// The leading number of a pause answer: blanks, tabs and line feeds ignored
// anywhere, a sign, digits with at most one decimal point, an optional
// exponent. 0 when there is none. The point is "." or the separator of the
// user's number settings, whose digits, signs and exponent are read too, so
// that a caption reads back as its own number.
double pauseAnswerValue(const std::string& answer);
// The shortest general form, up to 15 significant digits, in the user's
// number settings.
std::string pauseCaptionText(double value);

// A new image's size as answered: two whole numbers, columns then rows,
// apart by blanks or an "x" ("X", "×") with or without blanks, blanks
// around. None for anything else, a side of 0 among it. A side may exceed
// GridSize::maxSide: the caller refuses it, naming it.
std::optional<GridSize> sizeAnswerValue(const std::string& answer);

// What the session reports to the window, beside what the image and the
// disc report: after each change has been made.
class SessionObserver {
public:
    virtual ~SessionObserver() = default;
    virtual void pauseChanged() {}
    // The disc took another radius: the canvas's layout and the status line
    // follow it.
    virtual void radiusChanged() {}
    // The pointer moved over the canvas: pointerCell() and pointerText().
    virtual void pointerChanged() {}
    // The file list over the canvas was shown or hidden.
    virtual void fileListChanged() {}
    // A file that may take a while is about to be read, before it opens.
    virtual void readingFile(const std::string& path) { (void)path; }
    // The autosave file now holds the image as it is.
    virtual void autosaveWritten() {}
    // The autosave could not be written; its box has been shown, or was
    // shown already for the stroke or command under way.
    virtual void autosaveFailed() {}
};

// A radius as answered: a whole number of digits, blanks around; none for
// anything else. The range is the caller's to check.
std::optional<long long> radiusAnswerValue(const std::string& answer);

// The window's handlers without the window: what each control's event does
// to the model. The Qt window turns its events into these calls and draws
// the model.
class Session {
    // The tests' set-up of states that no command makes, through the
    // model's own operations.
    friend struct SessionModel;

    // Every box and input box ends the stroke under way before it opens: the
    // button's release goes to the box, and the pen must not stay down.
    class StrokeEndingDialogs : public Dialogs {
    public:
        StrokeEndingDialogs(Session& session, Dialogs& dialogs) : session_(session), dialogs_(dialogs) {}
        Answer message(const Message& said, Buttons buttons) override;
        std::string input(const Prompt& prompt, const std::string& defaultAnswer) override;
        std::string saveFileName(const std::string& title, const std::string& suggestedPath,
                                 const std::string& filter, const std::string& defaultSuffix) override;
        std::string openFileName(const std::string& title, const std::string& folder,
                                 const std::string& filter) override;
        std::unique_ptr<ProgressBox> progress(const std::string& text, std::int64_t total) override;

    private:
        Session& session_;
        Dialogs& dialogs_;
    };
    StrokeEndingDialogs strokeEndingDialogs_;
    Clock& clock_;

public:
    // A stroke's changes wait at most this long for their autosave (by the
    // model's clock), and its end writes the rest: on a slow disk each write
    // costs a sync, which must not hold up the painting.
    static constexpr std::int64_t autosaveDelayMs = 200;

    // The image folder on disk at that path, or the folder given.
    Session(std::string folder, Dialogs& dialogs, Clock& clock, EventPump& pump);
    Session(std::unique_ptr<AbstractImageFolder> folder, Dialogs& dialogs, Clock& clock, EventPump& pump);
    // A window closed in the middle of a stroke still leaves it in the autosave.
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The model, read by the window; it changes through the commands below.
    const Tracer& tracer() const { return tracer_; }
    // The window's settings of the model: the codec its pictures go
    // through, the largest side it opens, and who hears of the runs.
    void setCodec(const PictureCodec* codec) { tracer_.setCodec(codec); }
    void setMaxOpenSide(int side) { tracer_.setMaxOpenSide(side); }
    void setRunObserver(RunObserver* run) { tracer_.setRunObserver(run); }
    void setContourCollector(ContourCollector* collector) { tracer_.setContourCollector(collector); }
    // Start Anywhere, the user's choice: applies from the next start search.
    void setStartsAnywhere(bool on) { tracer_.setStartsAnywhere(on); }
    // The boxes and input boxes, which end the stroke under way first.
    Dialogs& dialogs() { return strokeEndingDialogs_; }

    // Start-up: the model's start-up, then the image folder's list.
    // restoring: as Tracer::startUp.
    void startUp(const std::optional<std::string>& restoring = std::nullopt);
    // Start-up after the last window on this folder ended without closing
    // while its image was unsaved: asks whether to restore that drawing.
    // Yes shows that window's autosave file, unsaved, under the last name;
    // No is startUp().
    void startUpOfferingRestore(const std::string& autosaveFile = autosaveFileName);

    // The mouse on the canvas, at the cell it hits (the window's hit test):
    // the left button paints blue, the right one white; any other keeps the
    // pen. crossed: the cells hit between the last position and this one,
    // painted first while a button is held.
    void mousePress(Qt::MouseButton button, const std::vector<int>& crossed, const Hit& at);
    void mouseMove(const std::vector<int>& crossed, const Hit& at);
    void mouseRelease();
    // The pointer's cell as "( row, col )", and its index (-1 for none).
    const std::string& pointerText() const { return pointerText_; }
    int pointerCell() const { return pointerCell_; }
    // The state a button held paints with; none while no button is held.
    std::optional<CellState> pen() const { return pen_; }

    // Changes of a stroke not yet in the autosave file, and the milliseconds
    // until they are due; completeAutosave starts their write now.
    bool autosavePending() const { return pendingSinceMs_.has_value(); }
    std::int64_t autosaveDueInMs() const;
    void completeAutosave();
    // Who encodes and writes the autosaves: at once by default; the program
    // writes them on a thread. While a write is under way, the changes made
    // meanwhile wait for it and go in one write after it: only the newest
    // image counts.
    void setAutosaveWriter(std::unique_ptr<AutosaveWriter> writer);
    // An autosave is being written, or changes wait for one under way.
    bool autosaveWriting() const { return writer_->busy() || followUpDue_; }
    // Every change in the autosave file and its outcome told: the write
    // under way waited for, and what waits written after it. Every command
    // that reads or replaces the autosave file, the last-name record or the
    // image's size, and the window's end, waits first, so that the files
    // change in the order of the changes.
    void waitForAutosave();

    void clearImage();
    void reduceBlueToGreen();
    // The window shows images up to this many cells a side.
    static constexpr int maxWindowSide = 4096;
    // Clears to a new unnamed image of that size, as Clear does: a step of
    // the history, unsaved, autosaved, a new start due, the disc hidden. A
    // size that is not valid changes nothing.
    void newImage(GridSize size);
    // New Image: asks for the size, the current one offered. A cancelled
    // box, an empty answer or one that is no size does nothing, as does a
    // size the window can't show, after a box that says so.
    void askNewImage();

    // Undo and redo of the image's changes: a stroke (press to release),
    // Clear, a new image and Reduce Blue to Green are a step each. Putting
    // an image back is a change like any other: unsaved, a new start due,
    // autosaved. The name that Clear, a new image or Reduce emptied comes
    // back with the undo, and so does the size a new image replaced.
    void undo();
    void redo();
    const ImageHistory& history() const { return history_; }
    // Redraw: the image as its file (or the autosave) holds it.
    void reload();
    // Asks for the pause after each move.
    void askPause();
    // The disc's contact radius, as Tracer::setRadius; the window hears of it.
    bool setRadius(int radius);
    // Disc Radius: asks for the radius, the current one offered. A cancelled
    // box or an empty answer does nothing; an answer that is no radius from
    // 1 to 64 gets a box that says so, as does the command while a run is
    // under way, and changes nothing.
    void askRadius();
    NextResult startNext();
    void endPause() { tracer_.endPause(); }
    // The window closes: every run under way ends at its next pause test.
    void closeRuns() { tracer_.closeRuns(); }
    // Shift+Esc: every run under way ends where its disc stands.
    void stopRuns() { tracer_.stopRuns(); }

    // Saving, loading and leaving.
    // Before the image is replaced or the window closes: an unsaved image is
    // asked about, and saved under a name asked for when the answer is Yes.
    // false: cancelled, or the save failed; the image must stay.
    bool maybeSave();
    // Asks for a name and saves the image under it, with the existing names
    // in view; false when no name was given or the save failed. A name
    // ending in ".png" is a picture of that name; one ending in ".txt" the
    // text image named without it; any other is a text image at 20 x 20 and
    // a picture NAME.png at other sizes.
    bool saveAs();
    bool saveAs(const std::string& defaultAnswer);
    // Saves the image to the file its name names, a picture in its own
    // format after a question when the program did not write it; an
    // unnamed image, a JPEG, or a text image of another size goes to Save As.
    void save();
    // Anything by that name in the image folder.
    bool exists(const std::string& fileName) const { return tracer_.document().folder().exists(fileName); }
    // Load/Reload, and the click on the name label: the save question, then
    // the list of the folder's images.
    void load();
    // The image of a file of the list; false when it was not opened (too
    // large, or no image), after the box that says why.
    bool openListedFile(const std::string& listedName);
    // Open… and a file dropped on the window: the save question, then the
    // file at path (UTF-8). One of the image folder's own opens as itself;
    // one from anywhere else is first copied into the folder, where images
    // live, under its own name or, when that is taken, the first free
    // NAME-2.EXT, NAME-3.EXT and so on. A copy that fails, and a file that
    // is no image the window opens, get a box, and no copy stays.
    struct OpenedFile {
        bool opened = false;
        std::string file;   // the folder's file it opened
        bool copied = false; // that file is a copy made now
    };
    OpenedFile openFile(const std::string& path);
    // The name a copy of a file called name takes in the folder: name
    // itself when it is free, else the first free NAME-2.EXT, NAME-3.EXT
    // and so on. A text image's keeps ".txt", as the list shows it.
    std::string freeNameFor(const std::string& name) const;
    // Esc with Load's list in front: the list goes, nothing is chosen.
    void dismissFileList();

    // The file list over the canvas: shown while Load waits for a choice and
    // while Save As asks for a name.
    bool fileListVisible() const { return fileListVisible_; }
    std::vector<std::string> listedFiles() const { return tracer_.document().listedFiles(); }

    void setObservers(SessionObserver* session, ImageObserver* image, DiscObserver* disc);

private:
    // Opens the folder's file, read already, as its list's choice does.
    bool openRead(const std::string& listedName, const ImageRead& read);
    // Asks for a name until one is valid and may be written, then saves
    // under it; the answer's outcome, as maybeSave() and saveAs() give it.
    bool askNameAndSave(const std::string& defaultAnswer);
    // Ends the stroke under way as a step of the history, if it changed a cell.
    void endStroke();
    // The release: the pen up, the stroke recorded, its autosave written.
    void penUp();
    // Paints the cell hit, when the pen is down and the cell holds another state.
    void paint(int cell);
    void writeAutosaveIfDue();
    void putBack(const HistoryState& state);
    // When a change of the image reaches the autosave file: at once, or, for
    // a stroke's, once the pointer rests autosaveDelayMs or the stroke ends.
    enum class AutosaveWhen { Now, PointerRests };
    // Reduce Blue to Green leaves the start where it was placed; every other
    // change makes a new one due.
    enum class StartAfterChange { Due, Kept };
    // What every command that changes the image does once it has set the
    // cells: the start as given, the name given (none: kept), the image
    // unsaved, the run's status cleared, and the autosave written or put
    // off. The autosave is pending before the image turns unsaved: whoever
    // keeps the save state on disk can see that the autosave does not hold
    // the change yet.
    void imageChanged(AutosaveWhen when, StartAfterChange start, const std::optional<std::string>& name);
    // Writes the autosave file, or after the write under way when there is
    // one; a failure is shown once per stroke or command.
    void autosave();
    // The image as it is now, taken for the writer.
    void startAutosave();
    // The autosave file, and the last-name record when it would change,
    // as the image is now: a write that reads nothing more of the session.
    AutosaveWriter::Write autosaveWrite() const;
    // The outcome of a write of file, on the session's thread: told, and
    // the write of the changes that waited for it started.
    void autosaveDone(const std::string& file, const WriteResult& r);
    // The write under way and those that wait behind it written and told.
    void finishWrites();
    // Waits for the write under way when the image takes another size, as
    // its autosave goes to another file.
    void waitForAutosaveBeforeResizing(GridSize size);
    // Before a command reads the image back: the autosave completed, and
    // one that failed tried again and, failing, said so again.
    void catchUpAutosave();
    // Whether the image must be read back from memory, as its autosave file
    // would hold it: it is unsaved and that file is behind.
    bool readsBackFromMemory() const { return autosaveBehind_ && tracer_.document().isUnsaved(); }
    void report(const WriteResult& r);
    void setFileListVisible(bool visible);
    // The image's edge cells, taken again only once a cell has changed: a
    // click's history step and its autosave share one pass over the grid.
    const EdgeCells& edgeCellsNow() const;

    Tracer tracer_;
    std::optional<CellState> pen_;
    int pointerCell_ = -1;
    std::string pointerText_;
    bool fileListVisible_ = false;
    bool reportedThisStroke_ = false;
    ImageHistory history_;
    bool strokeChanged_ = false; // the stroke under way has changed a cell
    EdgeCells strokeBefore_;
    std::optional<std::int64_t> pendingSinceMs_; // the oldest change not autosaved
    std::string autosaveInUse_; // the autosave file last written, once the other is gone
    // The last autosave failed: its file does not hold the image shown, and
    // the commands that read the image back take it from memory.
    bool autosaveBehind_ = false;
    // An autosave a restore could not open: never removed as the other
    // size's autosave.
    std::string keptAutosave_;
    SessionObserver* observer_ = nullptr;
    std::unique_ptr<AutosaveWriter> writer_ = std::make_unique<ImmediateAutosaveWriter>();
    bool followUpDue_ = false; // changed since the write under way took the image
    bool ending_ = false;      // the session goes: no box tells of a failure
    mutable EdgeCells edgeCells_;
    mutable std::optional<std::uint64_t> edgeCellsTakenAt_; // the grid's change count then
};

} // namespace disctrace
