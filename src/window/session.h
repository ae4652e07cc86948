#pragma once
#include "follower/tracer.h"
#include "grid/history.h"

#include <optional>
#include <string>
#include <vector>

namespace disctrace {

// Where the pointer is, in cells, after a hit test.
struct Hit {
    long long row = 0;
    long long col = 0;
    int cell = -1; // -1 when the position hits no cell
};

// The position (twips) hits a cell when it lies within the disc inscribed in
// the cell's square, rim included. Never fails, whatever the position.
Hit hitTest(const CellGrid& grid, double x, double y);

// The leading number of a pause answer: blanks, tabs and line feeds ignored
// anywhere, a sign, digits with at most one decimal point, an optional
// exponent. 0 when there is none. The point is "." or the separator of the
// user's number settings, whose digits, signs and exponent are read too, so
// that a caption reads back as its own number.
double pauseAnswerValue(const std::string& answer);
// The shortest general form, up to 15 significant digits, in the user's
// number settings.
std::string pauseCaptionText(double value);

// The window's handlers without the window: what each control's event does
// to the model. The Qt window turns its events into these calls and draws
// the model.
class Session {
public:
    Session(std::string folder, Dialogs& dialogs, Clock& clock, EventPump& pump);

    Tracer tracer;

    // Start-up: the model's start-up, then the image folder's list.
    void load();

    // Mouse on the canvas; button 1 left, 2 right, 4 middle; twips.
    void mouseDown(int button, double x, double y);
    void mouseMove(double x, double y);
    void mouseUp();
    const std::string& mousexy() const { return mousexy_; }
    int mouseCell() const { return mouseCell_; }
    Rgb penColour() const { return penColour_; }

    void clearImage();
    void reduceBlue();

    // Undo and redo of the image's changes: a stroke (press to release),
    // Clear and Reduce Blue to Green are a step each. Putting an image back
    // is a change like any other: unsaved, a new start due, autosaved. The
    // name that Clear or Reduce emptied comes back with the undo.
    void undo();
    void redo();
    const ImageHistory& history() const { return history_; }
    void redraw();
    void pausePrompt();
    NextResult startNext() { return tracer.startNext(); }
    void escape() { tracer.escape(); }

    // Saving, loading and leaving.
    bool savecheck(std::int16_t saveas);
    bool Exists(const std::string& sFilename) const;
    void loadClick(); // also the click on the name label
    void fileChosen(const std::string& listedName);
    // Esc with Load's list in front: the list goes, nothing is chosen.
    void dismissFileList();
    void saveClick();
    void saveAsClick();
    // The close request; false keeps the window open.
    bool queryUnload();

    // The file list over the canvas: shown while Load waits for a choice and
    // while Save As asks for a name.
    bool fileListVisible() const { return fileListVisible_; }
    std::vector<std::string> listedFiles() const { return tracer.doc.folder().imageFiles(); }

    void setObserver(ModelObserver* o);

private:
    // Ends the stroke under way as a step of the history, if it changed a cell.
    void endStroke();
    void putBack(const HistoryState& state);
    void markUnsavedLook();
    // Writes the autosave file; a failure is shown once per stroke or command.
    void autosave();
    void report(const WriteResult& r);
    void setFileListVisible(bool visible);

    Rgb penColour_ = Black;
    int mouseCell_ = -1;
    std::string mousexy_;
    bool fileListVisible_ = false;
    bool reportedThisStroke_ = false;
    ImageHistory history_;
    bool strokeChanged_ = false; // the stroke under way has changed a cell
    EdgeCells strokeBefore_;
    ModelObserver* observer_ = nullptr;
};

} // namespace disctrace
