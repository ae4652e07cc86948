#include "window_fixture.h"
#include "window/qtplatform.h"

#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>

#include <algorithm>
#include <functional>

namespace disctrace::testing {
namespace {

// Only (19, 10) blue: a run of 19 steps, 18 pauses, ending at the outer limit.
class Run : public WindowTest {
protected:
    void SetUp() override { recordImage("single", {390}); }

    void expectLimitEnd()
    {
        EXPECT_EQ(tracer().disc().centre().row, 23);
        EXPECT_EQ(tracer().disc().centre().col, 9);
        EXPECT_EQ(tracer().startRow(), 19);
        EXPECT_EQ(cell(19, 10), DarkGreen);
    }
    // A pause that only Esc, or a bound, can end: a pump that hangs the test
    // is stopped after many passes, and the test then fails on the counts.
    void stopTheClock()
    {
        pump.stepMs = 0;
    }
    void guard(int pass)
    {
        if (pass > 1000)
            tracer().closeRuns();
    }
};

TEST_F(Run, SpaceRunsToTheOuterLimitAndTheNextSpaceEndsOnTheStartCentre)
{
    open();
    key(Qt::Key_Space);
    expectLimitEnd();
    EXPECT_EQ(pump.passes, 18);

    key(Qt::Key_Space);
    EXPECT_EQ(tracer().disc().centre().row, 23);
    EXPECT_EQ(tracer().disc().centre().col, 10);
    EXPECT_TRUE(tracer().startDue());
    EXPECT_EQ(cell(19, 10), Blue);
    EXPECT_EQ(pump.passes, 18); // no pause
}

TEST_F(Run, TheStartButtonRunsLikeSpace)
{
    open();
    click("startNext");
    expectLimitEnd();
}

TEST_F(Run, EscEndsEachPauseEarlyAlsoWhenAutoRepeated)
{
    for (bool autoRepeat : {false, true}) {
        SCOPED_TRACE(autoRepeat);
        open();
        stopTheClock();
        pump.passes = 0;
        pump.onEvents = [&](int pass) {
            guard(pass);
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, "\x1b", autoRepeat);
            QApplication::sendEvent(control<QWidget>("clear"), &esc);
        };
        key(Qt::Key_Space);
        expectLimitEnd();
        EXPECT_EQ(pump.passes, 18); // one pass per pause
        pump.onEvents = nullptr;
        window.reset();
    }
}

TEST_F(Run, EscWithNoPauseInProgressDoesNotShortenTheNext)
{
    open();
    key(Qt::Key_Escape);
    pump.stepMs = 600; // two passes to a pause of a second
    key(Qt::Key_Space);
    expectLimitEnd();
    EXPECT_EQ(pump.passes, 36);
}

TEST_F(Run, StartNextInAPauseRunsNestedAndTheOuterRunGoesOnFromItsDisc)
{
    for (const char* how : {"space", "button"}) {
        SCOPED_TRACE(how);
        open();
        int deepest = 0;
        pump.onEvents = [&](int pass) {
            deepest = std::max(deepest, tracer().runDepth());
            if (pass == 3) {
                if (std::string(how) == "space")
                    key(Qt::Key_Space);
                else
                    click("startNext");
            }
        };
        key(Qt::Key_Space);
        EXPECT_EQ(deepest, 2);
        // The inner run stopped at the outer limit beside its start; the
        // outer one's next forward move reached the start centre.
        EXPECT_EQ(tracer().disc().centre().row, 23);
        EXPECT_EQ(tracer().disc().centre().col, 10);
        EXPECT_TRUE(tracer().startDue());
        EXPECT_EQ(tracer().runDepth(), 0);
        pump.onEvents = nullptr;
        pump.passes = 0;
        window.reset();
    }
}

TEST_F(Run, HeldSpaceNestsNoDeeperThanTheBound)
{
    open();
    int deepest = 0;
    pump.onEvents = [&](int pass) {
        guard(pass);
        deepest = std::max(deepest, tracer().runDepth());
        QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ", true);
        QApplication::sendEvent(window.get(), &space);
    };
    key(Qt::Key_Space);
    EXPECT_EQ(deepest, Tracer::maxNesting);
    EXPECT_EQ(tracer().runDepth(), 0);
}

TEST_F(Run, ClosingInAPauseEndsEveryRunAndLeavesTheWindowAlone)
{
    open();
    int passesAtClose = 0;
    pump.onEvents = [&](int pass) {
        if (pass == 2)
            key(Qt::Key_Space); // a nested run, so two runs are on the stack
        if (pass == 4) {
            passesAtClose = pass;
            EXPECT_EQ(tracer().runDepth(), 2);
            EXPECT_TRUE(window->close());
        }
    };
    key(Qt::Key_Space);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(tracer().closing());
    EXPECT_EQ(tracer().runDepth(), 0);
    EXPECT_EQ(pump.passes, passesAtClose);

    key(Qt::Key_Space); // nothing starts after the close
    EXPECT_EQ(pump.passes, passesAtClose);
}

TEST_F(Run, AClosingRefusedInAPauseLetsTheRunGoOn)
{
    open();
    press(Qt::LeftButton, cellCentre(0, 0)); // unsaved: closing asks first
    release(Qt::LeftButton, cellCentre(0, 0));
    press(Qt::RightButton, cellCentre(0, 0));
    release(Qt::RightButton, cellCentre(0, 0));
    dialogs.answers = {Dialogs::Answer::Cancel};
    pump.onEvents = [&](int pass) {
        if (pass == 2) {
            EXPECT_FALSE(window->close());
        }
    };
    key(Qt::Key_Space);
    EXPECT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(tracer().closing());
    expectLimitEnd();
}

TEST_F(Run, SpaceOnAFocusedButtonStartsTheRunAndPressesNothingElse)
{
    for (const char* name : {"clear", "reduceBlueToGreen", "reload", "load"}) {
        SCOPED_TRACE(name);
        open();
        auto* button = control<QAbstractButton>(name);
        button->setFocus();
        QSignalSpy clicks(button, &QAbstractButton::clicked);
        QTest::keyClick(button, Qt::Key_Space);
        expectLimitEnd(); // neither cleared, reduced nor reloaded afterwards
        EXPECT_EQ(clicks.count(), 0);
        EXPECT_EQ(caption("imageName"), "single");
        window.reset();
    }
}

TEST_F(Run, KeysTypedIntoAnotherWindowStartNothing)
{
    open();
    QLineEdit elsewhere;
    elsewhere.show();
    QTest::keyClick(&elsewhere, Qt::Key_Space);
    EXPECT_EQ(elsewhere.text(), " ");

    QDialog modal(window.get());
    modal.setModal(true);
    modal.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &modal);
    key(Qt::Key_Space, &modal);
    modal.hide();

    EXPECT_EQ(tracer().startRow(), 19);
    EXPECT_EQ(tracer().disc().centre().col, 10);
    EXPECT_EQ(cell(19, 10), Blue);
    EXPECT_EQ(pump.passes, 0);
}


// Shift+Esc in a pause ends the run there, and every run under it; also
// while Load's list has the keyboard, which it leaves in front.
TEST_F(Run, ShiftEscStopsEveryRunWhereTheDiscStandsAlsoWithTheFileListShown)
{
    for (bool withList : {false, true}) {
        SCOPED_TRACE(withList);
        open();
        int deepest = 0;
        Cell stoppedAt{};
        pump.onEvents = [&](int pass) {
            guard(pass);
            deepest = std::max(deepest, tracer().runDepth());
            if (pass == 2)
                key(Qt::Key_Space); // a nested run, from its own start
            if (pass == 3 && withList)
                click("load");
            if (pass == 6) {
                stoppedAt = tracer().disc().centre();
                QWidget* to = withList ? control<QWidget>("fileList") : control<QWidget>("clear");
                QTest::keyClick(to, Qt::Key_Escape, Qt::ShiftModifier);
            }
        };
        key(Qt::Key_Space);
        EXPECT_EQ(deepest, 2);
        EXPECT_EQ(pump.passes, 6) << "no pause after the stop";
        EXPECT_EQ(tracer().runDepth(), 0);
        EXPECT_EQ(tracer().disc().centre(), stoppedAt);
        EXPECT_NE(stoppedAt, (Cell{23, 9}));
        EXPECT_EQ(tracer().startRow(), 19) << "the start stays placed";
        EXPECT_EQ(cell(19, 10), DarkGreen);
        EXPECT_EQ(control<QWidget>("fileListFrame")->isVisible(), withList);
        session().dismissFileList();

        // The next Space carries on to the outer limit.
        pump.onEvents = nullptr;
        key(Qt::Key_Space);
        expectLimitEnd();
        pump.passes = 0;
        window.reset();
    }
}

// The window's own look for the stop key in a run without pauses, on a
// clock that moves one look's interval each time it is read, so that every
// step looks: it handles Qt's events as the window's pump does.
class LookEveryStep : public Clock {
public:
    std::int64_t ms = 0;
    double secondsSinceMidnight() override { return 3600 + double(ms) / 1000.0; }
    std::int64_t tickMs() override { return ms += Tracer::stopLookMs; }
};
class StopLookPump : public EventPump {
public:
    int looks = 0;
    std::function<void(int look)> beforeLook;
    void processEvents(std::int64_t) override { QCoreApplication::processEvents(); }
    void processStopKey() override
    {
        ++looks;
        if (beforeLook)
            beforeLook(looks);
        qtPump_.processStopKey();
    }

private:
    QtEventPump qtPump_;
};

// A run without pauses says its step on the status line at every look for
// the stop key, 50 ms apart, and Shift+Esc ends it there.
TEST_F(Run, ARunWithoutPausesShowsItsStepAsItGoesAndShiftEscEndsIt)
{
    LookEveryStep everyStep;
    StopLookPump looks;
    window = std::make_unique<MainWindow>(dir.path(), dialogs, everyStep, looks);
    window->show();
    tracer().setPauseCaption("0");
    constexpr int stopAt = 12; // 600 ms into the run
    std::vector<std::pair<QString, long long>> shown;
    looks.beforeLook = [&](int look) {
        shown.emplace_back(caption("runStatus"), tracer().runStatus().steps);
        if (look == stopAt) {
            QCoreApplication::postEvent(window.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::ShiftModifier));
            QCoreApplication::postEvent(window.get(), new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::ShiftModifier));
        }
    };
    const std::int64_t began = everyStep.ms;
    key(Qt::Key_Space);
    ASSERT_EQ(shown.size(), std::size_t(stopAt));
    for (const auto& [status, steps] : shown)
        EXPECT_TRUE(status.startsWith(QStringLiteral("Step %1 \u00b7 heading").arg(steps))) << status.toStdString();
    EXPECT_GT(everyStep.ms - began, 500);
    EXPECT_EQ(tracer().runDepth(), 0);
    EXPECT_EQ(tracer().runStatus().end, RunEnd::Stopped);
    EXPECT_EQ(tracer().runStatus().steps, stopAt);
}

// Keys typed while a run without pauses is busy (Load, then Home and Return
// in its list) are not handled after it, on an image they were not typed
// for; the close request is, at once, and ends the run.
TEST_F(Run, InputWhileARunWithoutPausesIsBusyIsDroppedButTheCloseRequestEndsIt)
{
    for (const bool closing : {false, true}) {
        SCOPED_TRACE(closing ? "a close request" : "Ctrl+O, Home, Return");
        LookEveryStep everyStep;
        StopLookPump looks;
        window = std::make_unique<MainWindow>(dir.path(), dialogs, everyStep, looks);
        window->show();
        tracer().setPauseCaption("0");
        int stepsAtClose = -1;
        looks.beforeLook = [&](int look) {
            if (look != 3)
                return;
            QWidget* to = window.get();
            if (closing) {
                stepsAtClose = tracer().runStatus().steps;
                // As the window manager asks: to the window's native window.
                QCoreApplication::postEvent(window->windowHandle(), new QCloseEvent);
                return;
            }
            for (const QKeyCombination k : {Qt::CTRL | Qt::Key_O, QKeyCombination(Qt::Key_Home),
                                             QKeyCombination(Qt::Key_Return)}) {
                QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, k.key(), k.keyboardModifiers()));
                QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyRelease, k.key(), k.keyboardModifiers()));
            }
        };
        key(Qt::Key_Space);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_GE(looks.looks, 3);
        EXPECT_EQ(tracer().runDepth(), 0);
        if (closing) {
            EXPECT_FALSE(window->isVisible());
            EXPECT_TRUE(tracer().closing());
            EXPECT_LT(tracer().runStatus().steps, 19) << "the run ended at the close";
            EXPECT_GE(tracer().runStatus().steps, stepsAtClose);
        } else {
            expectLimitEnd();
            EXPECT_FALSE(control<QWidget>("fileListFrame")->isVisible());
            EXPECT_EQ(caption("imageName"), "single");
            EXPECT_EQ(tracer().runStatus().steps, 19) << "one run, and no other after it";
        }
        window.reset();
    }
}

} // namespace
} // namespace disctrace::testing
