// The window on its locked image folder: the state file that follows the
// image, the restore question after a window killed with SIGKILL, the
// clean close that leaves nothing to restore, and the desktop session's
// question, which spares only the close that ends the session.
#include "lock_holder.h"
#include "session/folderlock.h"
#include "window_fixture.h"

#include <QCoreApplication>
#include <QTimer>

#include <functional>
#include <optional>

namespace disctrace::testing {
namespace {

using Answer = Dialogs::Answer;
using Buttons = Dialogs::Buttons;

const char* const saveQuestion = "This image is not saved, save it now";

class Folder : public WindowTest {
protected:
    std::unique_ptr<FolderLock> lock;

    // The window goes before the lock it was given.
    void TearDown() override { window.reset(); }

    // As the program opens it: with the folder's lock held.
    void openLocked()
    {
        window.reset();
        lock = std::make_unique<FolderLock>(QFile::encodeName(dir.path()).toStdString());
        ASSERT_EQ(lock->acquire(), FolderLock::Outcome::Held);
        window = std::make_unique<MainWindow>(dir.path(), dialogs, clock, pump, lock.get());
        window->show();
    }
    void paint(int row, int col)
    {
        press(Qt::LeftButton, cellCentre(row, col));
        release(Qt::LeftButton, cellCentre(row, col));
    }
    QByteArray state() const { return readFile("windowstate.dat"); }
    int saveQuestions() const
    {
        return int(std::count(dialogs.messages.begin(), dialogs.messages.end(), saveQuestion));
    }
    // What Qt does when the session manager ends the session: a quit sent
    // to the application, which closes every window.
    static void endSession()
    {
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(qApp, &quit);
        // The quit also told the event loop to end: one short run of it
        // clears that, and lets the window see the quit handled.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
};

TEST_F(Folder, TheStateFileFollowsTheImageAndTheCloseGivesUpTheLock)
{
    recordImage("named", {3});
    openLocked();
    EXPECT_EQ(state(), "saved\r\n");
    paint(0, 5);
    EXPECT_EQ(state(), "unsaved\r\n");
    click("save");
    EXPECT_EQ(state(), "saved\r\n");
    paint(0, 6);
    EXPECT_EQ(state(), "unsaved\r\n");
    dialogs.answers = {Answer::No};
    EXPECT_TRUE(window->close());
    EXPECT_EQ(state(), "closed\r\n");
    EXPECT_FALSE(lock->held());
    EXPECT_EQ(readFile("disctrace.lock"), "<missing>");
}

// "unsaved" in the state file promises a drawing in the autosave file: a
// crash before a stroke's first autosave must not offer an older one back.
TEST_F(Folder, UnsavedReachesTheStateFileWithTheAutosaveThatBacksIt)
{
    recordImage("named", {3});
    writeFile("unsaved.dat", imageBytes({77})); // a drawing of some earlier day
    openLocked();
    press(Qt::LeftButton, cellCentre(0, 5));
    EXPECT_EQ(readFile("unsaved.dat"), imageBytes({77})) << "the stroke's autosave is still due";
    EXPECT_EQ(state(), "saved\r\n");
    release(Qt::LeftButton, cellCentre(0, 5));
    EXPECT_EQ(readFile("unsaved.dat"), imageBytes({3, 5}));
    EXPECT_EQ(state(), "unsaved\r\n");
}

struct FailedAutosave {
    const char* name;
    std::function<void(Session&)> command;
    const char* autosave; // the file it writes
    const char* state;    // the line naming it
};

void PrintTo(const FailedAutosave& f, std::ostream* os) { *os << f.name; }

class AFailedAutosave : public Folder, public ::testing::WithParamInterface<FailedAutosave> {
protected:
    void TearDown() override
    {
        ImageFolder::setWriteFault(nullptr);
        Folder::TearDown();
    }
};

// A command that makes the image unsaved names its autosave in the state
// file only once that autosave is on disk: after a failed one, a crash
// would offer back a drawing that is not there.
TEST_P(AFailedAutosave, LeavesTheStateAsItWasAndTheNextOneNamesIt)
{
    const FailedAutosave& f = GetParam();
    recordImage("named", {3});
    openLocked();
    ASSERT_EQ(state(), "saved\r\n");
    ImageFolder::setWriteFault([](const std::string& name) {
        return name == autosaveFileName || name == autosavePictureName ? std::optional<std::size_t>(0) : std::nullopt;
    });
    f.command(window->session());
    EXPECT_EQ(dialogs.messages.size(), 1u) << "the autosave's own box";
    EXPECT_EQ(readFile(f.autosave), "<missing>");
    EXPECT_EQ(state(), "saved\r\n");

    ImageFolder::setWriteFault(nullptr);
    f.command(window->session());
    EXPECT_NE(readFile(f.autosave), "<missing>");
    EXPECT_EQ(state(), QByteArray(f.state) + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Commands, AFailedAutosave,
    ::testing::Values(FailedAutosave{"Clear", [](Session& s) { s.clearImage(); }, "unsaved.dat", "unsaved"},
                      FailedAutosave{"ReduceBlueToGreen", [](Session& s) { s.reduceBlueToGreen(); }, "unsaved.dat",
                                     "unsaved"},
                      FailedAutosave{"NewImageOfAnotherSize", [](Session& s) { s.newImage({40, 30}); },
                                     "unsaved.png", "unsaved unsaved.png"}),
    [](const auto& info) { return std::string(info.param.name); });

struct Restore {
    const char* name;
    std::vector<Answer> answers; // none: the box closed, which answers No
    bool restored;
};

void PrintTo(const Restore& r, std::ostream* os) { *os << r.name; }

class RestoreAfterAKill : public Folder, public ::testing::WithParamInterface<Restore> {};

TEST_P(RestoreAfterAKill, AsksAndYesShowsTheDrawingUnsavedUnderTheLastName)
{
    const Restore& r = GetParam();
    recordImage("named", {9});
    writeFile("unsaved.dat", imageBytes({5, 6}));
    {
        LockHolder killed(dir.path().toStdString(), "unsaved");
        ASSERT_EQ(killed.line(), "held");
        killed.kill9();
    }
    dialogs.answers = {r.answers.begin(), r.answers.end()};
    openLocked();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0],
              "disctrace ended without closing last time, and its image was not saved. Restore it?");
    EXPECT_EQ(dialogs.buttons[0], Buttons::YesNoDefaultYes);
    EXPECT_EQ(caption("imageName"), "named");
    if (r.restored) {
        EXPECT_EQ(background("imageName"), QColor(255, 0, 0));
        EXPECT_EQ(caption("reload"), "Redraw Unsaved Blue");
        EXPECT_EQ(cell(0, 5), Blue);
        EXPECT_EQ(cell(0, 6), Blue);
        EXPECT_EQ(cell(0, 9), White);
        EXPECT_EQ(state(), "unsaved\r\n");
        // Ready to save under its name.
        click("save");
        EXPECT_EQ(readFile("named.txt"), imageBytes({5, 6}));
        EXPECT_EQ(background("imageName"), QColor(0, 255, 0));
        EXPECT_TRUE(dialogs.prompts.empty());
    } else {
        EXPECT_EQ(background("imageName"), QColor(0, 255, 0));
        EXPECT_EQ(cell(0, 9), Blue);
        EXPECT_EQ(cell(0, 5), White);
        EXPECT_EQ(state(), "saved\r\n");
    }
    EXPECT_EQ(readFile("unsaved.dat"), imageBytes({5, 6})); // kept either way until the next change
}

INSTANTIATE_TEST_SUITE_P(Answers, RestoreAfterAKill,
                         ::testing::Values(Restore{"Yes", {Answer::Yes}, true}, Restore{"No", {Answer::No}, false},
                                           Restore{"Closed", {}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct CleanClose {
    const char* name;
    std::vector<Answer> answers;
    std::vector<std::string> inputs;
};

void PrintTo(const CleanClose& c, std::ostream* os) { *os << c.name; }

class AfterACleanClose : public Folder, public ::testing::WithParamInterface<CleanClose> {};

TEST_P(AfterACleanClose, TheNextStartAsksNothing)
{
    const CleanClose& c = GetParam();
    recordImage("named", {9});
    openLocked();
    paint(0, 5);
    dialogs.answers = {c.answers.begin(), c.answers.end()};
    dialogs.inputs = {c.inputs.begin(), c.inputs.end()};
    ASSERT_TRUE(window->close());
    dialogs.messages.clear();
    openLocked();
    EXPECT_FALSE(lock->endedUnsaved());
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(background("imageName"), QColor(0, 255, 0));
}

INSTANTIATE_TEST_SUITE_P(Answers, AfterACleanClose,
                         ::testing::Values(CleanClose{"NotSaved", {Answer::No}, {}},
                                           CleanClose{"Saved", {Answer::Yes}, {"kept"}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SessionEnd {
    const char* name;
    bool unsavedAtTheQuestion; // else saved: the question asks nothing
    bool drawnAfter;           // a change of the image after the question
    bool sessionEnds;          // the close is the session's end; else a close of its own, later
    bool closeAsks;
};

void PrintTo(const SessionEnd& s, std::ostream* os) { *os << s.name; }

class TheSessionsQuestion : public Folder, public ::testing::WithParamInterface<SessionEnd> {};

TEST_P(TheSessionsQuestion, SparesOnlyTheCloseThatEndsTheSession)
{
    const SessionEnd& s = GetParam();
    recordImage("named", {9});
    open();
    if (s.unsavedAtTheQuestion)
        paint(0, 5);
    dialogs.answers = {Answer::No}; // not saved, if asked: the session may end
    EXPECT_TRUE(window->askBeforeSessionEnds());
    EXPECT_EQ(saveQuestions(), s.unsavedAtTheQuestion ? 1 : 0);
    if (s.drawnAfter)
        paint(0, 6);

    const int before = saveQuestions();
    dialogs.answers = {Answer::No};
    if (s.sessionEnds)
        endSession();
    else
        window->close(); // the logout was cancelled; the user closes later
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(saveQuestions() - before, s.closeAsks ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TheSessionsQuestion,
    ::testing::Values(SessionEnd{"AnsweredThenTheSessionEnds", true, false, true, false},
                      SessionEnd{"SavedThenTheSessionEnds", false, false, true, false},
                      SessionEnd{"DrawnAfterTheQuestionThenTheSessionEnds", false, true, true, true},
                      SessionEnd{"LogoutCancelledThenClosed", true, false, false, true},
                      SessionEnd{"LogoutCancelledThenDrawnAndClosed", false, true, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Folder, AQuitWithoutTheSessionsQuestionAsksAsAnyClose)
{
    open();
    paint(0, 5);
    dialogs.answers = {Answer::Cancel};
    endSession();
    EXPECT_EQ(saveQuestions(), 1);
    EXPECT_TRUE(window->isVisible());
}

} // namespace
} // namespace disctrace::testing
