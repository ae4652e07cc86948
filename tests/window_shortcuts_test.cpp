// The desktop's usual keys, the tooltips naming them, undo and redo, and the
// picture export.
#include "window_fixture.h"

#include "program/trace.h"
#include "gif_reader.h"
#include "window/clicklabel.h"
#include "picture/exporters.h"
#include "picture/gif.h"
#include "picture/picture.h"

#include <QAction>
#include <QListWidget>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace disctrace::testing {
namespace {

using Answer = Dialogs::Answer;

// Drives the main window by simulated keys and mouse clicks, then checks what it left in cells,
// captions, files and the dialogs' records. A test records an image first, since the window picks
// it up when it opens, then calls openActive(), then sends keys. The answers and file names a
// dialog is to give must be set before the key that brings it up.
class Shortcuts : public WindowTest {
protected:
    // Qt hands shortcuts only to the active window, so the keys must wait until the window system
    // has activated it. A failed ASSERT_TRUE leaves this helper only; the calling test goes on.
    void openActive()
    {
        open();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void keys(Qt::Key k, Qt::KeyboardModifiers m) { QTest::keyClick(window.get(), k, m); }
    // The square ring with a gap as the recorded image "gapped": runs long
    // enough for animations of many frames.
    void recordGappedSquare()
    {
        // Cells are numbered row * 20 + column, so 250 is row 12, column 10 and 397 is row 19,
        // column 17. The list outlines the square of rows 12 to 19 and columns 10 to 17; 253 and
        // 254 are left out, which makes the gap at columns 13 and 14 of its top side.
        recordImage("gapped", {250, 251, 252, 255, 256, 257, 270, 277, 290, 297, 310, 317, 330, 337,
                               350, 357, 370, 377, 390, 391, 392, 393, 394, 395, 396, 397});
    }
    void paint(int row, int col)
    {
        press(Qt::LeftButton, cellCentre(row, col));
        release(Qt::LeftButton, cellCentre(row, col));
    }
    // Moves through the cells one by one up to and including col1, with the button held, so that
    // the stroke is one press and one release. It expects col0 <= col1: otherwise no move is sent
    // between the two.
    void drag(int row, int col0, int col1)
    {
        press(Qt::LeftButton, cellCentre(row, col0));
        for (int c = col0 + 1; c <= col1; ++c)
            move(cellCentre(row, c));
        release(Qt::LeftButton, cellCentre(row, col1));
    }
};

TEST_F(Shortcuts, UndoAndRedoKeysPutTheImageBackAsAChange)
{
    recordImage("star", {390});
    openActive();
    // Three edits follow from here: the drag paints cells 1, 2 and 3, the click cell 105 (5 * 20 +
    // 5), and 390 was in the image from the start. The undo checks below take them off in reverse
    // order.
    drag(0, 1, 3);
    paint(5, 5);
    click("save"); // no step, and the history stays
    // Green behind the name stands for a saved image and red for one with unsaved changes. Undoing
    // past the save must therefore turn it red again.
    ASSERT_EQ(background("imageName"), QColor(0, 255, 0));

    keys(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(cell(5, 5), White);
    EXPECT_EQ(cell(0, 2), Blue);
    EXPECT_EQ(background("imageName"), QColor(255, 0, 0));
    EXPECT_EQ(caption("reload"), "Redraw Unsaved Blue");
    // An undo also rewrites the autosave, here without cell 105, while star.txt keeps what was
    // saved.
    EXPECT_EQ(readFile("unsaved.dat"), imageBytes({1, 2, 3, 390}));

    keys(Qt::Key_Z, Qt::ControlModifier); // the whole drag at once
    EXPECT_EQ(readFile("unsaved.dat"), imageBytes({390}));
    keys(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(readFile("unsaved.dat"), imageBytes({1, 2, 3, 390}));
    // Ctrl+Y takes the second redo step after Ctrl+Shift+Z took the first, which shows that both
    // keys walk the same history.
    keys(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(cell(5, 5), Blue);
    EXPECT_EQ(readFile("unsaved.dat"), imageBytes({1, 2, 3, 105, 390}));
    EXPECT_EQ(readFile("star.txt"), imageBytes({1, 2, 3, 105, 390})); // as saved
}

TEST_F(Shortcuts, ChoosingAnotherImageStartsANewHistory)
{
    writeFile("other.txt", imageBytes({0}));
    openActive();
    // This stroke gives the old image a step to undo. Without it the Ctrl+Z below would have
    // nothing to bring back, and the test would pass even if the history were kept.
    paint(3, 3);
    dialogs.answers = {Answer::No}; // do not save
    keys(Qt::Key_O, Qt::ControlModifier);
    auto* list = control<QListWidget>("fileList");
    const QList<QListWidgetItem*> items = list->findItems("other.txt", Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items[0]).center());
    ASSERT_EQ(caption("imageName"), "other");

    keys(Qt::Key_Z, Qt::ControlModifier);
    // Cell 0 is the only one in other.txt. It stays blue, and the name's background stays green,
    // because an undo that did something would mark the image as changed.
    EXPECT_EQ(cell(0, 0), Blue);
    EXPECT_EQ(background("imageName"), QColor(0, 255, 0)); // nothing was undone
}

struct KeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* prompt; // asked, or "" for none
};

TEST_F(Shortcuts, CommandKeysRunTheirCommands)
{
    recordImage("star", {390});
    openActive();
    const KeyCase cases[] = {
        {"Save As", Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, "What filename to save it as?"},
        {"pause", Qt::Key_P, Qt::ControlModifier, "Seconds to pause after each move?"},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The prompts add up over the whole test, so they are emptied to leave just the one this
        // key asks.
        dialogs.prompts.clear();
        keys(c.key, c.modifiers);
        EXPECT_EQ(dialogs.prompts, std::vector<std::string>{c.prompt});
    }

    // Save on a named image writes it at once.
    writeFile("star.txt", imageBytes({1}));
    // The file was changed behind the window to hold cell 1. Finding 390 in it again proves that
    // the key wrote the window's image, and not merely that the file was already right.
    keys(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(readFile("star.txt"), imageBytes({390}));

    keys(Qt::Key_G, Qt::ControlModifier); // Reduce: blue becomes white
    EXPECT_EQ(cell(19, 10), White);
    EXPECT_EQ(caption("imageName"), "");
    // The autosave took over the reduced image, so redrawing from it must not bring the blue cell
    // back.
    keys(Qt::Key_R, Qt::ControlModifier); // Redraw the autosave
    EXPECT_EQ(cell(19, 10), White);
    // The grid needs a painted cell here, or Clear would have nothing to remove and the check on
    // (0, 0) would prove nothing.
    paint(0, 0);
    keys(Qt::Key_N, Qt::ControlModifier); // Clear
    EXPECT_EQ(cell(0, 0), White);
    EXPECT_EQ(readFile("unsaved.dat"), QByteArray());

    keys(Qt::Key_O, Qt::ControlModifier); // Load: the unsaved image is asked about first
    EXPECT_EQ(dialogs.messages.back(), "This image is not saved, save it now");
}

TEST_F(Shortcuts, CtrlQClosesThroughTheGuardedClose)
{
    openActive();
    paint(0, 0);
    // The answers are used in order, one for each Ctrl+Q: Cancel keeps the window open, then No
    // closes it without saving. The single message checked in between belongs to the first
    // attempt.
    dialogs.answers = {Answer::Cancel, Answer::No};
    keys(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{"This image is not saved, save it now"});
    keys(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(Shortcuts, EveryButtonAndClickableLabelNamesWhatItDoesAndItsKey)
{
    open();
    const std::pair<const char*, const char*> tips[] = {
        {"reload", "Ctrl+R"},    {"clear", "Ctrl+N"}, {"save", "Ctrl+S"},
        {"saveAs", "Ctrl+Shift+S"}, {"load", "Ctrl+O"}, {"startNext", "Space"},
        {"reduceBlueToGreen", "Ctrl+G"}, {"imageName", "Ctrl+O"},     {"pauseSeconds", "Ctrl+P"},
    };
    for (const auto& [name, key] : tips) {
        const QString tip = control<QWidget>(name)->toolTip();
        EXPECT_TRUE(tip.endsWith(QStringLiteral("(%1)").arg(QLatin1String(key)))) << name << ": " << tip.toStdString();
        // The key alone must not pass for a tooltip: "(Ctrl+R)" is 8 characters, so a text of more
        // than 20 has at least 13 others saying what the control does.
        EXPECT_GT(tip.size(), 20) << name;
    }
    EXPECT_TRUE(control<QWidget>("startNext")->toolTip().contains(QStringLiteral("Shift+Esc stops the run")));
}

// The keys of the README's table, given explicitly: a platform's standard
// sequences differ (Save As has none under xcb, Redo lacks Ctrl+Y on X11).
TEST_F(Shortcuts, EveryCommandHasTheKeysOfTheTableAndItsControlsTriggerIt)
{
    openActive();
    const std::map<std::string, QStringList> table = {
        {"undoAction", {"Ctrl+Z"}},
        {"redoAction", {"Ctrl+Shift+Z", "Ctrl+Y"}},
        {"saveAction", {"Ctrl+S"}},
        {"saveAsAction", {"Ctrl+Shift+S"}},
        {"loadAction", {"Ctrl+O"}},
        {"reloadAction", {"Ctrl+R"}},
        {"clearAction", {"Ctrl+N"}},
        {"newImageAction", {"Ctrl+Shift+N"}},
        {"reduceBlueToGreenAction", {"Ctrl+G"}},
        {"pauseAction", {"Ctrl+P"}},
        {"radiusAction", {"Ctrl+D"}},
        {"exportPictureAction", {"Ctrl+E"}},
        {"exportAnimationAction", {"Ctrl+Shift+E"}},
        {"closeAction", {"Ctrl+Q"}},
        {"startNextAction", {"Space"}},
        {"stopAction", {"Shift+Esc"}},
        {"startAnywhereAction", {"Ctrl+I"}},
    };
    // Each command's name is looked up in the table and collected here. As the names seen all come
    // from the table, equal sizes at the end mean that no table entry lacks a command.
    std::set<std::string> seen;
    // Points into the list commands() returns and is used after the loop, so that list has to be
    // the window's own and stay unchanged meanwhile, not a copy made for the call.
    const Command* closing = nullptr;
    for (const Command& c : window->commands()) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(table.count(c.name)) << "a command the README does not name";
        seen.insert(c.name);
        QStringList named;
        for (const QKeySequence& k : c.keys)
            named << k.toString(QKeySequence::PortableText);
        EXPECT_EQ(named, table.at(c.name));
        ASSERT_NE(c.action, nullptr);
        EXPECT_EQ(window->findChild<QAction*>(QLatin1String(c.name)), c.action);
        // Space and Shift+Esc are the event filter's: a shortcut would take
        // them from a run's pause.
        EXPECT_EQ(c.action->shortcuts(), c.keysInEventFilter ? QList<QKeySequence>{} : c.keys);

        // Counts how often the action fires. A command may have a button, a label, both or
        // neither, so the clicks must give 1, 1, 2 or 0 signals; a control wired twice or not at
        // all shows up as a wrong count.
        QSignalSpy triggered(c.action, &QAction::triggered);
        if (c.button)
            QTest::mouseClick(c.button, Qt::LeftButton);
        if (c.label)
            QTest::mouseClick(c.label, Qt::LeftButton);
        EXPECT_EQ(triggered.count(), int(c.button != nullptr) + int(c.label != nullptr));
        // The load command brings up the file list. It is put away after the clicks and after each
        // key, so that the next command starts from the plain window.
        session().dismissFileList();
        if (std::string(c.name) == "closeAction") {
            closing = &c; // last: it closes the window
            continue;
        }
        // Keys handled in the event filter must fire the action as well, once per press. Only k[0]
        // is sent, which is enough because the table's sequences are single combinations.
        for (const QKeySequence& k : c.keys) {
            triggered.clear();
            keys(k[0].key(), k[0].keyboardModifiers());
            EXPECT_EQ(triggered.count(), 1) << k.toString().toStdString();
            session().dismissFileList();
        }
    }
    EXPECT_EQ(seen.size(), table.size());
    ASSERT_NE(closing, nullptr);
    QSignalSpy triggered(closing->action, &QAction::triggered);
    dialogs.answers = {Answer::No}; // the image the commands changed is not saved
    keys(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(triggered.count(), 1);
    EXPECT_FALSE(window->isVisible());
}

// The export commands are the table's entries, one each, with the names,
// keys, texts and file kinds "trace" knows them by too.
TEST_F(Shortcuts, EachExporterOfTheTableIsAWindowCommand)
{
    openActive();
    ASSERT_EQ(exporters().size(), 2u);
    EXPECT_STREQ(exporterOf(ExportKind::Picture).option, "png");
    EXPECT_STREQ(exporterOf(ExportKind::Animation).option, "gif");
    for (const Exporter& exporter : exporters()) {
        SCOPED_TRACE(exporter.actionName);
        // begin() and end() come from separate calls, so this relies on commands() returning the
        // same list each time.
        const auto found = std::find_if(window->commands().begin(), window->commands().end(),
                                        [&](const Command& c) { return std::string(c.name) == exporter.actionName; });
        ASSERT_NE(found, window->commands().end());
        EXPECT_EQ(found->text, QString::fromLatin1(exporter.command));
        EXPECT_EQ(found->keys, QList<QKeySequence>{exporter.key});
        EXPECT_EQ(found->keepsPlayback, exporter.kind == ExportKind::Picture);
        // The filter must follow from the suffix: "png" gives "PNG pictures (*.png)".
        EXPECT_EQ(QString::fromLatin1(exporter.filter), QStringLiteral("%1 pictures (*.%2)")
                                                             .arg(QString::fromLatin1(exporter.suffix).toUpper(),
                                                                  QString::fromLatin1(exporter.suffix)));
        // An entry fills in the functions of its own kind: the picture needs one writer for the
        // window and one for the trace command, the animation its frame writer and its trace
        // maker.
        EXPECT_TRUE(exporter.kind == ExportKind::Picture ? exporter.writePicture && exporter.writeTracePicture
                                                         : exporter.writeFrames && exporter.makeTraceAnimation);
    }
}

TEST_F(Shortcuts, CtrlEExportsTheCanvasAsAPicture)
{
    recordImage("star", {390});
    openActive();
    key(Qt::Key_Space);
    const QString out = dir.filePath("shot.png");
    dialogs.fileNames = {out.toStdString()};
    keys(Qt::Key_E, Qt::ControlModifier);
    ASSERT_EQ(dialogs.fileDialogs, std::vector<std::string>{QDir(firstExportFolder()).filePath("star.png").toStdString()});

    const QImage picture(out);
    ASSERT_FALSE(picture.isNull());
    // QImage's comparison also looks at the pixel format, so both sides are brought to RGB32
    // first. Cell (19, 10) is checked by colour below, to show that the export has the run's
    // result and not the image as loaded.
    EXPECT_EQ(picture.convertToFormat(QImage::Format_RGB32), canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(QColor(picture.pixel(cellCentre(19, 10))), QColor(0, 150, 80));

    // Cancelled: nothing written; unwritable: the reason, naming the file.
    keys(Qt::Key_E, Qt::ControlModifier);
    EXPECT_TRUE(dialogs.messages.empty());
    const QString nowhere = dir.filePath("no-such-folder/shot.png");
    dialogs.fileNames = {nowhere.toStdString()};
    keys(Qt::Key_E, Qt::ControlModifier);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_NE(dialogs.messages[0].find("no-such-folder"), std::string::npos) << dialogs.messages[0];
}

// Ctrl+E offers the contour kinds beside PNG, and the suffix of the name
// chosen picks the writer: the last run's contour as CSV, JSON or SVG.
TEST_F(Shortcuts, CtrlEWritesTheLastRunsContourByTheSuffixChosen)
{
    recordImage("star", {390});
    openActive();
    key(Qt::Key_Space);
    const std::map<std::string, std::string> written = [&] {
        std::map<std::string, std::string> bytes;
        for (const char* kind : {"csv", "json", "svg"}) {
            const QString out = dir.filePath(QStringLiteral("star.%1").arg(QLatin1String(kind)));
            dialogs.fileNames = {out.toStdString()};
            keys(Qt::Key_E, Qt::ControlModifier);
            QFile f(out);
            // EXPECT and not ASSERT, because the lambda returns a value and a failed ASSERT
            // returns without one.
            EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << kind;
            bytes[kind] = f.readAll().toStdString();
        }
        return bytes;
    }();
    EXPECT_TRUE(dialogs.messages.empty());
    ASSERT_EQ(dialogs.fileFilters.size(), 3u);
    EXPECT_EQ(dialogs.fileFilters[0],
              "PNG pictures (*.png);;CSV contours (*.csv);;JSON contours (*.json);;SVG pictures (*.svg)");
    // The one cell DarkGreen, then the 19 steps' centres.
    const std::string head = "order,row,col,kind\n1,19,10,contact\n1,23,11,track\n";
    EXPECT_EQ(written.at("csv").substr(0, head.size()), head);
    // One header line, one contact and 19 track points make 21 lines. The track may lie outside
    // the 20 x 20 image, as its first point at row 23 does.
    EXPECT_EQ(std::count(written.at("csv").begin(), written.at("csv").end(), '\n'), 1 + 1 + 19);
    EXPECT_NE(written.at("json").find("\"end\":\"limit\""), std::string::npos) << written.at("json");
    EXPECT_TRUE(QSvgRenderer(QByteArray::fromStdString(written.at("svg"))).isValid());
}

// Exports go among the user's pictures, never at first among the images:
// the pictures folder, home where there is none, then wherever the last
// export of this window went.
TEST_F(Shortcuts, ExportsAreSuggestedInThePicturesFolderThenWhereTheLastOneWent)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    // Qt can read the pictures folder from a user-dirs.dirs file in the configuration folder. With
    // the variable unset it looks under the temporary home, where there is none.
    qunsetenv("XDG_CONFIG_HOME");
    // Declared after home, so it runs before that folder is deleted, also when an ASSERT leaves
    // the test early. A null oldConfig means the variable was not set, so it is left unset.
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", oldHome);
        if (!oldConfig.isNull())
            qputenv("XDG_CONFIG_HOME", oldConfig);
    });
    const QDir homeDir(home.path());
    recordImage("star", {390});
    // The case without the folder has to come first, since the one made for the second case stays
    // in the same home.
    for (const bool withPictures : {false, true}) {
        SCOPED_TRACE(withPictures ? "a pictures folder" : "none");
        if (withPictures) {
            ASSERT_TRUE(homeDir.mkpath(QStringLiteral("Pictures")));
        }
        dialogs.fileDialogs.clear();
        openActive();
        key(Qt::Key_Space);
        const QString first = withPictures ? homeDir.filePath(QStringLiteral("Pictures")) : home.path();
        QTemporaryDir elsewhere;
        // One name for two exports: the picture goes to elsewhere, and the animation's dialog gets
        // no name and is cancelled. Its suggestion is recorded all the same and must already point
        // to elsewhere.
        dialogs.fileNames = {QDir(elsewhere.path()).filePath(QStringLiteral("mine.png")).toStdString()};
        keys(Qt::Key_E, Qt::ControlModifier);
        keys(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(dialogs.fileDialogs, (std::vector<std::string>{QDir(first).filePath("star.png").toStdString(),
                                                                 QDir(elsewhere.path()).filePath("star.gif").toStdString()}));
        // The folder last used belongs to the window, so the next round needs a new one to be
        // offered the first folder again.
        window.reset();
    }
}

// The animation is the window's own run, frame for frame as trace --gif
// draws the same run, ending on what Ctrl+E draws; the pause is its delay.
TEST_F(Shortcuts, CtrlShiftEExportsTheLastRunAsAnAnimation)
{
    recordGappedSquare();
    openActive();
    keys(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(dialogs.messages.size(), 1u) << "no run yet: said, and no file asked for";
    EXPECT_TRUE(dialogs.fileDialogs.empty());
    dialogs.messages.clear();

    // The same pause in three units: 0.25 seconds here, 25 hundredths as the GIF's frame delay,
    // and 250 milliseconds for trace --delay.
    tracer().setPauseCaption("0.25");
    key(Qt::Key_Space);
    const QString out = dir.filePath("run.gif");
    dialogs.fileNames = {out.toStdString()};
    keys(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(dialogs.fileDialogs, std::vector<std::string>{QDir(firstExportFolder()).filePath("gapped.gif").toStdString()});
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages[0];
    QFile written(out);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const GifRead gif = readGif(written.readAll());
    ASSERT_TRUE(gif.ok);
    ASSERT_EQ(int(gif.frames.size()), tracer().record().frameCount());
    EXPECT_EQ(gif.frames.back().shown.convertToFormat(QImage::Format_RGB32),
              canvas()->picture().convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(gif.frames.front().delayCs, 25);

    std::ostringstream text, err;
    const std::string traced = dir.filePath("trace.gif").toStdString();
    ASSERT_EQ(traceCommand({"--gif", traced, "--delay", "250", dir.filePath("gapped.txt").toStdString()}, text, err,
                           writeTracePng, makeTraceGif),
              0)
        << err.str();
    QFile fromTrace(QString::fromStdString(traced));
    ASSERT_TRUE(fromTrace.open(QIODevice::ReadOnly));
    const GifRead expected = readGif(fromTrace.readAll());
    // An ASSERT, because the loop below indexes both lists by the length of one.
    ASSERT_EQ(expected.frames.size(), gif.frames.size());
    for (std::size_t k = 0; k < gif.frames.size(); ++k)
        EXPECT_EQ(gif.frames[k].shown, expected.frames[k].shown) << "frame " << k;

    // Unwritable: the reason, naming the file.
    dialogs.fileNames = {dir.filePath("no-such-folder/run.gif").toStdString()};
    keys(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_NE(dialogs.messages[0].find("no-such-folder"), std::string::npos) << dialogs.messages[0];
}

// The export says how far it has gone, a frame at a time, the window's
// events handled meanwhile; its Cancel leaves no file and says nothing more.
TEST_F(Shortcuts, TheAnimationsProgressBoxShowsEachFrameAndItsCancelLeavesNoFile)
{
    recordGappedSquare();
    openActive();
    tracer().setPauseCaption("0");
    key(Qt::Key_Space);
    const int frames = tracer().record().frameCount();
    ASSERT_GT(frames, 10);
    const QString out = dir.filePath("run.gif");
    struct Case {
        int cancelAt;
        bool written;
    };
    // The cancelled exports come before the finished one: all three write to the same run.gif, and
    // a file left by an earlier success would make the check for no file fail.
    for (const Case c : {Case{5, false}, Case{0, false}, Case{-1, true}}) {
        SCOPED_TRACE(c.cancelAt);
        dialogs.progressBoxes.clear();
        dialogs.cancelAt = c.cancelAt;
        dialogs.fileNames = {out.toStdString()};
        keys(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_EQ(dialogs.progressBoxes.size(), 1u);
        EXPECT_EQ(dialogs.progressBoxes[0].text, "Exporting the animation\u2026");
        EXPECT_EQ(dialogs.progressBoxes[0].total, frames);
        // Progress counts from 0, so a finished export last reports frames - 1, while a cancelled
        // one stops at the very frame where Cancel was pressed, 5 or 0.
        EXPECT_EQ(dialogs.progressBoxes[0].done, c.written ? frames - 1 : c.cancelAt);
        EXPECT_TRUE(dialogs.messages.empty());
        EXPECT_EQ(QFile::exists(out), c.written);
        // Looks for hidden .disctrace-* files besides the GIFs, so that a cancelled export may not
        // leave a partly written one behind either. The one entry after success is run.gif itself.
        EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.gif"), QStringLiteral(".disctrace-*")},
                                             QDir::Files | QDir::Hidden)
                      .size(),
                  c.written ? 1 : 0);
    }
    dialogs.cancelAt = -1;
}

TEST_F(Shortcuts, TracePngDrawsWhatTheWindowShowsAfterTheSameRuns)
{
    recordGappedSquare();
    openActive();
    tracer().setPauseCaption("0");
    key(Qt::Key_Space);
    // Two runs on the same image, to match --runs 2 below; the second starts from the cells as the
    // first left them.
    key(Qt::Key_Space);
    dialogs.fileNames = {dir.filePath("window.png").toStdString()};
    keys(Qt::Key_E, Qt::ControlModifier);

    std::ostringstream out, err;
    const std::string traced = dir.filePath("trace.png").toStdString();
    ASSERT_EQ(traceCommand({"--runs", "2", "--png", traced, dir.filePath("gapped.txt").toStdString()}, out, err,
                           writeTracePng),
              0)
        << err.str();
    const QImage fromTrace(QString::fromStdString(traced));
    ASSERT_FALSE(fromTrace.isNull());
    EXPECT_EQ(fromTrace, QImage(dir.filePath("window.png")));

    // No runs: the image as read, with the disc at its start.
    ASSERT_EQ(traceCommand({"--runs", "0", "--png", traced, dir.filePath("gapped.txt").toStdString()}, out, err,
                           writeTracePng),
              0);
    const QImage loaded(QString::fromStdString(traced));
    // Cell 390 belongs to the square and is still plain blue, as no run has touched it.
    EXPECT_EQ(QColor(loaded.pixel(cellCentre(19, 10))), QColor(0, 0, 255));
    // An unwritable picture: status 1 and the reason.
    err.str("");
    EXPECT_EQ(traceCommand({"--png", dir.filePath("none/x.png").toStdString(), dir.filePath("gapped.txt").toStdString()},
                           out, err, writeTracePng),
              1);
    EXPECT_NE(err.str().find("none"), std::string::npos) << err.str();
}

} // namespace
} // namespace disctrace::testing
