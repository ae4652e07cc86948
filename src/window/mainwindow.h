#pragma once
#include "grid/observer.h"
#include "window/session.h"

#include <QWidget>

#include <optional>

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSessionManager;

namespace disctrace {

class Canvas;
class ClickLabel;
class FolderLock;

// The one window: the status labels and buttons above the canvas, the file
// list that covers the canvas while a file is chosen, and the keys Space and
// Esc, which it sees before any of its controls. Dialogs, time and the event
// pump of a pausing run come from outside, so tests can script them.
class Main : public QWidget, private ModelObserver {
    Q_OBJECT
public:
    static const QString caption;
    static constexpr int clientWidth = 879;  // 13185 twips
    static constexpr int clientHeight = 942; // 14130 twips

    // lock: the folder's lock, when this window holds it. The window keeps
    // in it whether the image is unsaved, gives it up when it closes, and
    // offers at start-up the drawing of a window that ended without closing.
    Main(const QString& folder, Dialogs& dialogs, Clock& clock, EventPump& pump, FolderLock* lock = nullptr,
         QWidget* parent = nullptr);
    ~Main() override;

    Session& session() { return session_; }

    // Asks for a file name and writes the canvas there as a PNG picture.
    void exportPicture();

    // The desktop session is ending: the same question as a close, and an
    // answer that gives up cancels the ending.
    void commitData(QSessionManager& manager);
    // The question itself; true lets the session end. Its answer spares the
    // close that ends the session, made while the application handles the
    // session manager's quit, as long as the image is as it was then. Qt
    // says nothing when a logout is cancelled, so every other close asks.
    bool askBeforeSessionEnds();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void connectControls();
    // The desktop's usual keys beside Space and Esc, and the tooltips that
    // name them.
    void addShortcuts();
    void startUp();

    void cellChanged(int index) override;
    void ringShapeChanged(int shape, int oldLeft, int oldTop) override;
    void saveStateChanged() override;
    void fileNameChanged() override;
    void pauseChanged() override;
    void mouseCellChanged() override;

    // Load, Save As and the file list show or hide the list over the canvas.
    void fileListChanged() override;

    // The image as the save question saw it: what a save would write, the
    // name and the state.
    struct ImageAsAsked {
        EdgeCells cells;
        std::string name;
        SaveState state = SaveState::Initial;
        bool operator==(const ImageAsAsked&) const = default;
    };
    ImageAsAsked imageNow() const;
    // Keeps the save state in the folder lock's state file.
    void recordSaveState();
    void autosaveWritten() override;

    Session session_;
    FolderLock* lock_ = nullptr;
    bool stateFailureShown_ = false;
    bool stateRecordDue_ = false; // "unsaved" waits for the autosave that backs it
    std::optional<ImageAsAsked> askedBeforeLeaving_; // the session's end already asked
    bool quitting_ = false; // the application handles a quit, as at the session's end

    Canvas* canvas_ = nullptr;
    ClickLabel* fname_ = nullptr;
    ClickLabel* pausesecs_ = nullptr;
    QLabel* mousexy_ = nullptr;
    QPushButton* redraw_ = nullptr;
    QPushButton* clearImage_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* saveAs_ = nullptr;
    QPushButton* load_ = nullptr;
    QPushButton* startradius_ = nullptr;
    QPushButton* reduceblue_ = nullptr;
    QGroupBox* filelistframe_ = nullptr;
    QListWidget* filelist_ = nullptr;
};

} // namespace disctrace
