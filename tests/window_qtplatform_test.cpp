// The Qt side of the dialogs, the clock and the event pump, driven on the
// offscreen platform: the message box is answered by keys and clicks.
#include "window/qtplatform.h"

#include <QApplication>
#include <QInputDialog>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>

namespace disctrace {
namespace {

// Runs the action on the modal dialog as soon as it is open.
void whenOpen(std::function<void(QWidget*)> action)
{
    QTimer::singleShot(0, [action] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        action(modal);
    });
}

struct Answering {
    Dialogs::Buttons buttons;
    Qt::Key key;                      // pressed in the box
    Dialogs::Answer answer;
    QMessageBox::StandardButton byDefault; // NoButton: the box's own choice
};

TEST(QtDialogsTest, MessageBoxesHaveNoTitleNoIconAndTheirDefaultAndEscapeButtons)
{
    using B = Dialogs::Buttons;
    using A = Dialogs::Answer;
    const Answering table[] = {
        {B::Ok, Qt::Key_Return, A::Ok, QMessageBox::NoButton},
        {B::YesNo, Qt::Key_Return, A::No, QMessageBox::No},
        {B::YesNo, Qt::Key_Escape, A::No, QMessageBox::No},
        {B::YesNoCancel, Qt::Key_Return, A::Yes, QMessageBox::Yes},
        {B::YesNoCancel, Qt::Key_Escape, A::Cancel, QMessageBox::Yes},
        {B::YesNoDefaultYes, Qt::Key_Return, A::Yes, QMessageBox::Yes},
        {B::YesNoDefaultYes, Qt::Key_Escape, A::No, QMessageBox::Yes},
    };
    QtDialogs dialogs;
    for (const Answering& a : table) {
        SCOPED_TRACE(int(a.buttons) * 100 + a.key);
        whenOpen([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->windowTitle(), "");
            EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
            EXPECT_EQ(box->text(), "unsaved.dat: No space left on device");
            if (a.byDefault != QMessageBox::NoButton) {
                EXPECT_EQ(box->defaultButton(), box->button(a.byDefault));
            }
            QTest::keyClick(box, a.key);
        });
        EXPECT_EQ(dialogs.message(Message::ofText("unsaved.dat: No space left on device"), a.buttons), a.answer);
    }
}

// A name typed without a suffix takes the suffix of the filter chosen.
TEST(QtDialogsTest, TheFileDialogsFilterChosenGivesTheSuffix)
{
    QtDialogs dialogs;
    const QString folder = QDir::tempPath();
    whenOpen([](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        ASSERT_EQ(types->count(), 2);
        // As the combo box says a choice of the user's.
        types->setCurrentIndex(1);
        emit types->activated(1);
        emit types->textActivated(types->itemText(1));
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("contour"));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    const std::string chosen = dialogs.saveFileName("Export Picture", QDir(folder).filePath("image.png").toStdString(),
                                                    "PNG pictures (*.png);;CSV contours (*.csv)", "png");
    EXPECT_EQ(chosen, QDir(folder).filePath("contour.csv").toStdString());
}

TEST(QtDialogsTest, TheInputBoxOffersTheDefaultAndACancelGivesEmptyText)
{
    QtDialogs dialogs;
    whenOpen([](QWidget* modal) {
        auto* box = qobject_cast<QInputDialog*>(modal);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), "");
        EXPECT_EQ(box->labelText(), "Seconds to pause after each move?");
        EXPECT_EQ(box->textValue(), "1");
        box->setTextValue("2.5");
        box->accept();
    });
    EXPECT_EQ(dialogs.input(Prompt::of(Prompt::Kind::Pause), "1"), "2.5");

    whenOpen([](QWidget* modal) { QTest::keyClick(modal->findChild<QLineEdit*>(), Qt::Key_Escape); });
    EXPECT_EQ(dialogs.input(Prompt::of(Prompt::Kind::Pause), "1"), "");
}

// The box counts in int: a total within its range is counted step by step,
// one past it in units, so that the bar still shows how far the task has gone.
TEST(QtDialogsTest, TheProgressBoxShowsHowFarEvenPastIntsRange)
{
    struct Case {
        std::int64_t total;
        std::int64_t done;
        bool inSteps; // the box's range is the total itself
    };
    const Case cases[] = {
        {47, 5, true},
        {std::numeric_limits<int>::max(), 1000, true},
        {4'000'000'000, 3'000'000'000, false},
        {4'000'000'000, 4'000'000'000, false},
    };
    QWidget parent;
    QtDialogs dialogs;
    dialogs.setParentWidget(&parent);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.total) + ", " + std::to_string(c.done));
        const std::unique_ptr<ProgressBox> box = dialogs.progress("Exporting", c.total);
        EXPECT_TRUE(box->advance(c.done));
        const auto* shown = parent.findChild<QProgressDialog*>();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->minimum(), 0);
        if (c.inSteps) {
            EXPECT_EQ(shown->maximum(), c.total);
            EXPECT_EQ(shown->value(), c.done);
        } else {
            EXPECT_GT(shown->maximum(), 1 << 30) << "the bar keeps its fine steps";
        }
        EXPECT_NEAR(double(shown->value()) / shown->maximum(), double(c.done) / double(c.total), 1e-6);
    }
}

TEST(QtEventPumpTest, HandlesPendingEventsAndReturnsWithoutAnyAtTheDeadline)
{
    QtEventPump pump;
    bool handled = false;
    QTimer::singleShot(0, [&] { handled = true; });
    while (!handled)
        pump.processEvents(1000);
    pump.processEvents(1); // nothing pending: returns at the deadline
    pump.processEvents(0);
    pump.processEvents(-5);
    SUCCEED();
}

TEST(QtClockTest, TicksNeverGoBackAndTheTimeOfDayIsWithinADay)
{
    QtClock clock;
    std::int64_t last = clock.tickMs();
    for (int i = 0; i < 1000; ++i) {
        const std::int64_t now = clock.tickMs();
        ASSERT_GE(now, last);
        last = now;
    }
    const double t = clock.secondsSinceMidnight();
    EXPECT_GE(t, 0.0);
    EXPECT_LT(t, 86400.0);
}


// Records the input a widget gets.
class InputLog : public QWidget {
public:
    QStringList seen;

protected:
    void keyPressEvent(QKeyEvent* e) override { seen << QKeySequence(e->keyCombination()).toString(); }
    void keyReleaseEvent(QKeyEvent* e) override
    {
        seen << QStringLiteral("release ") + QKeySequence(e->keyCombination()).toString();
    }
    void mousePressEvent(QMouseEvent*) override { seen << QStringLiteral("click"); }
    void mouseMoveEvent(QMouseEvent*) override { seen << QStringLiteral("move"); }
    void mouseReleaseEvent(QMouseEvent*) override { seen << QStringLiteral("release"); }
    void closeEvent(QCloseEvent* e) override
    {
        seen << QStringLiteral("close");
        e->ignore();
    }
};

// The look of a run without pauses: Shift+Esc, releases and the close
// request are handled at once; every other key and press or move of the
// mouse is dropped, not handled later on whatever image is shown by then.
TEST(QtEventPumpTest, TheStopLookHandlesShiftEscReleasesAndCloseAndDropsTheRest)
{
    InputLog log;
    log.setMouseTracking(true);
    log.show();
    auto post = [&](QEvent* e) { QCoreApplication::postEvent(&log, e); };
    auto mouse = [&](QEvent::Type type, Qt::MouseButtons buttons) {
        return new QMouseEvent(type, QPointF(5, 5), log.mapToGlobal(QPointF(5, 5)), Qt::LeftButton, buttons,
                               Qt::NoModifier);
    };
    post(new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" ")));
    post(mouse(QEvent::MouseButtonPress, Qt::LeftButton));
    post(mouse(QEvent::MouseMove, Qt::LeftButton));
    post(new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::ShiftModifier));
    post(new QKeyEvent(QEvent::KeyPress, Qt::Key_O, Qt::ControlModifier));
    post(mouse(QEvent::MouseButtonRelease, Qt::NoButton));
    post(new QKeyEvent(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" ")));
    post(new QCloseEvent);

    QtEventPump pump;
    pump.processStopKey();
    const QStringList handled{QStringLiteral("Shift+Esc"), QStringLiteral("release"), QStringLiteral("release Space"),
                              QStringLiteral("close")};
    EXPECT_EQ(log.seen, handled);

    pump.processEvents(0);
    EXPECT_EQ(log.seen, handled) << "nothing was kept for later";
}

} // namespace
} // namespace disctrace
