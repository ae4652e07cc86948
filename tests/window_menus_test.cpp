// The menu bar: every command in one menu with its keys, and an item chosen
// by keyboard does what the command's key does.
#include "window_fixture.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <map>
#include <set>

namespace disctrace::testing {
namespace {

// Adds two helpers to the window fixture: one finds where an action sits in the menu bar, the
// other drives a menu by keyboard alone, as a user would.
class Menus : public WindowTest {
protected:
    // The menus of the bar that hold the action, by title.
    QStringList menusHolding(QAction* action)
    {
        // Collects all the titles instead of stopping at the first, so an action put in two menus
        // is noticed. Only direct items count, not those of a submenu.
        QStringList titles;
        for (QAction* top : window->menuBar()->actions())
            if (top->menu() && top->menu()->actions().contains(action))
                titles << top->menu()->title();
        return titles;
    }
    // Opens the menu by its title's mnemonic and chooses the item by its own.
    void choose(Qt::Key menuKey, Qt::Key itemKey)
    {
        // The window must be active before Alt and the letter can open a menu.
        activate();
        QTest::keyClick(window.get(), menuKey, Qt::AltModifier);
        QWidget* popup = QApplication::activePopupWidget();
        // A failed assertion leaves this helper only; the calling test goes on.
        ASSERT_NE(popup, nullptr) << "no menu opened";
        QTest::keyClick(popup, itemKey);
        QApplication::processEvents();
        // Without a window manager nobody gives the window the keyboard back.
        QApplication::setActiveWindow(window.get());
    }
};

TEST_F(Menus, EveryCommandIsInOneMenuWithItsKeys)
{
    open();
    struct Row {
        const char* menu;
        const char* item; // its text, the mnemonic's "&" included, and the keys after a tab
    };
    // Keyed by the command's name. Where a text has a tab, the part after it is the key caption:
    // "S&top\tShift+Esc" shows Shift+Esc at the item's right edge without making it a shortcut.
    const std::map<std::string, Row> table = {
        {"newImageAction", {"&File", "&New Image of a Size…"}},
        {"openAction", {"&File", "&Open…"}},
        {"loadAction", {"&File", "&Load/Reload"}},
        {"saveAction", {"&File", "&Save"}},
        {"saveAsAction", {"&File", "Save &As…"}},
        {"exportPictureAction", {"&File", "&Export…"}},
        {"exportAnimationAction", {"&File", "Export Ani&mation…"}},
        {"closeAction", {"&File", "&Close"}},
        {"undoAction", {"&Edit", "&Undo"}},
        {"redoAction", {"&Edit", "&Redo"}},
        {"clearAction", {"&Edit", "&Clear"}},
        {"reduceBlueToGreenAction", {"&Edit", "Reduce &Blue to Green"}},
        {"startNextAction", {"&Run", "&Start/Next\tSpace"}},
        {"stopAction", {"&Run", "S&top\tShift+Esc"}},
        {"endPauseAction", {"&Run", "&End Pause\tEsc"}},
        {"reloadAction", {"&Run", "Re&draw"}},
        {"pauseAction", {"&Run", "&Pause…"}},
        {"radiusAction", {"&Run", "Disc &Radius…"}},
        {"startAnywhereAction", {"&Run", "Start &Anywhere"}},
        {"stepBackAction", {"&Run", "Step &Back\tLeft"}},
        {"stepForwardAction", {"&Run", "Step &Forward\tRight"}},
        {"firstFrameAction", {"&Run", "F&irst Frame\tHome"}},
        {"lastFrameAction", {"&Run", "&Last Frame\tEnd"}},
        {"zoomInAction", {"&View", "Zoom &In"}},
        {"zoomOutAction", {"&View", "Zoom &Out"}},
        {"fitAction", {"&View", "&Fit"}},
        {"keysAction", {"&Help", "&Keys"}},
        {"aboutAction", {"&Help", "&About disctrace"}},
    };
    // A command absent from the table fails in the loop; a row without a command shows afterwards,
    // as seen is then smaller than the table.
    std::set<std::string> seen;
    for (const Command& c : window->commands()) {
        SCOPED_TRACE(c.name);
        // Stops here because at() below would throw for an unknown name.
        ASSERT_TRUE(table.count(c.name));
        seen.insert(c.name);
        const Row& row = table.at(c.name);
        // Comparing with a list of one title demands that the action is in that menu and in no
        // other.
        EXPECT_EQ(menusHolding(c.action), QStringList{QString::fromUtf8(row.menu)});
        EXPECT_EQ(c.action->text(), QString::fromUtf8(row.item));
        // The others show their keys as shortcuts.
        if (!c.keysInEventFilter) {
            // The commands left out here have their keys handled by the event filter, so their
            // keys are tested through the item text instead.
            EXPECT_EQ(c.action->shortcuts(), c.keys);
        }
    }
    EXPECT_EQ(seen.size(), table.size());

    // Each mnemonic once in its menu; Open Recent right after Open….
    for (QAction* top : window->menuBar()->actions()) {
        // A new set for each menu: S may serve both Save in File and Start/Next in Run, but not
        // two items of one menu.
        std::set<QChar> mnemonics;
        for (QAction* item : top->menu()->actions()) {
            // An item without "&" fails here, and so would a separator, whose text is empty.
            const qsizetype amp = item->text().indexOf(u'&');
            ASSERT_GE(amp, 0) << item->text().toStdString();
            // The letter is lowered first because mnemonics ignore case. "Save &As…" gives "a",
            // and insert reports false if the letter is already there.
            EXPECT_TRUE(mnemonics.insert(item->text().at(amp + 1).toLower()).second) << item->text().toStdString();
        }
    }
    const QList<QAction*> file = window->menu(MenuName::File)->actions();
    ASSERT_GE(file.size(), 3);
    EXPECT_EQ(file[1]->objectName(), "openAction");
    ASSERT_NE(file[2]->menu(), nullptr);
    EXPECT_EQ(file[2]->menu()->title(), "Open &Recent");
}

// Each chosen by keyboard through its menu, then done by its key in a
// window of its own: the canvas, the status line and the image agree.
TEST_F(Menus, AnItemChosenByKeyboardDoesWhatItsKeyDoes)
{
    struct Case {
        const char* what;
        Qt::Key menuKey, itemKey;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // Set where a finished run must come first; stepping back, for one, needs frames to step
        // through.
        bool afterRun;
    };
    const Case cases[] = {
        {"Run > Start/Next, Space", Qt::Key_R, Qt::Key_S, Qt::Key_Space, {}, false},
        {"Edit > Clear, Ctrl+N", Qt::Key_E, Qt::Key_C, Qt::Key_N, Qt::ControlModifier, false},
        {"Run > Step Back, Left", Qt::Key_R, Qt::Key_B, Qt::Key_Left, {}, true},
        {"Run > First Frame, Home", Qt::Key_R, Qt::Key_I, Qt::Key_Home, {}, true},
        {"Edit > Reduce Blue to Green, Ctrl+G", Qt::Key_E, Qt::Key_B, Qt::Key_G, Qt::ControlModifier, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        struct Outcome {
            QImage canvas;
            QString status;
            std::string cells;
        };
        enum class By { Nothing, Key, Menu };
        // Builds the same starting state each time, with the image file written anew and a new
        // window, then acts in the given way. So the three outcomes compared below differ only by
        // the action.
        auto outcome = [&](By by) {
            recordImage("path", {380, 381, 382, 383, 384});
            window.reset();
            openActive();
            if (c.afterRun) {
                QTest::keyClick(window.get(), Qt::Key_Space);
                // Depth 0 shows that the run is over before the key or menu item is tried.
                EXPECT_EQ(tracer().runDepth(), 0);
            }
            if (by == By::Menu)
                choose(c.menuKey, c.itemKey);
            else if (by == By::Key)
                QTest::keyClick(window.get(), c.key, c.modifiers);
            // One digit per cell, in index order, so two grids compare as strings and a difference
            // can be read in the failure text.
            std::string cells;
            for (int k = 0; k < tracer().grid().cellCount(); ++k)
                cells += char('0' + int(tracer().grid().state(k)));
            return Outcome{canvas()->grab().toImage(), caption("runStatus"), cells};
        };
        const Outcome untouched = outcome(By::Nothing);
        const Outcome byKey = outcome(By::Key);
        const Outcome byMenu = outcome(By::Menu);
        // Without this, a key and a menu item that both did nothing would agree and pass. A change
        // in one of the three parts is enough.
        EXPECT_FALSE(byKey.cells == untouched.cells && byKey.status == untouched.status
                     && byKey.canvas == untouched.canvas)
            << "the key changes what is shown";
        EXPECT_EQ(byMenu.cells, byKey.cells);
        EXPECT_EQ(byMenu.status, byKey.status);
        EXPECT_TRUE(byMenu.canvas == byKey.canvas);
    }
}

TEST_F(Menus, HelpShowsEveryKeyAndTheVersion)
{
    openActive();
    choose(Qt::Key_H, Qt::Key_K);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    const std::string& keys = dialogs.messages.front();
    // The colon ends the keys of an entry, so "Ctrl+Shift+Z, Ctrl+Y" is looked for as one entry
    // with two keys.
    for (const char* k : {"Ctrl+Shift+N", "Ctrl+Shift+O", "Ctrl+O", "Ctrl+S", "Ctrl+Shift+S", "Ctrl+E",
                          "Ctrl+Shift+E", "Ctrl+Q", "Ctrl+Z", "Ctrl+Shift+Z, Ctrl+Y", "Ctrl+N", "Ctrl+G", "Space",
                          "Shift+Esc", "Esc", "Ctrl+R", "Ctrl+P", "Ctrl+D", "Ctrl+I", "Left", "Right", "Home", "End"})
        EXPECT_NE(keys.find(std::string(k) + ":"), std::string::npos) << k;
    // The window is made active again after the menu and the box, so that F1 reaches it.
    activate();
    QTest::keyClick(window.get(), Qt::Key_F1);
    // The messages add up over the test: one from the menu item, a second from F1, a third from
    // About.
    EXPECT_EQ(dialogs.messages.size(), 2u);
    choose(Qt::Key_H, Qt::Key_A);
    ASSERT_EQ(dialogs.messages.size(), 3u);
    // rfind with position 0 looks only at the start, so this asks whether the text begins with the
    // name.
    EXPECT_EQ(dialogs.messages.back().rfind("disctrace", 0), 0u);
}

} // namespace
} // namespace disctrace::testing
