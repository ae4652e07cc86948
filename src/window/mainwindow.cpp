#include "window/mainwindow.h"

#include "follower/runrecord.h"
#include "grid/picturecodec.h"
#include "session/folderlock.h"
#include "window/canvas.h"
#include "window/clicklabel.h"
#include "picture/qtpicturecodec.h"
#include "picture/contourwriters.h"
#include "picture/exporters.h"
#include "picture/picture.h"
#include "texts/runstatus.h"
#include "window/wrapbutton.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QSessionManager>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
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

// Start Anywhere as the user left it, in the user's configuration folder.
const QString startAnywhereKey = QStringLiteral("startAnywhere");
bool rememberedStartAnywhere()
{
    const QSettings settings(QStringLiteral("disctrace"), QStringLiteral("disctrace"));
    return settings.value(startAnywhereKey, false).toBool();
}
void rememberStartAnywhere(bool on)
{
    QSettings settings(QStringLiteral("disctrace"), QStringLiteral("disctrace"));
    settings.setValue(startAnywhereKey, on);
}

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

double MainWindow::scaleToFit(const QSize& available)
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
QRect MainWindow::twips(int left, int top, int width, int height) const
{
    auto px = [this](int t) { return qRound(t * scale_ / 15.0); };
    return QRect(px(left), px(top), px(width), px(height));
}

QFont MainWindow::scaled(QFont font) const
{
    if (scale_ == 1)
        return font;
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * scale_);
    else
        font.setPixelSize(std::max(1, qRound(font.pixelSize() * scale_)));
    return font;
}

QString MainWindow::caption()
{
    return tr("Draw Blue with 'Left Click drag'") + QString(4, u' ') + tr("Draw White with 'Right Click drag'")
           + QString(17, u' ') + tr("Once started, Press/Hold Esc to advance");
}

MainWindow::MainWindow(const QString& folder, Dialogs& dialogs, Clock& clock, EventPump& pump, FolderLock* lock,
                       QWidget* parent, std::optional<QRect> screenArea, const PictureCodec* codec)
    : QWidget(parent), session_(QFile::encodeName(folder).toStdString(), dialogs, clock, pump), lock_(lock)
{
    static const QtPictureCodec qtCodec;
    session_.setCodec(codec ? codec : &qtCodec);
    session_.setMaxOpenSide(Session::maxWindowSide);
    setWindowTitle(caption());
    const QRect available = screenArea ? *screenArea : screen()->availableGeometry();
    scale_ = scaleToFit(available.size());
    if (scale_ != 1) {
        setFont(scaled(font())); // the buttons', the list's and its frame's
        move(available.topLeft()); // where all of it is on screen
    }
    setFixedSize(qRound(clientWidth * scale_), qRound(clientHeight * scale_));
    buildControls();
    addCommands();
    connectControls();
    qApp->installEventFilter(this);
    connect(qApp, &QGuiApplication::commitDataRequest, this, &MainWindow::commitData, Qt::DirectConnection);
    startUp();
}

MainWindow::~MainWindow()
{
    qApp->removeEventFilter(this);
    session_.setRunObserver(nullptr);
    session_.setObservers(nullptr, nullptr, nullptr);
    // The child widgets go first: ~QWidget would delete them only after the
    // members, and the canvas refers to session_.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

void MainWindow::buildControls()
{
    const QFont font = scaled(labelFont());
    auto plainLabel = [this, &font](const char* name, const char* caption, const QRect& where) {
        auto* label = place(new QLabel(tr(caption), this), name, where);
        label->setTextFormat(Qt::PlainText);
        label->setFont(font);
    };
    plainLabel("nameLabel", QT_TR_NOOP("Filename:"), twips(240, 120, 1455, 375));
    imageName_ = statusLabel(place(new ClickLabel(this), "imageName", twips(1800, 120, 6015, 375)), true, font);
    plainLabel("pointerLabel", QT_TR_NOOP("Mouse (r,c)"), twips(10200, 120, 1575, 375));
    pointerCell_ = statusLabel(place(new QLabel(this), "pointerCell", twips(11880, 120, 1215, 375)), false, font);
    pointerCell_->setAutoFillBackground(false);
    plainLabel("pauseLabel", QT_TR_NOOP("Pause (secs):"), twips(240, 600, 1935, 375));
    pauseSeconds_ = statusLabel(place(new ClickLabel(this), "pauseSeconds", twips(2280, 600, 975, 375)), true, font);

    auto button = [this](const char* name, const char* caption, const QRect& where) {
        return place(new WrapButton(tr(caption), this), name, where);
    };
    reload_ = button("reload", QT_TR_NOOP("Redraw"), twips(3360, 600, 1815, 375));
    clear_ = button("clear", QT_TR_NOOP("Clear"), twips(5280, 600, 735, 375));
    save_ = button("save", QT_TR_NOOP("Save"), twips(6120, 600, 735, 375));
    saveAs_ = button("saveAs", QT_TR_NOOP("Save As"), twips(6960, 600, 855, 375));
    load_ = button("load", QT_TR_NOOP("Load/Reload"), twips(7920, 600, 1335, 375));
    startNext_ = button("startNext", QT_TR_NOOP("Start/Next (SpaceBar)"), twips(9600, 520, 1335, 495));
    reduceBlueToGreen_ = button("reduceBlueToGreen", QT_TR_NOOP("Reduce Blue to Green"), twips(11280, 600, 1815, 375));

    canvas_ = place(new Canvas(session_, scale_, this), "canvas", twips(120, 1080, 12975, 12975));
    // Below the canvas, which has no row to spare: the contact ring reaches
    // its last one when the disc stands on the bottom limit.
    runStatus_ = place(new QLabel(this), "runStatus", twips(120, 14100, 12975, 330));
    runStatus_->setTextFormat(Qt::PlainText);

    fileListFrame_ = place(new QGroupBox(tr("Files"), this), "fileListFrame",
                           twips(10080, 11280, 13215, 13215));
    // Opaque: what it covers must not show through, nor overprint its caption.
    fileListFrame_->setAutoFillBackground(true);
    fileList_ = place(new QListWidget(fileListFrame_), "fileList", twips(120, 480, 12975, 12570));
    fileListFrame_->hide();
}

void MainWindow::addCommands()
{
    using Keys = QList<QKeySequence>;
    commands_ = {
        {.name = "undoAction", .text = tr("Undo"), .keys = Keys{QKeySequence(Qt::CTRL | Qt::Key_Z)},
         .toolTip = tr("Undo the last change of the image"), .run = [this] { session_.undo(); }},
        {.name = "redoAction", .text = tr("Redo"),
         .keys = Keys{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)},
         .toolTip = tr("Redo the change undone last"), .run = [this] { session_.redo(); }},
    };
    // The exports, one command each, from the table "trace" uses too.
    for (const Exporter& exporter : exporters())
        commands_.push_back({.name = exporter.actionName, .text = tr(exporter.command),
                             .keys = Keys{exporter.key}, .toolTip = tr(exporter.toolTip),
                             .run = [this, &exporter] { exportAs(exporter); },
                             .keepsPlayback = exporter.kind == ExportKind::Picture});
    const std::vector<Command> rest = {
        {.name = "closeAction", .text = tr("Close"), .keys = Keys{QKeySequence(Qt::CTRL | Qt::Key_Q)},
         .toolTip = tr("Close the window, asking first when the image is not saved"),
         .run = [this] { close(); }},
        {.name = "saveAction", .text = tr("Save"), .keys = Keys{QKeySequence(Qt::CTRL | Qt::Key_S)},
         .toolTip = tr("Save the image under its name"), .run = [this] { session_.save(); },
         .button = save_},
        {.name = "saveAsAction", .text = tr("Save As"),
         .keys = Keys{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
         .toolTip = tr("Save the image under a new name"), .run = [this] { session_.saveAs(); },
         .button = saveAs_},
        {.name = "loadAction", .text = tr("Load/Reload"), .keys = Keys{QKeySequence(Qt::CTRL | Qt::Key_O)},
         .toolTip = tr("Open a saved image from the list, or reload this one"),
         .run = [this] { session_.load(); }, .button = load_, .label = imageName_,
         .labelToolTip =
             tr("The image's name: green when saved, red when not. Click to open a saved image")},
        {.name = "reloadAction", .text = tr("Redraw"), .keys = Keys{QKeySequence(Qt::CTRL | Qt::Key_R)},
         .toolTip = tr("Reload the image, wiping the trace"), .run = [this] { session_.reload(); },
         .button = reload_},
        {.name = "clearAction", .text = tr("Clear"), .keys = Keys{QKeySequence(Qt::CTRL | Qt::Key_N)},
         .toolTip = tr("Clear the grid to white, as a new unnamed image"),
         .run = [this] { session_.clearImage(); }, .button = clear_},
        {.name = "newImageAction", .text = tr("New Image"),
         .keys = Keys{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N)},
         .toolTip = tr("Clear to a new unnamed image of a size asked for"),
         .run = [this] { session_.askNewImage(); }},
        {.name = "reduceBlueToGreenAction", .text = tr("Reduce Blue to Green"),
         .keys = Keys{QKeySequence(Qt::CTRL | Qt::Key_G)},
         .toolTip = tr("Make the traced contour the new blue path"),
         .run = [this] { session_.reduceBlueToGreen(); }, .button = reduceBlueToGreen_},
        {.name = "pauseAction", .text = tr("Pause"), .keys = Keys{QKeySequence(Qt::CTRL | Qt::Key_P)},
         .toolTip = tr("Seconds to pause after each move. Click to change them"),
         .run = [this] { session_.askPause(); }, .label = pauseSeconds_},
        {.name = "radiusAction", .text = tr("Disc Radius"), .keys = Keys{QKeySequence(Qt::CTRL | Qt::Key_D)},
         .toolTip = tr("Set the disc's contact radius, 1 to 64 cells; a disc of radius R closes the gaps "
                       "of up to 2R - 2 cells"),
         .run = [this] { session_.askRadius(); }},
        {.name = "startNextAction", .text = tr("Start/Next"), .keys = Keys{QKeySequence(Qt::Key_Space)},
         .toolTip = tr("Place the disc and roll it along the path, or carry the run on; "
                                   "Esc ends a pause early, Shift+Esc stops the run"),
         .run = [this] { (void)session_.startNext(); } /* the status line tells its end */, .button = startNext_, .keysInEventFilter = true},
        {.name = "stopAction", .text = tr("Stop"), .keys = Keys{QKeySequence(Qt::SHIFT | Qt::Key_Escape)},
         .toolTip = tr("Stop the run in progress, and every run started in its pauses, where the disc stands"),
         .run = [this] { session_.stopRuns(); }, .keysInEventFilter = true},
        {.name = "startAnywhereAction", .text = tr("Start Anywhere"), .keys = Keys{QKeySequence(Qt::CTRL | Qt::Key_I)},
         .toolTip = tr("Where the border holds no blue cell, start at the lowest blue cell inside the image, "
                       "so that shapes that touch no border are traced too"),
         .run = [this] { setStartsAnywhere(startAnywhereAction_->isChecked()); }, .checkable = true},
    };
    commands_.insert(commands_.end(), rest.begin(), rest.end());

    for (Command& command : commands_) {
        auto* action = new QAction(command.text, this);
        action->setObjectName(QLatin1String(command.name));
        const QString key = command.keys.constFirst().toString(QKeySequence::NativeText);
        const QString tip = QStringLiteral("%1 (%2)").arg(command.toolTip, key);
        action->setToolTip(tip);
        action->setCheckable(command.checkable);
        connect(action, &QAction::triggered, this, [this, run = command.run, keeps = command.keepsPlayback] {
            if (!keeps)
                returnToLastFrame();
            run();
        });
        if (!command.keysInEventFilter) {
            action->setShortcuts(command.keys);
            addAction(action); // its keys work wherever the window has the focus
        }
        if (command.button) {
            command.button->setToolTip(tip);
            connect(command.button, &QAbstractButton::clicked, action, &QAction::trigger);
        }
        if (command.label) {
            command.label->setToolTip(
                command.labelToolTip.isEmpty() ? tip : QStringLiteral("%1 (%2)").arg(command.labelToolTip, key));
            connect(command.label, &ClickLabel::clicked, action, &QAction::trigger);
        }
        command.action = action;
        if (command.button == startNext_)
            startNextAction_ = action;
        if (QLatin1String(command.name) == QLatin1String("stopAction"))
            stopAction_ = action;
        if (QLatin1String(command.name) == QLatin1String("startAnywhereAction"))
            startAnywhereAction_ = action;
    }
    // As the user left it last time.
    const bool anywhere = rememberedStartAnywhere();
    startAnywhereAction_->setChecked(anywhere);
    session_.setStartsAnywhere(anywhere);
}

void MainWindow::connectControls()
{
    connect(canvas_, &Canvas::pointerHandled, this, [this] { pointerChanged(); });
    connect(fileList_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        session_.openListedFile(item->text().toStdString());
    });
}

QString MainWindow::askExportPath(const Exporter& exporter)
{
    const std::string suffix = exporter.suffix;
    // Exports go among the user's pictures, not the images: to the folder
    // of the last export, at first the pictures folder.
    if (exportFolder_.isEmpty()) {
        exportFolder_ = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        if (exportFolder_.isEmpty() || !QFileInfo(exportFolder_).isDir())
            exportFolder_ = QDir::homePath();
    }
    // Under the image's name, a picture's less its suffix.
    std::string base = pictureStemOf(tracer().document().fileName());
    if (base.empty())
        base = "image";
    // Where the user went back to the image folder, one Return must not
    // offer to replace the image's own file.
    const QDir folder(exportFolder_);
    const QString imagePath = QFile::decodeName(tracer().document().folder().pathOf(tracer().document().imageFile()).c_str());
    QString suggested = folder.filePath(text(base + "." + suffix));
    if (QFileInfo(suggested) == QFileInfo(imagePath))
        suggested = folder.filePath(text(base + "-canvas." + suffix));
    // A picture may also be the last run's contour, by the filter chosen or
    // the suffix typed.
    QStringList filters{tr(exporter.filter)};
    if (exporter.kind == ExportKind::Picture)
        for (const char* kind : contourKinds())
            filters << tr(contourFilter(kind));
    const QString chosen =
        text(session_.dialogs().saveFileName(tr(exporter.command).toStdString(), suggested.toStdString(),
                                             filters.join(QStringLiteral(";;")).toStdString(), suffix));
    if (!chosen.isEmpty())
        exportFolder_ = QFileInfo(chosen).absolutePath();
    return chosen;
}

void MainWindow::tellExportProblem(const QString& problem)
{
    if (!problem.isEmpty())
        session_.dialogs().message(Message::ofText(problem.toStdString()), Dialogs::Buttons::Ok);
}

void MainWindow::exportAs(const Exporter& exporter)
{
    if (exporter.kind == ExportKind::Picture) {
        const QString chosen = askExportPath(exporter);
        if (chosen.isEmpty())
            return;
        const std::string path = QFile::encodeName(chosen).toStdString();
        // The contour of the last run, drawn over the frame shown for SVG.
        if (const std::optional<std::string> kind = contourKindOf(path))
            tellExportProblem(text(
                writeContourAs(*kind, canvas_->shownGrid(), canvas_->shownDisc(), contour_.contour(), path)));
        else
            tellExportProblem(exporter.writePicture(canvas_->picture(), chosen));
        return;
    }
    const RunRecord& record = tracer().record();
    if (record.frameCount() == 0) {
        session_.dialogs().message(
            Message::ofText(tr("There is no run to animate yet: Start/Next traces the image first.").toStdString()),
            Dialogs::Buttons::Ok);
        return;
    }
    const QString chosen = askExportPath(exporter);
    if (chosen.isEmpty())
        return;
    const PictureColours colours = canvas_->pictureColours();
    const auto frameAt = [&record, &colours](std::int64_t k) {
        const RunFrame frame = record.stateAt(k);
        return renderPicture(frame.grid, frame.disc, colours);
    };
    const long long delayMs = std::llround(double(tracer().pauseSecs()) * 1000.0);
    // A long run takes a while: the box says how far it has gone, and its
    // Cancel leaves no file.
    const std::unique_ptr<ProgressBox> box = session_.dialogs().progress(tr("Exporting the animation…").toStdString(), record.frameCount());
    const auto goOn = [&box](std::int64_t done) { return box->advance(done); };
    tellExportProblem(exporter.writeFrames(record.frameCount(), frameAt, delayMs, chosen, goOn));
}

void MainWindow::startUp()
{
    fileListFrame_->move(twips(0, 600, 0, 0).topLeft());
    session_.setObservers(this, this, this);
    session_.setRunObserver(this);
    session_.setContourCollector(&contour_);
    if (lock_ && lock_->held() && lock_->endedUnsaved())
        session_.startUpOfferingRestore(lock_->restoreFile());
    else
        session_.startUp();
    fileNameChanged();
    pauseChanged();
    saveStateChanged();
    pointerChanged();
}

bool MainWindow::fileListKey(QObject* watched, QEvent* event)
{
    if (watched != fileList_ || event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    if (QListWidgetItem* item = fileList_->currentItem())
        session_.openListedFile(item->text().toStdString());
    return true;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == qApp && event->type() == QEvent::Quit) {
        // Qt closes every window while it handles the quit; the closes end
        // with it.
        quitting_ = true;
        QTimer::singleShot(0, this, [this] { quitting_ = false; });
        return false;
    }
    if (watched == canvas_ && event->type() == QEvent::MouseButtonPress)
        returnToLastFrame();
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    if (fileListKey(watched, event))
        return true;
    auto* key = static_cast<QKeyEvent*>(event);
    const bool playback = key->key() == Qt::Key_Left || key->key() == Qt::Key_Right || key->key() == Qt::Key_Home
                          || key->key() == Qt::Key_End;
    // The list, while shown, takes them for its lines.
    if (playback && session_.fileListVisible())
        return false;
    if (!playback && key->key() != Qt::Key_Space && key->key() != Qt::Key_Escape)
        return false;
    // Keys typed into a dialog belong to it. A key is first delivered to the
    // window's QWindow, which is no widget: that delivery passes, and the key
    // is caught on its way to the focused widget.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this || QApplication::activeModalWidget())
        return false;
    if (event->type() == QEvent::KeyPress) {
        if (playback) {
            playbackKey(key->key());
        } else if (key->key() == Qt::Key_Space) {
            startNextAction_->trigger();
        } else if (key->modifiers() & Qt::ShiftModifier) {
            stopAction_->trigger(); // the list, if shown, stays for its choice
        } else {
            returnToLastFrame();
            session_.dismissFileList(); // Load's list goes without a choice
            session_.endPause(); // each auto-repeat ends the pause then in progress
        }
    }
    // Consumed, press and release alike: a focused button must not also
    // take the Space as a click, which would run Clear or Reduce after the
    // run, nor an arrow as a move of the focus.
    return true;
}

void MainWindow::commitData(QSessionManager& manager)
{
    if (!manager.allowsInteraction())
        return;
    if (!askBeforeSessionEnds())
        manager.cancel();
    manager.release();
}

bool MainWindow::askBeforeSessionEnds()
{
    askedBeforeLeaving_.reset();
    if (!session_.maybeSave())
        return false;
    askedBeforeLeaving_ = imageNow();
    return true;
}

MainWindow::ImageAsAsked MainWindow::imageNow() const
{
    return {edgeCellsOf(tracer().grid()), tracer().document().fileName(), tracer().document().saveState()};
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // The session's answer holds for one close only: the session's end, if
    // it comes. A logout that was cancelled leaves every later close asking.
    const bool asked = quitting_ && askedBeforeLeaving_ && *askedBeforeLeaving_ == imageNow();
    askedBeforeLeaving_.reset();
    if (!asked && !session_.maybeSave()) {
        event->ignore();
        return;
    }
    if (lock_)
        lock_->release();
    // Runs still on the stack end at their next pause test; the window
    // itself lives on until they have unwound.
    if (tracer().runDepth() > 0)
        session_.closeRuns();
    event->accept();
}

void MainWindow::cellChanged(int index) { canvas_->cellChanged(index); }

void MainWindow::sizeChanged() { canvas_->sizeChanged(); }

void MainWindow::ringCellChanged(int ringCell, Cell oldPlace) { canvas_->ringCellChanged(ringCell, oldPlace); }

void MainWindow::saveStateChanged()
{
    QPalette look = imageName_->palette();
    switch (tracer().document().saveState()) {
    case SaveState::Initial:
        look.setColor(QPalette::Base, palette().color(QPalette::Base));
        reload_->setText(tr("Redraw"));
        break;
    case SaveState::Saved:
        look.setColor(QPalette::Base, toQColor(Green));
        reload_->setText(tr("Redraw Blue"));
        break;
    case SaveState::Unsaved:
        look.setColor(QPalette::Base, toQColor(Red));
        reload_->setText(tr("Redraw Unsaved Blue"));
        break;
    }
    imageName_->setPalette(look);
    recordSaveState();
}

void MainWindow::recordSaveState()
{
    // "Unsaved" on disk promises a drawing in the autosave file to restore:
    // it is written once that autosave is on disk (autosaveWritten). Until
    // then, and after an autosave that failed, the state recorded stays.
    if (!lock_ || tracer().document().isUnsaved())
        return;
    (void)lock_->recordUnsaved(false); // a failure is the lock's news to tell
    tellFolderLockNews(*lock_, session_.dialogs());
}

void MainWindow::autosaveWritten()
{
    if (!lock_)
        return;
    // Also when the image is unsaved already: the autosave may now be that
    // of another size. Without the lock, it is what the retry writes.
    (void)lock_->recordUnsaved(tracer().document().isUnsaved(), autosaveFileFor(tracer().grid().size()));
    retryFolderLock(*lock_, session_.dialogs());
}

void MainWindow::autosaveFailed()
{
    if (lock_)
        retryFolderLock(*lock_, session_.dialogs());
}

void MainWindow::fileNameChanged()
{
    imageName_->setText(text(tracer().document().fileName()));
}

void MainWindow::pauseChanged() { pauseSeconds_->setText(text(tracer().pauseCaption())); }

void MainWindow::radiusChanged()
{
    // The margin follows the radius, and with it every cell's place.
    returnToLastFrame();
    canvas_->update();
    showRunStatus();
}

void MainWindow::pointerChanged() { pointerCell_->setText(text(session_.pointerText())); }

void MainWindow::fileListChanged()
{
    const bool visible = session_.fileListVisible();
    // Filled only as it appears: a click in the list may be what hides it.
    if (visible && fileListFrame_->isHidden()) {
        fileList_->clear();
        for (const std::string& name : session_.listedFiles())
            fileList_->addItem(text(name));
        // The keyboard starts on the open image's file: Return reloads it.
        const QList<QListWidgetItem*> open =
            fileList_->findItems(text(tracer().document().imageFile()), Qt::MatchExactly);
        fileList_->setCurrentRow(open.isEmpty() ? 0 : fileList_->row(open.first()));
        fileListFrame_->raise();
    }
    if (visible != fileListFrame_->isHidden())
        return;
    if (visible) {
        focusBeforeList_ = QApplication::focusWidget();
        fileListFrame_->setVisible(true);
        fileList_->setFocus(Qt::OtherFocusReason);
        return;
    }
    fileListFrame_->setVisible(false);
    if (focusBeforeList_ && focusBeforeList_->isVisible())
        focusBeforeList_->setFocus(Qt::OtherFocusReason);
}

} // namespace disctrace

namespace disctrace {

bool MainWindow::canPlayBack() const
{
    return tracer().runDepth() == 0 && tracer().runStatus().phase == RunStatus::Phase::Ended
           && tracer().record().frameCount() > 1;
}

void MainWindow::playbackKey(int key)
{
    if (!canPlayBack())
        return;
    const std::int64_t last = tracer().record().frameCount() - 1;
    const std::int64_t now = playbackFrame_.value_or(last);
    switch (key) {
    case Qt::Key_Left: showFrame(std::max<std::int64_t>(now - 1, 0)); break;
    case Qt::Key_Right: showFrame(std::min(now + 1, last)); break;
    case Qt::Key_Home: showFrame(0); break;
    case Qt::Key_End: showFrame(last); break;
    }
}

void MainWindow::showFrame(std::int64_t frame)
{
    if (frame == tracer().record().frameCount() - 1) {
        returnToLastFrame();
        return;
    }
    playbackFrame_ = frame;
    canvas_->showFrame(tracer().record().stateAt(frame));
    showRunStatus();
}

void MainWindow::returnToLastFrame()
{
    if (!playbackFrame_)
        return;
    playbackFrame_.reset();
    canvas_->showFrame(std::nullopt);
    showRunStatus();
}

void MainWindow::runStatusChanged()
{
    // A change of the model ends the playback: what it shows is no longer
    // the run's last frame.
    returnToLastFrame();
    showRunStatus();
}

std::string MainWindow::startAnywhereKeyText() const
{
    if (!startAnywhereAction_)
        return {};
    return startAnywhereAction_->shortcut().toString(QKeySequence::NativeText).toStdString();
}

void MainWindow::setStartsAnywhere(bool on)
{
    session_.setStartsAnywhere(on);
    rememberStartAnywhere(on);
    showRunStatus();
}

void MainWindow::showRunStatus()
{
    std::string status = playbackFrame_ ? playbackStatusText(*playbackFrame_, tracer().record().frameCount() - 1)
                                        : runStatusText(tracer(), startAnywhereKeyText());
    // Only a disc of another size than the usual one is named.
    if (const int radius = canvas_->shownDisc().radius(); radius != DiscShape::defaultRadius)
        status += status.empty() ? "Radius " + std::to_string(radius) : " \u00b7 radius " + std::to_string(radius);
    runStatus_->setText(text(status));
}

} // namespace disctrace
