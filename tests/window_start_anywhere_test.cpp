// Start Anywhere in the window: the command, its place in the user's
// settings, the status line's hint; and a run that ends in a loop.
#include "window_fixture.h"

#include <QAction>

namespace disctrace::testing {
namespace {

const QString hint = QStringLiteral(
    "Not started: no blue cell on the border. Start Anywhere (Ctrl+I) traces shapes inside the image.");

class StartAnywhere : public WindowTest {
protected:
    QAction* command() { return window->findChild<QAction*>(QStringLiteral("startAnywhereAction")); }
    QString status() { return caption("runStatus"); }
    std::vector<std::string> noStart() const { return {messageString(Message::of(Message::Kind::NoStart))}; }
};

// One cell in the middle: no start on the border.
TEST_F(StartAnywhere, OffTheBorderStartFailsWithTheHintOnTheTracesTheShape)
{
    recordImage("dot", {210});
    open();
    ASSERT_NE(command(), nullptr);
    EXPECT_TRUE(command()->isCheckable());
    EXPECT_FALSE(command()->isChecked()) << "off at a first start";
    EXPECT_TRUE(command()->toolTip().endsWith(QStringLiteral("(Ctrl+I)"))) << command()->toolTip().toStdString();
    EXPECT_EQ(dialogs.messages, noStart()) << "the start-up's reload searched the border";
    EXPECT_EQ(status(), hint);

    dialogs.messages.clear();
    key(Qt::Key_Space);
    EXPECT_EQ(dialogs.messages, noStart());
    EXPECT_TRUE(status().startsWith(hint + QStringLiteral(" \u00b7 Ended "))) << status().toStdString();

    command()->trigger();
    EXPECT_TRUE(command()->isChecked());
    EXPECT_FALSE(status().contains(hint)) << "the hint goes with the mode on";
    dialogs.messages.clear();
    key(Qt::Key_Space);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(tracer().grid().state(210), DarkGreen);
    EXPECT_TRUE(status().startsWith(QStringLiteral("Ended back at the start after "))) << status().toStdString();
}

TEST_F(StartAnywhere, TheChoiceIsRememberedForTheNextWindow)
{
    recordImage("dot", {210});
    open();
    command()->trigger();
    window.reset();
    dialogs.messages.clear();

    open();
    EXPECT_TRUE(command()->isChecked());
    EXPECT_TRUE(dialogs.messages.empty()) << "the start-up's reload found the inner start";
    EXPECT_EQ(tracer().startRow(), 10);
    EXPECT_EQ(status(), QString());

    command()->trigger();
    window.reset();
    open();
    EXPECT_FALSE(command()->isChecked());
}

// The gapped square, cleared at the tenth pause of its run: the disc circles
// inside the empty image until the loop is seen.
TEST_F(StartAnywhere, ARunLeftCirclingEndsInALoopOnTheStatusLine)
{
    // Rows 12 to 19, columns 6 to 13, without (12, 9) and (12, 10).
    recordImage("square", {246, 247, 248, 251, 252, 253, 266, 273, 286, 293, 306, 313, 326, 333, 346, 353, 366,
                           373, 386, 387, 388, 389, 390, 391, 392, 393});
    open();
    pump.onEvents = [&](int pass) {
        if (pass == 10)
            click("clear");
    };
    key(Qt::Key_Space);
    const QString line = status();
    EXPECT_TRUE(line.startsWith(QStringLiteral("Ended in a loop after "))) << line.toStdString();
    EXPECT_LT(tracer().runStatus().steps, 60);
}

} // namespace
} // namespace disctrace::testing
