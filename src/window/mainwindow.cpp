#include "window/mainwindow.h"

#include "window/canvas.h"
#include "window/clicklabel.h"
#include "session/folderlock.h"
#include "window/picture.h"
#include "window/wrapbutton.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QSessionManager>
#include <QScreen>
#include <QShortcut>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace disctrace {

namespace {

QFont labelFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(14.25);
    font.setBold(true);
    return font;
}

QString text(const std::string& s) { return QString::fromStdString(s); }

template <class W>
W* place(W* widget, const char* name, const QRect& where)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(where);
    return widget;
}

// A status label: bordered, centred, on the window background colour, which
// the name label also uses to show the save state.
template <class L>
L* statusLabel(L* label, bool bordered, const QFont& font)
{
    // A name is shown as it is spelt, never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setAutoFillBackground(true);
    label->setBackgroundRole(QPalette::Base);
    label->setForegroundRole(QPalette::Text);
    if (bordered)
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
    return label;
}

} // namespace

double Main::scaleToFit(const QSize& available)
{
    constexpr int steps = 24; // pixels of a cell at full size
    const double across = double(available.width() - frameAllowance.left() - frameAllowance.right()) / clientWidth;
    const double down = double(available.height() - frameAllowance.top() - frameAllowance.bottom()) / clientHeight;
    const double fits = std::min(across, down);
    if (fits >= 1)
        return 1;
    // Below a quarter the window is of no use; it is then partly off screen.
    return std::max(std::floor(fits * steps), 6.0) / steps;
}

// Layout in twips, 15 to a logical pixel at full size.
QRect Main::twips(int left, int top, int width, int height) const
{
    auto px = [this](int t) { return qRound(t * scale_ / 15.0); };
    return QRect(px(left), px(top), px(width), px(height));
}

QFont Main::scaled(QFont font) const
{
    if (scale_ == 1)
        return font;
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * scale_);
    else
        font.setPixelSize(std::max(1, qRound(font.pixelSize() * scale_)));
    return font;
}

const QString Main::caption = QStringLiteral("Draw Blue with 'Left Click drag'") + QString(4, u' ')
                              + QStringLiteral("Draw White with 'Right Click drag'") + QString(17, u' ')
                              + QStringLiteral("Once started, Press/Hold Esc to advance");

Main::Main(const QString& folder, Dialogs& dialogs, Clock& clock, EventPump& pump, FolderLock* lock, QWidget* parent,
           std::optional<QRect> screenArea)
    : QWidget(parent), session_(QFile::encodeName(folder).toStdString(), dialogs, clock, pump), lock_(lock)
{
    setWindowTitle(caption);
    const QRect available = screenArea ? *screenArea : screen()->availableGeometry();
    scale_ = scaleToFit(available.size());
    if (scale_ != 1) {
        setFont(scaled(font())); // the buttons', the list's and its frame's
        move(available.topLeft()); // where all of it is on screen
    }
    setFixedSize(qRound(clientWidth * scale_), qRound(clientHeight * scale_));
    buildControls();
    connectControls();
    addShortcuts();
    qApp->installEventFilter(this);
    connect(qApp, &QGuiApplication::commitDataRequest, this, &Main::commitData, Qt::DirectConnection);
    startUp();
}

Main::~Main()
{
    qApp->removeEventFilter(this);
    session_.setObserver(nullptr);
}

void Main::buildControls()
{
    const QFont font = scaled(labelFont());
    auto plainLabel = [this, &font](const char* name, const char* caption, const QRect& where) {
        auto* label = place(new QLabel(QString::fromLatin1(caption), this), name, where);
        label->setTextFormat(Qt::PlainText);
        label->setFont(font);
    };
    plainLabel("Label4", "Filename:", twips(240, 120, 1455, 375));
    fname_ = statusLabel(place(new ClickLabel(this), "fname", twips(1800, 120, 6015, 375)), true, font);
    plainLabel("Label2", "Mouse (r,c)", twips(10200, 120, 1575, 375));
    mousexy_ = statusLabel(place(new QLabel(this), "mousexy", twips(11880, 120, 1215, 375)), false, font);
    mousexy_->setAutoFillBackground(false);
    plainLabel("Label3", "Pause (secs):", twips(240, 600, 1935, 375));
    pausesecs_ = statusLabel(place(new ClickLabel(this), "pausesecs", twips(2280, 600, 975, 375)), true, font);

    auto button = [this](const char* name, const char* caption, const QRect& where) {
        return place(new WrapButton(QString::fromLatin1(caption), this), name, where);
    };
    redraw_ = button("redraw", "Redraw", twips(3360, 600, 1815, 375));
    clearImage_ = button("ClearImage", "Clear", twips(5280, 600, 735, 375));
    save_ = button("Save", "Save", twips(6120, 600, 735, 375));
    saveAs_ = button("SaveAsBut", "Save As", twips(6960, 600, 855, 375));
    load_ = button("Load", "Load/Reload", twips(7920, 600, 1335, 375));
    startradius_ = button("startradius", "Start/Next (SpaceBar)", twips(9600, 520, 1335, 495));
    reduceblue_ = button("reduceblue", "Reduce Blue to Green", twips(11280, 600, 1815, 375));

    canvas_ = place(new Canvas(session_, scale_, this), "Canvas", twips(120, 1080, 12975, 12975));

    filelistframe_ = place(new QGroupBox(QStringLiteral("Files"), this), "filelistframe",
                           twips(10080, 11280, 13215, 13215));
    // Opaque: what it covers must not show through, nor overprint its caption.
    filelistframe_->setAutoFillBackground(true);
    filelist_ = place(new QListWidget(filelistframe_), "filelist", twips(120, 480, 12975, 12570));
    filelistframe_->hide();
}

void Main::connectControls()
{
    connect(redraw_, &QPushButton::clicked, this, [this] { session_.redraw(); });
    connect(clearImage_, &QPushButton::clicked, this, [this] { session_.clearImage(); });
    connect(reduceblue_, &QPushButton::clicked, this, [this] { session_.reduceBlue(); });
    connect(startradius_, &QPushButton::clicked, this, [this] { session_.startNext(); });
    connect(save_, &QPushButton::clicked, this, [this] { session_.saveClick(); });
    connect(saveAs_, &QPushButton::clicked, this, [this] { session_.saveAsClick(); });
    connect(load_, &QPushButton::clicked, this, [this] { session_.loadClick(); });
    connect(fname_, &ClickLabel::clicked, this, [this] { session_.loadClick(); });
    connect(canvas_, &Canvas::pointerHandled, this, [this] { mouseCellChanged(); });
    connect(pausesecs_, &ClickLabel::clicked, this, [this] { session_.pausePrompt(); });
    connect(filelist_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        session_.fileChosen(item->text().toStdString());
    });
}

void Main::addShortcuts()
{
    auto keys = [this](std::initializer_list<QKeySequence> sequences, auto handler) {
        for (const QKeySequence& sequence : sequences)
            connect(new QShortcut(sequence, this), &QShortcut::activated, this, handler);
        return sequences.begin()->toString(QKeySequence::NativeText);
    };
    auto tip = [](QWidget* control, const QString& what, const QString& key) {
        control->setToolTip(QStringLiteral("%1 (%2)").arg(what, key));
    };

    keys({QKeySequence(Qt::CTRL | Qt::Key_Z)}, [this] { session_.undo(); });
    keys({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)},
         [this] { session_.redo(); });
    keys({QKeySequence(Qt::CTRL | Qt::Key_E)}, [this] { exportPicture(); });
    keys({QKeySequence(Qt::CTRL | Qt::Key_Q)}, [this] { close(); });

    tip(save_, QStringLiteral("Save the image under its name"),
        keys({QKeySequence(Qt::CTRL | Qt::Key_S)}, [this] { session_.saveClick(); }));
    tip(saveAs_, QStringLiteral("Save the image under a new name"),
        keys({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}, [this] { session_.saveAsClick(); }));
    const QString loadKey = keys({QKeySequence(Qt::CTRL | Qt::Key_O)}, [this] { session_.loadClick(); });
    tip(load_, QStringLiteral("Open a saved image from the list, or reload this one"), loadKey);
    tip(fname_, QStringLiteral("The image's name: green when saved, red when not. Click to open a saved image"),
        loadKey);
    tip(redraw_, QStringLiteral("Reload the image, wiping the trace"),
        keys({QKeySequence(Qt::CTRL | Qt::Key_R)}, [this] { session_.redraw(); }));
    tip(clearImage_, QStringLiteral("Clear the grid to white, as a new unnamed image"),
        keys({QKeySequence(Qt::CTRL | Qt::Key_N)}, [this] { session_.clearImage(); }));
    tip(reduceblue_, QStringLiteral("Make the traced contour the new blue path"),
        keys({QKeySequence(Qt::CTRL | Qt::Key_G)}, [this] { session_.reduceBlue(); }));
    tip(pausesecs_, QStringLiteral("Seconds to pause after each move. Click to change them"),
        keys({QKeySequence(Qt::CTRL | Qt::Key_P)}, [this] { session_.pausePrompt(); }));
    tip(startradius_, QStringLiteral("Place the disc and roll it along the path, or carry the run on; "
                                     "Esc ends a pause early"),
        QKeySequence(Qt::Key_Space).toString(QKeySequence::NativeText));
}

void Main::exportPicture()
{
    Dialogs& dialogs = session_.tracer.dialogs();
    const std::string& name = session_.tracer.doc.fileName();
    const std::string suggested = session_.tracer.doc.folder().pathOf((name.empty() ? "image" : name) + ".png");
    const std::string chosen = dialogs.saveFileName("Export Picture", QFile::decodeName(suggested.c_str()).toStdString(),
                                                    "PNG pictures (*.png)", "png");
    if (chosen.empty())
        return;
    const QString problem = writePng(canvas_->picture(), QString::fromStdString(chosen));
    if (!problem.isEmpty())
        dialogs.message(problem.toStdString(), Dialogs::Buttons::Ok);
}

void Main::startUp()
{
    filelistframe_->move(twips(0, 600, 0, 0).topLeft());
    session_.setObserver(this);
    if (lock_ && lock_->held() && lock_->endedUnsaved())
        session_.loadOfferingRestore();
    else
        session_.load();
    fileNameChanged();
    pauseChanged();
    saveStateChanged();
    mouseCellChanged();
}

bool Main::fileListKey(QObject* watched, QEvent* event)
{
    if (watched != filelist_ || event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    if (QListWidgetItem* item = filelist_->currentItem())
        session_.fileChosen(item->text().toStdString());
    return true;
}

bool Main::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == qApp && event->type() == QEvent::Quit) {
        // Qt closes every window while it handles the quit; the closes end
        // with it.
        quitting_ = true;
        QTimer::singleShot(0, this, [this] { quitting_ = false; });
        return false;
    }
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    if (fileListKey(watched, event))
        return true;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Space && key->key() != Qt::Key_Escape)
        return false;
    // Keys typed into a dialog belong to it. A key is first delivered to the
    // window's QWindow, which is no widget: that delivery passes, and the key
    // is caught on its way to the focused widget.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this || QApplication::activeModalWidget())
        return false;
    if (event->type() == QEvent::KeyPress) {
        if (key->key() == Qt::Key_Space) {
            session_.startNext();
        } else {
            session_.dismissFileList(); // Load's list goes without a choice
            session_.escape(); // each auto-repeat ends the pause then in progress
        }
    }
    // Consumed, press and release alike: a focused button must not also
    // take the Space as a click, which would run Clear or Reduce after the run.
    return true;
}

void Main::commitData(QSessionManager& manager)
{
    if (!manager.allowsInteraction())
        return;
    if (!askBeforeSessionEnds())
        manager.cancel();
    manager.release();
}

bool Main::askBeforeSessionEnds()
{
    askedBeforeLeaving_.reset();
    if (!session_.queryUnload())
        return false;
    askedBeforeLeaving_ = imageNow();
    return true;
}

Main::ImageAsAsked Main::imageNow() const
{
    const Tracer& tracer = session_.tracer;
    return {edgeCellsOf(tracer.grid), tracer.doc.fileName(), tracer.doc.saveState()};
}

void Main::closeEvent(QCloseEvent* event)
{
    // The session's answer holds for one close only: the session's end, if
    // it comes. A logout that was cancelled leaves every later close asking.
    const bool asked = quitting_ && askedBeforeLeaving_ && *askedBeforeLeaving_ == imageNow();
    askedBeforeLeaving_.reset();
    if (!asked && !session_.queryUnload()) {
        event->ignore();
        return;
    }
    if (lock_)
        lock_->release();
    // Runs still on the stack end at their next pause test; the window
    // itself lives on until they have unwound.
    if (session_.tracer.runDepth() > 0)
        session_.tracer.closeRuns();
    event->accept();
}

void Main::cellChanged(int index) { canvas_->cellChanged(index); }

void Main::ringShapeChanged(int shape, int oldLeft, int oldTop) { canvas_->ringShapeChanged(shape, oldLeft, oldTop); }

void Main::saveStateChanged()
{
    QPalette look = fname_->palette();
    switch (session_.tracer.doc.saveState()) {
    case SaveState::Initial:
        look.setColor(QPalette::Base, palette().color(QPalette::Base));
        redraw_->setText(QStringLiteral("Redraw"));
        break;
    case SaveState::Saved:
        look.setColor(QPalette::Base, toQColor(Green));
        redraw_->setText(QStringLiteral("Redraw Blue"));
        break;
    case SaveState::Unsaved:
        look.setColor(QPalette::Base, toQColor(Red));
        redraw_->setText(QStringLiteral("Redraw Unsaved Blue"));
        break;
    }
    fname_->setPalette(look);
    recordSaveState();
}

void Main::recordSaveState()
{
    if (!lock_)
        return;
    // "Unsaved" on disk promises a drawing in the autosave file to restore:
    // while a stroke's first cells still wait for their autosave, the
    // promise waits with them.
    const bool unsaved = session_.tracer.doc.isUnsaved();
    stateRecordDue_ = unsaved && session_.autosavePending();
    if (stateRecordDue_)
        return;
    const WriteResult r = lock_->recordUnsaved(unsaved);
    // Once is enough: the file stays what it is, and every write after it
    // would fail the same way.
    if (!r && !stateFailureShown_) {
        stateFailureShown_ = true;
        session_.tracer.dialogs().message(r.error, Dialogs::Buttons::Ok);
    }
}

void Main::autosaveWritten()
{
    if (stateRecordDue_)
        recordSaveState();
}

void Main::fileNameChanged()
{
    fname_->setText(text(session_.tracer.doc.fileName()));
}

void Main::pauseChanged() { pausesecs_->setText(text(session_.tracer.pauseCaption())); }

void Main::mouseCellChanged() { mousexy_->setText(text(session_.mousexy())); }

void Main::fileListChanged()
{
    const bool visible = session_.fileListVisible();
    // Filled only as it appears: a click in the list may be what hides it.
    if (visible && filelistframe_->isHidden()) {
        filelist_->clear();
        for (const std::string& name : session_.listedFiles())
            filelist_->addItem(text(name));
        // The keyboard starts on the open image's file: Return reloads it.
        const QList<QListWidgetItem*> open =
            filelist_->findItems(text(session_.tracer.doc.fileName() + ".txt"), Qt::MatchExactly);
        filelist_->setCurrentRow(open.isEmpty() ? 0 : filelist_->row(open.first()));
        filelistframe_->raise();
    }
    if (visible != filelistframe_->isHidden())
        return;
    if (visible) {
        focusBeforeList_ = QApplication::focusWidget();
        filelistframe_->setVisible(true);
        filelist_->setFocus(Qt::OtherFocusReason);
        return;
    }
    filelistframe_->setVisible(false);
    if (focusBeforeList_ && focusBeforeList_->isVisible())
        focusBeforeList_->setFocus(Qt::OtherFocusReason);
}

} // namespace disctrace
