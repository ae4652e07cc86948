#pragma once
#include "follower/runcontour.h"
#include "follower/runplayback.h"
#include "grid/observer.h"
#include "session/session.h"

#include <QKeySequence>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QMainWindow>
#include <QRect>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;
class QAction;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QSessionManager;

namespace disctrace {

class Canvas;
class ClickLabel;
struct Exporter;
class FolderLock;

// The menus of the menu bar, in its order.
enum class MenuName { File, Edit, Run, View, Help };

// One command of the window. Its action holds the text, the keys, the
// tooltip and what it does; its menu item, its button and its clickable
// label trigger the action, and their tooltips name the first key.
struct Command {
    const char* name = ""; // the action's object name
    QString text = {};
    MenuName menu = MenuName::File; // the one menu that holds its item
    QString menuText = {};          // the item's, with its mnemonic; else the text
    QList<QKeySequence> keys = {};
    QString toolTip = {}; // what it does, without the key
    std::function<void()> run = {};
    QAbstractButton* button = nullptr;
    ClickLabel* label = nullptr;
    QString labelToolTip = {}; // the label's own, where it says more than the command's
    // The keys reach the window's event filter instead of being shortcuts:
    // they must work while a run pauses and never reach a focused button.
    bool keysInEventFilter = false;
    // Run in playback without first returning to the last frame: it acts
    // on the frame shown.
    bool keepsPlayback = false;
    bool checkable = false; // a setting, on or off; run reads the action's state
    QAction* action = nullptr;
};

// The one window: the menu bar of its commands, and below it the status
// labels and buttons above the canvas, the file list that covers the canvas
// while a file is chosen, and the keys Space, Esc and those of the playback,
// which it sees before any of its controls. Dialogs, time and the event pump
// of a pausing run come from outside, so tests can script them.
class MainWindow : public QMainWindow,
                   private SessionObserver,
                   private ImageObserver,
                   private DiscObserver,
                   private RunObserver {
    Q_OBJECT
public:
    // The title: the three hints the window gives, in the user's language.
    static QString caption();
    static constexpr int clientWidth = 879;  // 13185 twips
    // 14130 twips, and the status line's 330 below the canvas: 22 pixels,
    // so that the window still opens at 3/4 on a 768-row screen.
    static constexpr int clientHeight = 964;
    // What the desktop's title bar and borders are taken to add to the
    // client area: the frame is not known before the window is shown.
    static constexpr QMargins frameAllowance{4, 40, 4, 4};
    // The window's scale on a screen whose available area has this size: 1
    // where the window with its frame and its menu bar, menuBarHeight
    // pixels at any scale, fits, else the largest that fits, in steps of
    // 1/24 so that a cell keeps a whole number of pixels.
    static double scaleToFit(const QSize& available, int menuBarHeight);
    // Fills Qt's font database and finds the fallbacks of the menu bar's
    // font, which the window's sizing measures; on any thread, once the
    // application is made, so that the window need not wait for them.
    static void loadFonts();

    // lock: the folder's lock, when this window holds it. The window keeps
    // in it whether the image is unsaved, gives it up when it closes, and
    // offers at start-up the drawing of a window that ended without closing.
    // The window opens on the screen's available area (that of its own
    // screen when none is given), scaled down as a whole where it does not
    // fit there. codec: reads and writes the pictures; by default Qt's.
    MainWindow(const QString& folder, Dialogs& dialogs, Clock& clock, EventPump& pump, FolderLock* lock = nullptr,
               QWidget* parent = nullptr, std::optional<QRect> screenArea = std::nullopt,
               const PictureCodec* codec = nullptr);
    // The same window made in two steps, as the program starts it: made,
    // it holds its widgets and has touched neither a font nor the folder;
    // start() then sizes it to the screen, which measures the menu bar's
    // font, and starts up on the folder, once its lock is known. Shown or
    // used before start(), it is neither sized nor started.
    struct Unstarted {};
    MainWindow(Unstarted, const QString& folder, Dialogs& dialogs, Clock& clock, EventPump& pump,
               QWidget* parent = nullptr, std::optional<QRect> screenArea = std::nullopt,
               const PictureCodec* codec = nullptr);
    void start(FolderLock* lock);
    ~MainWindow() override;

    Session& session() { return session_; }
    double scale() const { return scale_; }
    // Every command, in the order of the table that makes them, which is
    // that of their menus.
    const std::vector<Command>& commands() const { return commands_; }
    // The menu of the menu bar, its title's mnemonic included.
    QMenu* menu(MenuName name) const;
    // The area below the menu bar that holds the controls, clientWidth x
    // clientHeight at full size.
    QWidget* controlArea() const { return area_; }

    // Asks for a file name and writes there, by the exporter: a Picture the
    // canvas; an Animation the last run, a frame before its first step and
    // one after each, drawn as the picture export draws the canvas, the pause
    // between them.
    void exportAs(const Exporter& exporter);

    // Open… and a drop: the picture or image at path, from anywhere, as
    // Session::openFile opens it; the status line says where a copy went,
    // and Open Recent keeps the folder's file first.
    void openPath(const QString& path);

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
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // A press on the window but off the file list, while the list shows.
    bool outsideShownList(QObject* watched) const;
    // The layout's twips as pixels, at the window's scale.
    QRect twips(int left, int top, int width, int height) const;
    QRect twips(const QRect& inTwips) const;
    // A control of the area, named, and where it goes in twips: placed
    // once the scale is known.
    template <class W>
    W* place(W* widget, const char* name, const QRect& inTwips);
    // The scale that fits the screen, and every control placed and its
    // font sized at it.
    void fitToScreen();
    QFont scaled(QFont font) const;
    void buildMenuTitles();
    // "Reading FILE…" on the status line until the file is read.
    void readingFile(const std::string& path) override;
    void sayReading(const QString& file);
    // The list's choice, as its click and Return make it.
    void openListed(const QString& name);
    // Open…: the file dialog, in the folder of the last picture opened.
    void openChosen();
    // Open Recent's items, as it is about to show.
    void fillRecentMenu();
    void buildControls();
    // Each command's item in its menu, in the table's order; the keys of
    // the event filter after a tab.
    void fillMenus();
    // Help: the keys of every command, and the program's name and version.
    void showKeys();
    void showAbout();
    void connectControls();
    // The commands, with the desktop's usual keys beside Space and Esc, and
    // the tooltips that name them.
    void addCommands();
    void startUp();
    // The export's file dialog, NAME.suffix in the image folder suggested,
    // the picture's contour kinds offered beside it;
    // empty when cancelled.
    QString askExportPath(const Exporter& exporter);
    // A failed export's reason, in a box.
    void tellExportProblem(const QString& problem);
    const Tracer& tracer() const { return session_.tracer(); }
    // Return or Enter in the list chooses its current line, as a click does.
    bool fileListKey(QObject* watched, QEvent* event);

    // Playback of the last run: Left, Right, Home and End step the canvas
    // through its record once it has ended. The model stays as it is; the
    // canvas draws a copy of the frame.
    bool canPlayBack() const;
    void playbackKey(int key);
    // The command of a playback key, which the event filter triggers.
    QAction* playbackAction(int key) const;
    void showFrame(std::int64_t frame);
    // Every command, key and click on the canvas first comes back to the
    // last frame, the model.
    void returnToLastFrame();
    void runStatusChanged() override;
    void showRunStatus();
    // Start Anywhere on or off, kept in the user's settings.
    void setStartsAnywhere(bool on);
    std::string startAnywhereKeyText() const;

    void cellChanged(int index) override;
    void sizeChanged() override;
    void imageChanged() override;
    void ringCellChanged(int ringCell, Cell oldPlace) override;
    void saveStateChanged() override;
    void fileNameChanged() override;
    void pauseChanged() override;
    void radiusChanged() override;
    void pointerChanged() override;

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
    // Keeps the save state in the folder lock's state file. A lock or a
    // state file that a write failure kept back is tried again after each
    // autosave, written or failed.
    void recordSaveState();
    void autosaveWritten() override;
    void autosaveFailed() override;

    // Before the session, which tells it of the runs: the contour of the
    // last one, for the picture export's contour kinds.
    ContourCollector contour_;
    Session session_;
    FolderLock* lock_ = nullptr;
    QString exportFolder_; // where the last export went; empty before the first
    std::optional<ImageAsAsked> askedBeforeLeaving_; // the session's end already asked
    bool quitting_ = false; // the application handles a quit, as at the session's end
    double scale_ = 1;
    std::optional<QRect> screenArea_; // the available area given, else the screen's
    struct Placement {
        QWidget* widget;
        QRect inTwips;
    };
    std::vector<Placement> placements_;
    std::vector<QLabel*> labelFontLabels_; // the labels in labelFont(), sized at the scale

    QWidget* area_ = nullptr;
    std::vector<QMenu*> menus_; // by MenuName
    QMenu* recentMenu_ = nullptr;
    QString openFolder_; // where Open… starts
    // The files of the drag over the window, fetched from the program they
    // come from while it drags, for a drop whose own fetch comes back empty.
    QList<QUrl> draggedFiles_;
    std::vector<Command> commands_;
    QAction* startNextAction_ = nullptr;
    QAction* stopAction_ = nullptr;
    QAction* endPauseAction_ = nullptr;
    QAction* startAnywhereAction_ = nullptr;
    Canvas* canvas_ = nullptr;
    ClickLabel* imageName_ = nullptr;
    QLabel* pointerLabel_ = nullptr;
    ClickLabel* pauseSeconds_ = nullptr;
    QLabel* pointerCell_ = nullptr;
    QLabel* runStatus_ = nullptr;
    std::optional<std::int64_t> playbackFrame_; // none while the last frame shows
    std::optional<RunPlayback> playback_; // of the record played back
    QPushButton* reload_ = nullptr;
    QPushButton* clear_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* saveAs_ = nullptr;
    QPushButton* load_ = nullptr;
    QPushButton* startNext_ = nullptr;
    QPushButton* reduceBlueToGreen_ = nullptr;
    QGroupBox* fileListFrame_ = nullptr;
    QPushButton* fileListClose_ = nullptr;
    QListWidget* fileList_ = nullptr;
    QPointer<QWidget> focusBeforeList_; // gets the keyboard back when the list goes
};

} // namespace disctrace
