#include "window/mainwindow.h"

#include "follower/runrecord.h"
#include "grid/picturecodec.h"
#include "session/folderlock.h"
#include "window/canvas.h"
#include "window/clicklabel.h"
#include "picture/qtpicturecodec.h"
#include "picture/contourwriters.h"
#include "picture/exporters.h"
#include "picture/indexpicture.h"
#include "picture/picture.h"
#include "texts/runstatus.h"
#include "window/windowsettings.h"
#include "window/wrapbutton.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QSessionManager>
#include <QScreen>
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

// A status label: bordered, centred, on the window background colour, which
// the name label also uses to show the save state.
template <class L>
L* statusLabel(L* label, bool bordered)
{
    // A name is shown as it is spelt, never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setAutoFillBackground(true);
    label->setBackgroundRole(QPalette::Base);
    label->setForegroundRole(QPalette::Text);
    if (bordered)
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
    return label;
}

} // namespace

double MainWindow::scaleToFit(const QSize& available, int menuBarHeight)
{
    constexpr int steps = 24; // pixels of a cell at full size
    const double across = double(available.width() - frameAllowance.left() - frameAllowance.right()) / clientWidth;
    const double down =
        double(available.height() - frameAllowance.top() - frameAllowance.bottom() - menuBarHeight) / clientHeight;
    const double fits = std::min(across, down);
    if (fits >= 1)
        return 1;
    // Below a quarter the window is of no use; it is then partly off screen.
    return std::max(std::floor(fits * steps), 6.0) / steps;
}

void MainWindow::loadFonts()
{
    (void)QFontDatabase::families();
    // Fontconfig's choice of fallbacks for the font, which Qt keeps for
    // every thread, is most of a font's first use. The labels' font waits:
    // loaded here meanwhile, it would hold up the main thread's measures,
    // as Qt loads one font at a time.
    (void)QFontMetrics(QGuiApplication::font()).horizontalAdvance(QStringLiteral("File"));
}

// Layout in twips, 15 to a logical pixel at full size.
QRect MainWindow::twips(int left, int top, int width, int height) const
{
    auto px = [this](int t) { return qRound(t * scale_ / 15.0); };
    return QRect(px(left), px(top), px(width), px(height));
}

QRect MainWindow::twips(const QRect& inTwips) const
{
    return twips(inTwips.left(), inTwips.top(), inTwips.width(), inTwips.height());
}

template <class W>
W* MainWindow::place(W* widget, const char* name, const QRect& inTwips)
{
    widget->setObjectName(QLatin1String(name));
    placements_.push_back({widget, inTwips});
    return widget;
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
    : MainWindow(Unstarted{}, folder, dialogs, clock, pump, parent, screenArea, codec)
{
    start(lock);
}

// Nothing here measures a font: the program makes the window while Qt's
// font database fills on another thread, which start() then waits for.
MainWindow::MainWindow(Unstarted, const QString& folder, Dialogs& dialogs, Clock& clock, EventPump& pump,
                       QWidget* parent, std::optional<QRect> screenArea, const PictureCodec* codec)
    : QMainWindow(parent), session_(QFile::encodeName(folder).toStdString(), dialogs, clock, pump),
      screenArea_(screenArea)
{
    static const QtPictureCodec qtCodec;
    session_.setCodec(codec ? codec : &qtCodec);
    session_.setMaxOpenSide(Session::maxWindowSide);
    setWindowTitle(caption());
    buildMenuTitles();
    area_ = new QWidget(this);
    area_->setObjectName(QStringLiteral("controlArea"));
    setCentralWidget(area_);
    buildControls();
    addCommands();
    fillMenus();
    connectControls();
    qApp->installEventFilter(this);
    connect(qApp, &QGuiApplication::commitDataRequest, this, &MainWindow::commitData, Qt::DirectConnection);
}

void MainWindow::start(FolderLock* lock)
{
    lock_ = lock;
    fitToScreen();
    startUp();
}

void MainWindow::fitToScreen()
{
    // The menu bar keeps the desktop's font at every scale: its height is
    // known before the scale is.
    const QRect available = screenArea_ ? *screenArea_ : screen()->availableGeometry();
    scale_ = scaleToFit(available.size(), menuBar()->sizeHint().height());
    if (scale_ != 1) {
        area_->setFont(scaled(font())); // the buttons', the list's and its frame's
        move(available.topLeft()); // where all of it is on screen
    }
    const QSize areaSize(qRound(clientWidth * scale_), qRound(clientHeight * scale_));
    area_->setFixedSize(areaSize);
    for (const Placement& placed : placements_)
        placed.widget->setGeometry(twips(placed.inTwips));
    const QFont font = scaled(labelFont());
    for (QLabel* label : labelFontLabels_)
        label->setFont(font);
    canvas_->setScale(scale_);
    // Its caption is measured as it is set.
    fileListFrame_->setTitle(tr("Files"));
    setFixedSize(areaSize.width(), areaSize.height() + menuBar()->heightForWidth(areaSize.width()));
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
    auto plainLabel = [this](const char* name, const char* caption, const QRect& where) {
        auto* label = place(new QLabel(tr(caption), area_), name, where);
        label->setTextFormat(Qt::PlainText);
        return label;
    };
    labelFontLabels_ = {
        plainLabel("nameLabel", QT_TR_NOOP("Filename:"), QRect(240, 120, 1455, 375)),
        imageName_ = statusLabel(place(new ClickLabel(area_), "imageName", QRect(1800, 120, 6015, 375)), true),
        pointerLabel_ = plainLabel("pointerLabel", QT_TR_NOOP("Mouse (r,c)"), QRect(10200, 120, 1575, 375)),
        pointerCell_ = statusLabel(place(new QLabel(area_), "pointerCell", QRect(11880, 120, 1215, 375)), false),
        plainLabel("pauseLabel", QT_TR_NOOP("Pause (secs):"), QRect(240, 600, 1935, 375)),
        pauseSeconds_ = statusLabel(place(new ClickLabel(area_), "pauseSeconds", QRect(2280, 600, 975, 375)), true),
    };
    pointerCell_->setAutoFillBackground(false);

    auto button = [this](const char* name, const char* caption, const QRect& where) {
        return place(new WrapButton(tr(caption), area_), name, where);
    };
    reload_ = button("reload", QT_TR_NOOP("Redraw"), QRect(3360, 600, 1815, 375));
    clear_ = button("clear", QT_TR_NOOP("Clear"), QRect(5280, 600, 735, 375));
    save_ = button("save", QT_TR_NOOP("Save"), QRect(6120, 600, 735, 375));
    saveAs_ = button("saveAs", QT_TR_NOOP("Save As"), QRect(6960, 600, 855, 375));
    load_ = button("load", QT_TR_NOOP("Load/Reload"), QRect(7920, 600, 1335, 375));
    startNext_ = button("startNext", QT_TR_NOOP("Start/Next (SpaceBar)"), QRect(9600, 520, 1335, 495));
    reduceBlueToGreen_ = button("reduceBlueToGreen", QT_TR_NOOP("Reduce Blue to Green"), QRect(11280, 600, 1815, 375));

    canvas_ = place(new Canvas(session_, scale_, area_), "canvas", QRect(120, 1080, 12975, 12975));
    // Below the canvas, which has no row to spare: the contact ring reaches
    // its last one when the disc stands on the bottom limit.
    runStatus_ = place(new QLabel(area_), "runStatus", QRect(120, 14100, 12975, 330));
    runStatus_->setTextFormat(Qt::PlainText);

    fileListFrame_ = place(new QGroupBox(area_), "fileListFrame", QRect(10080, 11280, 13215, 13215));
    // Opaque: what it covers must not show through, nor overprint its caption.
    fileListFrame_->setAutoFillBackground(true);
    fileList_ = place(new QListWidget(fileListFrame_), "fileList", QRect(120, 480, 12975, 12570));
    // At the frame's top right, beside its caption.
    fileListClose_ = place(new QPushButton(tr("Close"), fileListFrame_), "fileListClose", QRect(11895, 60, 1200, 390));
    fileListClose_->setFocusPolicy(Qt::NoFocus); // the list keeps the keyboard
    fileListFrame_->hide();
}

void MainWindow::connectControls()
{
    connect(canvas_, &Canvas::pointerHandled, this, [this] { pointerChanged(); });
    connect(fileListClose_, &QPushButton::clicked, this, [this] { session_.dismissFileList(); });
    setAcceptDrops(true);
    connect(fileList_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        openListed(item->text());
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
    // Each frame drawn as inks, as Ctrl+E draws the canvas, and shown in
    // the canvas's colours.
    const auto frameAt = [&record](std::int64_t k) {
        const RunFrame frame = record.stateAt(k);
        return renderIndexPicture(frame.grid, frame.disc);
    };
    const long long delayMs = std::llround(double(tracer().pauseSecs()) * 1000.0);
    // A long run takes a while: the box says how far it has gone, and its
    // Cancel leaves no file.
    const std::unique_ptr<ProgressBox> box = session_.dialogs().progress(tr("Exporting the animation…").toStdString(), record.frameCount());
    const auto goOn = [&box](std::int64_t done) { return box->advance(done); };
    tellExportProblem(
        exporter.writeFrames(record.frameCount(), frameAt, canvas_->pictureColours(), delayMs, chosen, goOn));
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

void MainWindow::readingFile(const std::string& path) { sayReading(QFile::decodeName(path.c_str())); }

void MainWindow::sayReading(const QString& file)
{
    // The read holds up the event loop: the line is painted now, and says
    // what the window waits for while a large picture is decoded.
    runStatus_->setText(tr("Reading %1…").arg(QFileInfo(file).fileName()));
    runStatus_->repaint();
}

void MainWindow::openListed(const QString& name)
{
    session_.openListedFile(name.toStdString());
    showRunStatus();
}

bool MainWindow::fileListKey(QObject* watched, QEvent* event)
{
    if (watched != fileList_ || event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    if (QListWidgetItem* item = fileList_->currentItem())
        openListed(item->text());
    return true;
}

bool MainWindow::outsideShownList(QObject* watched) const
{
    auto* widget = qobject_cast<QWidget*>(watched);
    return session_.fileListVisible() && widget && widget->window() == this && !QApplication::activeModalWidget()
           && widget != fileListFrame_ && !fileListFrame_->isAncestorOf(widget);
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
    if (event->type() == QEvent::MouseButtonPress && outsideShownList(watched)) {
        session_.dismissFileList(); // and nothing else
        return true;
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
            playbackAction(key->key())->trigger();
        } else if (key->key() == Qt::Key_Space) {
            startNextAction_->trigger();
        } else if (key->modifiers() & Qt::ShiftModifier) {
            stopAction_->trigger(); // the list, if shown, stays for its choice
        } else {
            endPauseAction_->trigger();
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
    // The drawing on disk before the lock says there is nothing to restore.
    session_.waitForAutosave();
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

void MainWindow::imageChanged() { canvas_->imageChanged(); }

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
    showRunStatus(); // a notice such as where a copy went lasts until the image changes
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

void MainWindow::pointerChanged()
{
    pointerCell_->setText(text(session_.pointerText()));
    // Four-digit rows and columns: the label, and its caption beside it,
    // grow to the left over the free space after the name, never past it.
    const QRect cell = twips(11880, 120, 1215, 375);
    const QRect caption = twips(10200, 120, 1575, 375);
    const int needed = pointerCell_->fontMetrics().horizontalAdvance(pointerCell_->text()) + 4;
    const int grow = std::clamp(needed - cell.width(), 0, caption.left() - imageName_->geometry().right() - 8);
    pointerCell_->setGeometry(cell.adjusted(-grow, 0, 0, 0));
    pointerLabel_->setGeometry(caption.translated(-grow, 0));
}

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

QAction* MainWindow::playbackAction(int key) const
{
    for (const Command& command : commands_)
        if (command.keepsPlayback && command.keysInEventFilter && command.keys.constFirst()[0].key() == key)
            return command.action;
    return nullptr;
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
    // A step to the next or the previous frame changes only what that step
    // changed.
    const RunRecord& record = tracer().record();
    const std::int64_t from = playbackFrame_.value_or(record.frameCount() - 1);
    std::optional<CellArea> changed;
    if (from == frame + 1 || from == frame - 1)
        changed = record.changedArea(std::max(from, frame));
    // The frame shown is moved on. From the last frame, which the model
    // shows, a copy of the model is, when nothing has changed it since the
    // record's last step; else (changes of a step the record never ended)
    // the frame is built whole.
    std::optional<RunFrame> shown = canvas_->takeFrame();
    if (!playbackFrame_) {
        shown.reset();
        if (changed && tracer().gridIsRecordsLastFrame())
            shown = RunFrame{tracer().grid(), record.discAt(from)};
    }
    if (shown) {
        if (!playback_)
            playback_.emplace(record);
        playback_->move(*shown, from, frame);
    } else {
        shown = record.stateAt(frame);
    }
    playbackFrame_ = frame;
    canvas_->showFrame(std::move(shown), changed);
    showRunStatus();
}

void MainWindow::returnToLastFrame()
{
    if (!playbackFrame_)
        return;
    playbackFrame_.reset();
    playback_.reset();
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
    WindowSettings::setStartsAnywhere(on);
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
