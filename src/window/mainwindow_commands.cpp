// The window's commands: the one table that makes their actions, and the
// menus, the buttons and the clickable labels that trigger them.
#include "window/mainwindow.h"

#include "picture/exporters.h"
#include "window/canvas.h"
#include "window/clicklabel.h"
#include "window/windowsettings.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

namespace disctrace {

// Appends to menus_, so it must run exactly once and before fillMenus, which reaches each menu
// through menu(). A second run would put a second set of titles on the bar that menu() never
// returns.
void MainWindow::buildMenuTitles()
{
    // The rows must stay in the order of MenuName, because menu() uses the enumerator's value as
    // the index: Run is 2 and finds the third row. A new menu needs its row and its enumerator at
    // the same place.
    const std::pair<const char*, const char*> titles[] = {
        {"fileMenu", QT_TR_NOOP("&File")}, {"editMenu", QT_TR_NOOP("&Edit")}, {"runMenu", QT_TR_NOOP("&Run")},
        {"viewMenu", QT_TR_NOOP("&View")}, {"helpMenu", QT_TR_NOOP("&Help")},
    };
    for (const auto& [name, title] : titles) {
        // QT_TR_NOOP only marks the titles for translation; the lookup happens here, so the
        // translator must be installed by now.
        QMenu* menu = menuBar()->addMenu(tr(title));
        menu->setObjectName(QLatin1String(name));
        menus_.push_back(menu);
    }
}

// at() throws when buildMenuTitles has not run yet, instead of reading past the end.
QMenu* MainWindow::menu(MenuName name) const { return menus_.at(std::size_t(name)); }

// Builds the table, then one action for each entry, and wires the buttons and labels to them. The
// table copies the pointers load_, imageName_, save_ and the others as they are now, so those
// controls must already exist: one made later would stay null here and never trigger its command.
// Members used inside a run function, such as canvas_, are read only when the command runs.
void MainWindow::addCommands()
{
    using Keys = QList<QKeySequence>;
    using enum MenuName;
    // The order of the entries is the order of the items in each menu and of the lines in
    // showKeys. These entries name no menu and so fall into File, the default.
    commands_ = {
        {.name = "newImageAction", .text = tr("New Image"), .menuText = tr("&New Image of a Size…"),
         .keys = Keys{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N)},
         .toolTip = tr("Clear to a new unnamed image of a size asked for"),
         .run = [this] { session_.askNewImage(); }},
        {.name = "openAction", .text = tr("Open"), .menuText = tr("&Open…"),
         .keys = Keys{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)},
         .toolTip = tr("Open a picture or image from anywhere; one from outside the image folder is copied in"),
         .run = [this] { openChosen(); }},
        {.name = "loadAction", .text = tr("Load/Reload"), .menuText = tr("&Load/Reload"),
         .keys = Keys{QKeySequence(Qt::CTRL | Qt::Key_O)},
         .toolTip = tr("Open a saved image from the list, or reload this one"),
         .run = [this] { session_.load(); }, .button = load_, .label = imageName_,
         .labelToolTip =
             tr("The image's name: green when saved, red when not. Click to open a saved image")},
        {.name = "saveAction", .text = tr("Save"), .menuText = tr("&Save"),
         .keys = Keys{QKeySequence(Qt::CTRL | Qt::Key_S)},
         .toolTip = tr("Save the image under its name"), .run = [this] { session_.save(); },
         .button = save_},
        {.name = "saveAsAction", .text = tr("Save As"), .menuText = tr("Save &As…"),
         .keys = Keys{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
         .toolTip = tr("Save the image under a new name"), .run = [this] { session_.saveAs(); },
         .button = saveAs_},
    };
    // The exports, one command each, from the table "trace" uses too.
    for (const Exporter& exporter : exporters()) {
        // Compares addresses, not contents, to tell whether this entry is the one exporterOf gives
        // for its kind. That one gets a text with a mnemonic of its own; the others show their
        // command's text with an ellipsis. The loop variable must stay a reference, since a copy
        // would never have the table's address.
        const bool first = &exporterOf(exporter.kind) == &exporter;
        const QString menuText = !first ? tr(exporter.command) + QStringLiteral("…")
                                 : exporter.kind == ExportKind::Picture ? tr("&Export…")
                                                                        : tr("Export Ani&mation…");
        // The run function keeps a reference to the exporter, and name keeps its character
        // pointer, so the table's entries must outlive the window. A Picture export leaves the
        // playback where it is and so acts on the frame shown; an Animation first returns to the
        // last frame.
        commands_.push_back({.name = exporter.actionName, .text = tr(exporter.command), .menuText = menuText,
                             .keys = Keys{exporter.key}, .toolTip = tr(exporter.toolTip),
                             .run = [this, &exporter] { exportAs(exporter); },
                             .keepsPlayback = exporter.kind == ExportKind::Picture});
    }
    // Space, Esc and the playback's keys are the event filter's.
    auto playback = [this](const char* name, QString text, QString menuText, Qt::Key key, QString toolTip) {
        // The key is captured by value because the function runs long after this call has
        // returned. keepsPlayback is essential here: if Left first returned to the last frame,
        // each press would step back from the end again and never get further than one step.
        return Command{.name = name, .text = std::move(text), .menu = Run, .menuText = std::move(menuText),
                       .keys = Keys{QKeySequence(key)}, .toolTip = std::move(toolTip),
                       .run = [this, key] { playbackKey(key); }, .keysInEventFilter = true,
                       .keepsPlayback = true};
    };
    // A second table, because the exports must come between Save As and Close in the File menu,
    // and their number is known only from the loop above.
    const std::vector<Command> rest = {
        {.name = "closeAction", .text = tr("Close"), .menuText = tr("&Close"),
         .keys = Keys{QKeySequence(Qt::CTRL | Qt::Key_Q)},
         .toolTip = tr("Close the window, asking first when the image is not saved"),
         .run = [this] { close(); }},

        {.name = "undoAction", .text = tr("Undo"), .menu = Edit, .menuText = tr("&Undo"),
         .keys = Keys{QKeySequence(Qt::CTRL | Qt::Key_Z)},
         .toolTip = tr("Undo the last change of the image"), .run = [this] { session_.undo(); }},
        {.name = "redoAction", .text = tr("Redo"), .menu = Edit, .menuText = tr("&Redo"),
         .keys = Keys{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)},
         .toolTip = tr("Redo the change undone last"), .run = [this] { session_.redo(); }},
        {.name = "clearAction", .text = tr("Clear"), .menu = Edit, .menuText = tr("&Clear"),
         .keys = Keys{QKeySequence(Qt::CTRL | Qt::Key_N)},
         .toolTip = tr("Clear the grid to white, as a new unnamed image"),
         .run = [this] { session_.clearImage(); }, .button = clear_},
        {.name = "reduceBlueToGreenAction", .text = tr("Reduce Blue to Green"), .menu = Edit,
         .menuText = tr("Reduce &Blue to Green"), .keys = Keys{QKeySequence(Qt::CTRL | Qt::Key_G)},
         .toolTip = tr("Make the traced contour the new blue path"),
         .run = [this] { session_.reduceBlueToGreen(); }, .button = reduceBlueToGreen_},

        {.name = "startNextAction", .text = tr("Start/Next"), .menu = Run, .menuText = tr("&Start/Next"),
         .keys = Keys{QKeySequence(Qt::Key_Space)},
         .toolTip = tr("Place the disc and roll it along the path, or carry the run on; "
                       "Esc ends a pause early, Shift+Esc stops the run"),
         .run = [this] { (void)session_.startNext(); } /* the status line tells its end */, .button = startNext_,
         .keysInEventFilter = true},
        {.name = "stopAction", .text = tr("Stop"), .menu = Run, .menuText = tr("S&top"),
         .keys = Keys{QKeySequence(Qt::SHIFT | Qt::Key_Escape)},
         .toolTip = tr("Stop the run in progress, and every run started in its pauses, where the disc stands"),
         .run = [this] { session_.stopRuns(); }, .keysInEventFilter = true},
        {.name = "endPauseAction", .text = tr("End Pause"), .menu = Run, .menuText = tr("&End Pause"),
         .keys = Keys{QKeySequence(Qt::Key_Escape)},
         .toolTip = tr("End the pause in progress (hold Esc to hurry the run), and hide the file list"),
         .run =
             [this] {
                 session_.dismissFileList(); // Load's list goes without a choice
                 session_.endPause(); // each auto-repeat ends the pause then in progress
             },
         .keysInEventFilter = true},
        {.name = "reloadAction", .text = tr("Redraw"), .menu = Run, .menuText = tr("Re&draw"),
         .keys = Keys{QKeySequence(Qt::CTRL | Qt::Key_R)},
         .toolTip = tr("Reload the image, wiping the trace"), .run = [this] { session_.reload(); },
         .button = reload_},
        {.name = "pauseAction", .text = tr("Pause"), .menu = Run, .menuText = tr("&Pause…"),
         .keys = Keys{QKeySequence(Qt::CTRL | Qt::Key_P)},
         .toolTip = tr("Seconds to pause after each move. Click to change them"),
         .run = [this] { session_.askPause(); }, .label = pauseSeconds_},
        {.name = "radiusAction", .text = tr("Disc Radius"), .menu = Run, .menuText = tr("Disc &Radius…"),
         .keys = Keys{QKeySequence(Qt::CTRL | Qt::Key_D)},
         .toolTip = tr("Set the disc's contact radius, 1 to 64 cells; a disc of radius R closes the gaps "
                       "of up to 2R - 2 cells"),
         .run = [this] { session_.askRadius(); }},
        {.name = "startAnywhereAction", .text = tr("Start Anywhere"), .menu = Run,
         .menuText = tr("Start &Anywhere"), .keys = Keys{QKeySequence(Qt::CTRL | Qt::Key_I)},
         .toolTip = tr("Where the border holds no blue cell, start at the lowest blue cell inside the image, "
                       "so that shapes that touch no border are traced too"),
         .run = [this] { setStartsAnywhere(startAnywhereAction_->isChecked()); }, .checkable = true},
        playback("stepBackAction", tr("Step Back"), tr("Step &Back"), Qt::Key_Left,
                 tr("After a run: one step back through its frames")),
        playback("stepForwardAction", tr("Step Forward"), tr("Step &Forward"), Qt::Key_Right,
                 tr("After a run: one step forward through its frames")),
        playback("firstFrameAction", tr("First Frame"), tr("F&irst Frame"), Qt::Key_Home,
                 tr("After a run: its first frame, before its first step")),
        playback("lastFrameAction", tr("Last Frame"), tr("&Last Frame"), Qt::Key_End,
                 tr("After a run: its last frame")),

        {.name = "zoomInAction", .text = tr("Zoom In"), .menu = View, .menuText = tr("Zoom &In"),
         .keys = Keys{QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
         .toolTip = tr("Show the cells larger, up to 48 pixels a cell; Ctrl+wheel zooms at the pointer"),
         .run = [this] { canvas_->zoomIn(); }, .keepsPlayback = true},
        {.name = "zoomOutAction", .text = tr("Zoom Out"), .menu = View, .menuText = tr("Zoom &Out"),
         .keys = Keys{QKeySequence(Qt::CTRL | Qt::Key_Minus)}, .toolTip = tr("Show the cells smaller, down to Fit"),
         .run = [this] { canvas_->zoomOut(); }, .keepsPlayback = true},
        {.name = "fitAction", .text = tr("Fit"), .menu = View, .menuText = tr("&Fit"),
         .keys = Keys{QKeySequence(Qt::CTRL | Qt::Key_0)}, .toolTip = tr("Show the whole image"),
         .run = [this] { canvas_->fit(); }, .keepsPlayback = true},

        {.name = "keysAction", .text = tr("Keys"), .menu = Help, .menuText = tr("&Keys"),
         .keys = Keys{QKeySequence(Qt::Key_F1)}, .toolTip = tr("The keys of every command"),
         .run = [this] { showKeys(); }, .keepsPlayback = true},
        {.name = "aboutAction", .text = tr("About disctrace"), .menu = Help, .menuText = tr("&About disctrace"),
         .toolTip = tr("The program's name and version"), .run = [this] { showAbout(); },
         .keepsPlayback = true},
    };
    // The table is complete from here on. The loop below fills in each command's action in place,
    // so an entry added after it would have a null action, which fillMenus dereferences.
    commands_.insert(commands_.end(), rest.begin(), rest.end());

    // Menu item, shortcut, button and label all end in the same triggered signal, so the return
    // from playback is decided in one place for all of them. The window is the parent of each
    // action and deletes it.
    for (Command& command : commands_) {
        auto* action = new QAction(command.text, this);
        action->setObjectName(QLatin1String(command.name));
        // Only the first key is named: Redo's tooltip shows Ctrl+Shift+Z and leaves Ctrl+Y to
        // showKeys. About has no key, so its tooltip gets no parentheses.
        const QString key =
            command.keys.isEmpty() ? QString() : command.keys.constFirst().toString(QKeySequence::NativeText);
        const QString tip = key.isEmpty() ? command.toolTip : QStringLiteral("%1 (%2)").arg(command.toolTip, key);
        action->setToolTip(tip);
        action->setCheckable(command.checkable);
        // run and keepsPlayback are copied into the connection, so it does not depend on where the
        // table's entries lie in memory. The return to the last frame must come before run, which
        // would otherwise work while the canvas still shows an earlier frame. For a checkable
        // action Qt switches the state before it emits triggered, so run reads the new one.
        connect(action, &QAction::triggered, this, [this, run = command.run, keeps = command.keepsPlayback] {
            if (!keeps)
                returnToLastFrame();
            run();
        });
        // The commands left out here get no shortcut at all: the window's event filter sees their
        // keys and triggers the action itself. A shortcut as well would give the same key two
        // handlers.
        if (!command.keysInEventFilter) {
            action->setShortcuts(command.keys);
            addAction(action); // its keys work wherever the window has the focus
        }
        // The button triggers the action rather than calling run, so a click passes through the
        // same playback check as a key.
        if (command.button) {
            command.button->setToolTip(tip);
            connect(command.button, &QAbstractButton::clicked, action, &QAction::trigger);
        }
        // A label with a text of its own still names the command's key, as the image name does
        // with Ctrl+O. That branch adds the parentheses without a test, so such a command must
        // have a key. The pause label has no text of its own and takes the command's tooltip.
        if (command.label) {
            command.label->setToolTip(
                command.labelToolTip.isEmpty() ? tip : QStringLiteral("%1 (%2)").arg(command.labelToolTip, key));
            connect(command.label, &ClickLabel::clicked, action, &QAction::trigger);
        }
        // Written into the table's own entry, which is why the loop variable is a non-const
        // reference; fillMenus takes the action from there.
        command.action = action;
        // Wrapped so that == compares the characters; two plain const char pointers would compare
        // addresses. The names below must match the table's exactly, or the member stays null.
        const QLatin1String name(command.name);
        if (name == QLatin1String("startNextAction"))
            startNextAction_ = action;
        if (name == QLatin1String("stopAction"))
            stopAction_ = action;
        if (name == QLatin1String("endPauseAction"))
            endPauseAction_ = action;
        if (name == QLatin1String("startAnywhereAction"))
            startAnywhereAction_ = action;
    }
    // As the user left it last time.
    const bool anywhere = WindowSettings::startsAnywhere();
    // setChecked emits toggled but not triggered, so the command does not run and
    // setStartsAnywhere is not called. The session therefore has to be told separately on the next
    // line. The action must have been found in the loop above, as it is used without a test.
    startAnywhereAction_->setChecked(anywhere);
    session_.setStartsAnywhere(anywhere);
}

// Needs buildMenuTitles for the menus and addCommands for the actions, in either order, and runs
// once, since each run would add another Open Recent submenu.
void MainWindow::fillMenus()
{
    for (const Command& command : commands_) {
        QMenu* into = menu(command.menu);
        // The menu shows the text as its item; the action keeps its own.
        auto* item = command.action;
        // The item is the action itself, so from here on its text carries the mnemonic. The plain
        // wording stays in command.text, which showKeys reads, and the tooltip was set explicitly
        // and does not follow the text.
        item->setText(command.menuText.isEmpty() ? command.text : command.menuText);
        if (command.keysInEventFilter) {
            // Shown after a tab, as a shortcut would be, and handled as today.
            QStringList keys;
            for (const QKeySequence& k : command.keys)
                keys << k.toString(QKeySequence::NativeText);
            // QMenu draws what follows a tab in the shortcut column, so Start/Next becomes
            // "&Start/Next", a tab and "Space". This is display only and binds no key.
            item->setText(item->text() + u'\t' + keys.join(QStringLiteral(", ")));
        }
        into->addAction(item);
        // Done inside the loop so that the submenu lands directly below Open. It is no command, so
        // it has no table entry and does not appear in showKeys. Its items are made each time it
        // is about to show.
        if (QLatin1String(command.name) == QLatin1String("openAction")) {
            recentMenu_ = into->addMenu(tr("Open &Recent"));
            recentMenu_->setObjectName(QStringLiteral("openRecentMenu"));
            connect(recentMenu_, &QMenu::aboutToShow, this, &MainWindow::fillRecentMenu);
        }
    }
    // A menu with no command yet stays off the bar.
    for (QMenu* m : menus_)
        m->menuAction()->setVisible(!m->isEmpty());
}

// Lists the table in its order and skips commands without keys, such as About. A key added to the
// table shows up here by itself.
void MainWindow::showKeys()
{
    QStringList lines;
    for (const Command& command : commands_) {
        if (command.keys.isEmpty())
            continue;
        QStringList keys;
        for (const QKeySequence& k : command.keys)
            keys << k.toString(QKeySequence::NativeText);
        // Redo reads "Ctrl+Shift+Z, Ctrl+Y: Redo — Redo the change undone last" where the desktop
        // writes its keys that way. The three texts go in with one call of arg, so a percent sign
        // followed by a digit in one of them is not taken for a place to fill.
        lines << QStringLiteral("%1: %2 \u2014 %3").arg(keys.join(QStringLiteral(", ")), command.text, command.toolTip);
    }
    // The empty string leaves a blank line before the list's keys, which are written out by hand
    // because the moves and Return have no entry in the table. They must be kept in step with what
    // the list does.
    lines << QString() << tr("In the file list: Up, Down, Home and End move the current line, Return and Enter "
                             "open its file, Esc hides the list.");
    session_.dialogs().message(Message::ofText(lines.join(u'\n').toStdString()), Dialogs::Buttons::Ok);
}

void MainWindow::showAbout()
{
    // An empty version leaves the bare name, without a trailing space.
    const QString version = QCoreApplication::applicationVersion();
    const QString name = version.isEmpty() ? QStringLiteral("disctrace") : QStringLiteral("disctrace %1").arg(version);
    session_.dialogs().message(
        Message::ofText((name + u'\n'
                         + tr("Traces the contour a rolling disc leaves around a path drawn on a grid of cells."))
                            .toStdString()),
        Dialogs::Buttons::Ok);
}

} // namespace disctrace
