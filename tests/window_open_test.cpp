// Open…, a drop and Open Recent: pictures from anywhere, copied into the
// image folder under a free name; and the file list's Close.
#include "window_fixture.h"

#include "window/windowsettings.h"

#include <QMenu>
#include <QMimeData>
#include <QPushButton>

namespace disctrace::testing {
namespace {

using Answer = Dialogs::Answer;

// Helpers that bring a file in by the two routes, the dialog and a drop, from a folder that is not
// the image folder.
class Opening : public WindowTest {
protected:
    QTemporaryDir elsewhere;

    // A picture of 30 x 20, outside the image folder: a dark path along
    // the bottom row from the left, and one dark pixel inside.
    QString picture(const QString& name, QPoint dark = {3, 2})
    {
        // The pixels at x 0 to 4, y 19 give the path on the edge. The dark argument is x before y,
        // so {7, 4} is column 7, row 4.
        QImage image(30, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        for (int x = 0; x < 5; ++x)
            image.setPixel(x, 19, qRgb(0, 0, 0));
        image.setPixel(dark, qRgb(0, 0, 0));
        const QString path = elsewhere.filePath(name);
        // The format is named, so the file is a PNG whatever its name ends in. EXPECT is used
        // because ASSERT can't stand in a function that returns a value.
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }
    static QByteArray bytesOf(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    void openChosen(const QString& path)
    {
        // The answer must be in place before the key press, which opens the scripted dialog at
        // once. An empty path stands for a cancelled dialog.
        dialogs.fileNames = {path.toStdString()};
        activate();
        QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    }
    void drop(const QList<QUrl>& urls)
    {
        // Both events hold only a pointer to this data, so it has to outlive them.
        QMimeData data;
        data.setUrls(urls);
        const QPoint at = window->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &enter);
        // In a real drag the drop follows only where the window accepted the drag on entering, so
        // a refusal ends the helper here.
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &dropped);
        QApplication::processEvents();
    }
    std::string imageName() { return tracer().document().fileName(); }
};

TEST_F(Opening, APictureFromOutsideIsCopiedInUnderAFreeName)
{
    struct Case {
        const char* what;
        QStringList inFolder;
        const char* copy;
    };
    const Case cases[] = {
        {"its own name is free", {}, "photo.png"},
        {"its name is taken", {"photo.png"}, "photo-2.png"},
        {"so is the next", {"photo.png", "photo-2.png"}, "photo-3.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the image folder, so that a copy made by the previous case doesn't take a name
        // in this one.
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        for (const QString& name : c.inFolder)
            writeFile(name, "taken");
        openActive();
        const QString source = picture("photo.png", {7, 4});
        openChosen(source);
        const QString copy = dir.filePath(QLatin1String(c.copy));
        // The same bytes: the picture is copied as a file, not decoded and saved again.
        EXPECT_EQ(bytesOf(copy), bytesOf(source));
        for (const QString& name : c.inFolder)
            EXPECT_EQ(readFile(name), "taken");
        EXPECT_EQ(imageName(), c.copy);
        EXPECT_EQ(tracer().grid().size(), GridSize(30, 20));
        // Cells are numbered row by row: row 4, column 7 of a picture 30 wide is 4 x 30 + 7 = 127.
        EXPECT_EQ(tracer().grid().state(4 * 30 + 7), Blue);
        EXPECT_EQ(caption("runStatus"), "Copied into the image folder as " + copy);
        // The recent list holds the copy in the image folder, not the file it came from.
        EXPECT_EQ(WindowSettings::recentFiles().value(0), copy);
        EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages.front();
        // Painting one cell is the change that ends the notice.
        press(Qt::LeftButton, cellCentre(0, 0, {30, 20}));
        release(Qt::LeftButton, cellCentre(0, 0, {30, 20}));
        EXPECT_EQ(caption("runStatus"), "") << "the notice lasts until the image changes";
    }
}

TEST_F(Opening, AFileOfTheFolderOpensAsItselfAndTheDialogStartsWhereTheLastOneWas)
{
    writeFile("star.txt", imageBytes({390}));
    openActive();
    openChosen(dir.filePath("star.txt"));
    EXPECT_EQ(imageName(), "star");
    EXPECT_EQ(cell(19, 10), Blue);
    // A file already in the folder is not copied, so no star-2.txt appears beside it.
    EXPECT_EQ(QDir(dir.path()).entryList({"star*"}), QStringList{"star.txt"});
    EXPECT_TRUE(caption("runStatus").isEmpty());
    // This dialog is cancelled; it is opened only to see in which folder it starts.
    openChosen({});
    ASSERT_EQ(dialogs.fileDialogs.size(), 2u);
    EXPECT_EQ(dialogs.fileDialogs[1], dir.path().toStdString());
}

TEST_F(Opening, AnUnsavedImageIsAskedAboutFirst)
{
    openActive();
    // One painted cell makes the image unsaved.
    press(Qt::LeftButton, cellCentre(0, 0));
    release(Qt::LeftButton, cellCentre(0, 0));
    dialogs.answers = {Answer::Cancel};
    openChosen(picture("photo.png"));
    EXPECT_EQ(dialogs.messages, std::vector<std::string>{"This image is not saved, save it now"});
    // Cancel ends the opening before the copy is made, so the folder stays as it was.
    EXPECT_FALSE(QFile::exists(dir.filePath("photo.png")));
    EXPECT_EQ(cell(0, 0), Blue);
}

TEST_F(Opening, ACopyThatFailsOrNoImageGetsABoxAndLeavesNoCopy)
{
    openActive();
    // The fault is set on the class and not on this window, so it would outlast the test; it is
    // taken off again right after the one copy that is to fail.
    ImageFolder::setWriteFault([](const std::string&) { return std::optional<std::size_t>(4); });
    openChosen(picture("photo.png"));
    ImageFolder::setWriteFault(nullptr);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    // A failed copy names the file that was to be written, while the unreadable file further down
    // is named by its own path outside the folder.
    EXPECT_NE(dialogs.messages[0].find(dir.filePath("photo.png").toStdString()), std::string::npos)
        << dialogs.messages[0];
    EXPECT_FALSE(QFile::exists(dir.filePath("photo.png")));

    const QString notes = elsewhere.filePath("notes.bin");
    QFile f(notes);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("no picture at all");
    f.close();
    QString during;
    // The status line is read while the box is up, because it is empty again once the opening has
    // ended.
    dialogs.onMessage = [&] { during = caption("runStatus"); };
    openChosen(notes);
    EXPECT_EQ(during, "Reading notes.bin…") << "said while the file is read, up to its box";
    EXPECT_EQ(caption("runStatus"), "");
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_NE(dialogs.messages[1].find(notes.toStdString()), std::string::npos) << dialogs.messages[1];
    EXPECT_FALSE(QFile::exists(dir.filePath("notes.bin")));
}

TEST_F(Opening, ADropOpensTheFirstFileAndRefusesOneFromElsewhere)
{
    openActive();
    const QString first = picture("first.png");
    drop({QUrl::fromLocalFile(first), QUrl::fromLocalFile(picture("second.png"))});
    EXPECT_EQ(imageName(), "first.png");
    EXPECT_EQ(bytesOf(dir.filePath("first.png")), bytesOf(first));
    EXPECT_FALSE(QFile::exists(dir.filePath("second.png")));

    // The window accepts the drag even for a web address, since drop() asserts that; the refusal
    // comes with the drop itself, and the open image stays.
    drop({QUrl("https://example.com/photo.png")});
    EXPECT_EQ(dialogs.messages,
              std::vector<std::string>{"Only a file on this computer can be opened, not https://example.com/photo.png"});
    EXPECT_EQ(imageName(), "first.png");
}

TEST_F(Opening, OpenRecentListsTheLastTenAndOpensOne)
{
    openActive();
    QMenu* recent = window->findChild<QMenu*>("openRecentMenu");
    ASSERT_NE(recent, nullptr);
    // The menu is filled when it is about to show, so the signal is sent by hand instead of
    // opening it.
    emit recent->aboutToShow();
    ASSERT_EQ(recent->actions().size(), 1);
    // With no recent file there is still one item, which can't be chosen.
    EXPECT_FALSE(recent->actions()[0]->isEnabled());

    // Eleven files for ten places: p0.png, the oldest, drops out. The newest comes first, so item
    // k is p(10 - k).png, and item 4 is p6.png.
    for (int k = 0; k < 11; ++k)
        openChosen(picture(QStringLiteral("p%1.png").arg(k)));
    emit recent->aboutToShow();
    const QList<QAction*> items = recent->actions();
    ASSERT_EQ(items.size(), 10);
    EXPECT_EQ(items[0]->text(), "&1 p10.png");
    // The tenth item has 0 as its mnemonic, since 1 already belongs to the first.
    EXPECT_EQ(items[9]->text(), "1&0 p1.png");
    items[4]->trigger(); // p6.png, in the folder: itself
    EXPECT_EQ(imageName(), "p6.png");
    EXPECT_FALSE(QFile::exists(dir.filePath("p6-2.png")));
    EXPECT_EQ(WindowSettings::recentFiles().value(0), dir.filePath("p6.png"));
    // Opening a listed file moves it to the front instead of adding it again, so the list is still
    // ten long.
    EXPECT_EQ(WindowSettings::recentFiles().size(), 10);
}

TEST_F(Opening, TheListsCloseAndAClickBesideTheListOnlyCloseIt)
{
    writeFile("star.txt", imageBytes({390}));
    openActive();
    for (bool byClose : {true, false}) {
        SCOPED_TRACE(byClose ? "Close" : "a click on the canvas");
        click("load");
        ASSERT_TRUE(session().fileListVisible());
        auto* close = control<QPushButton>("fileListClose");
        // The frame's own rectangle, starting at 0, 0, to measure how near the button lies to its
        // top right corner.
        const QRect frame = control<QWidget>("fileListFrame")->rect();
        EXPECT_TRUE(close->isVisible());
        EXPECT_LE(frame.right() - close->geometry().right(), 16);
        EXPECT_LE(close->geometry().top(), 8);
        if (byClose)
            QTest::mouseClick(close, Qt::LeftButton);
        else
            press(Qt::LeftButton, cellCentre(0, 0));
        // Runs in both rounds. After Close it is a release without a press on the canvas, which
        // must paint nothing either.
        release(Qt::LeftButton, cellCentre(0, 0));
        EXPECT_FALSE(session().fileListVisible());
        // The click that closes the list is used up by that: cell (0, 0) under it stays white.
        EXPECT_EQ(cell(0, 0), White);
        EXPECT_EQ(imageName(), "");
    }
}

} // namespace
} // namespace disctrace::testing
