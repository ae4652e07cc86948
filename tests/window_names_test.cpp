// Image names as the window shows, keeps and gives back: shown as they are
// spelt, reopened at the next start, and brought back by undo.
#include "window_fixture.h"
#include "window/qtplatform.h"

#include <QAccessible>
#include <QListWidget>
#include <QMessageBox>
#include <QTimer>

namespace disctrace::testing {
namespace {

using Names = WindowTest;

// What a label shows, as it tells a screen reader: markup read as markup
// comes out as its plain text.
QString shownText(QWidget* label)
{
    // A widget without an accessible interface gives a marker text, which fails the comparison
    // instead of crashing.
    QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(label);
    return shown ? shown->text(QAccessible::Name) : QStringLiteral("<no interface>");
}

void chooseInList(QListWidget* list, const QString& name)
{
    // An exact match, so that characters such as "*" or "?" in a name aren't read as a pattern.
    const QList<QListWidgetItem*> items = list->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << name.toStdString();
    // Item rectangles are in the viewport's coordinates, so the click goes to the viewport and not
    // to the list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items[0]).center());
}

TEST_F(Names, ANameThatLooksLikeMarkupShowsAsItIsSpelt)
{
    writeFile("<u>z.txt", imageBytes({7}));
    open();
    click("load");
    chooseInList(control<QListWidget>("fileList"), "<u>z.txt");
    EXPECT_EQ(caption("imageName"), "<u>z");
    EXPECT_EQ(shownText(control<QWidget>("imageName")), "<u>z");
    // Cell 7 of a grid 20 wide is row 0, column 7: the file was read, not just its name shown.
    EXPECT_EQ(cell(0, 7), Blue);
}

TEST_F(Names, EveryLabelShowsItsTextPlain)
{
    open();
    for (const char* name : {"nameLabel", "imageName", "pointerLabel", "pointerCell", "pauseLabel", "pauseSeconds"}) {
        SCOPED_TRACE(name);
        auto* label = control<QLabel>(name);
        // A label that guessed the format would take this for markup and show "bold &".
        label->setText("<b>bold</b> &amp;");
        EXPECT_EQ(shownText(label), "<b>bold</b> &amp;");
    }
}

// The boxes too: a sentence naming a file, and the input box's prompt.
TEST(PlainBoxes, MessageAndInputBoxesShowTheirTextsPlain)
{
    QtDialogs dialogs;
    QString message, prompt;
    // The box runs its own event loop and blocks the call below, so the look at it is queued
    // beforehand and runs once the box is up. The key press at its end closes the box; without it
    // the call would not return.
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        // The name Qt itself gives to the text label of a message box.
        message = shownText(box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")));
        QTest::keyClick(box, Qt::Key_Return);
    });
    dialogs.message(
        Message::ofFailure(Failure::ofSystem("Permission denied").doing(FailedAction::Write, "<i>x</i>.txt")),
        Dialogs::Buttons::Ok);
    EXPECT_EQ(message, "Could not write the file \"<i>x</i>.txt\": Permission denied");

    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        // The texts of all labels are joined, so the comparison also shows that the prompt is the
        // only text in them.
        for (QLabel* label : box->findChildren<QLabel*>())
            prompt += shownText(label);
        QTest::keyClick(box, Qt::Key_Escape);
    });
    dialogs.input(Prompt::ofText("<b>What</b> filename?"), "<u>z");
    EXPECT_EQ(prompt, "<b>What</b> filename?");
}

// Any name the list can give is the name the next start opens.
TEST_F(Names, ANameChosenInTheListIsReopenedAtTheNextStart)
{
    // Each name has something that a pattern, markup, a path, quoting or trimming could spoil; "
    // blank " would lose its outer spaces.
    for (const char* name : {"st*r", "<u>z", "why?", "a|b", "C:d", "back\\slash", "\"q\"", " blank "}) {
        SCOPED_TRACE(name);
        const QString file = QString::fromUtf8(name) + ".txt";
        writeFile(file, imageBytes({42}));
        open();
        click("load");
        chooseInList(control<QListWidget>("fileList"), file);
        ASSERT_EQ(caption("imageName"), name);
        // Destroying the window and opening another stands for closing the program and starting it
        // again.
        window.reset();

        open();
        EXPECT_EQ(caption("imageName"), name);
        EXPECT_EQ(background("imageName"), QColor(0, 255, 0));
        // Cell 42 is row 2, column 2, as 2 x 20 + 2 = 42.
        EXPECT_EQ(cell(2, 2), Blue);
        window.reset();
        // Removed so that the next name is tried without this file in the list.
        QFile::remove(dir.filePath(file));
    }
}

TEST_F(Names, ARecordWithAControlCharacterOpensNoImage)
{
    writeFile("a.txt", imageBytes({42}));
    // The length is given because the array would otherwise end at the zero byte. A reader that
    // stopped there would get "a", find a.txt and show its blue cell at row 2, column 2.
    writeFile("lastopened.dat", QByteArray("a\0b\r\n", 5));
    open();
    EXPECT_EQ(caption("imageName"), "");
    EXPECT_EQ(cell(2, 2), White);
}

TEST_F(Names, UndoingClearOrReduceBringsBackTheNameAndRedoEmptiesItAgain)
{
    for (const char* button : {"clear", "reduceBlueToGreen"}) {
        SCOPED_TRACE(button);
        // Written anew for each button, so both rounds start from the same file. Cell 390 is row
        // 19, column 10.
        recordImage("star", {390});
        open();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        click(button);
        ASSERT_EQ(caption("imageName"), "");
        EXPECT_EQ(cell(19, 10), White);

        QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(caption("imageName"), "star");
        // Red marks the image as unsaved, although undo has brought back just what the file holds.
        EXPECT_EQ(background("imageName"), QColor(255, 0, 0));
        EXPECT_EQ(cell(19, 10), Blue);
        EXPECT_EQ(readFile("lastopened.dat"), "star\r\n");
        // Save now saves under that name, asking nothing.
        click("save");
        EXPECT_TRUE(dialogs.prompts.empty());
        EXPECT_EQ(background("imageName"), QColor(0, 255, 0));

        QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(caption("imageName"), "");
        EXPECT_EQ(background("imageName"), QColor(255, 0, 0));
        // Redo empties the canvas and the name but leaves the file that was just saved alone.
        EXPECT_EQ(readFile("star.txt"), imageBytes({390}));
        window.reset();
    }
}

} // namespace
} // namespace disctrace::testing
