// Pictures in the window: the list that shows them, the box for one larger
// than the window opens, and the restore of a drawing of another size.
#include "fake_codec.h"
#include "grid/history.h"
#include "hostile_pictures.h"
#include "lock_holder.h"
#include "picture/qtpicturecodec.h"
#include "session/folderlock.h"
#include "window_fixture.h"
#include "texts/messages.h"

#include <QListWidget>

#include <vector>

namespace disctrace::testing {
namespace {

using Answer = Dialogs::Answer;

// The bytes are in FakePictureCodec's own form, so the tests that write them open the window with
// that codec and not with QtPictureCodec. The cells are row-by-row indices, and foreign is passed
// on to the codec's helper.
QByteArray picture(GridSize size, std::initializer_list<int> cells, bool foreign = false)
{
    EdgeCells image(size);
    for (int cell : cells)
        image.set(cell);
    return QByteArray::fromStdString(FakePictureCodec::picture(image, foreign));
}

class Pictures : public WindowTest {
protected:
    // The window is given plain pointers to this codec and to the lock, and owns neither.
    FakePictureCodec codec;
    std::unique_ptr<FolderLock> lock;

    // The window belongs to the base class and would outlive the members of this one. It is
    // destroyed here, while the codec and the lock still exist.
    void TearDown() override { window.reset(); }

    void openWithCodec(FolderLock* folderLock = nullptr)
    {
        // The new window is built before the assignment destroys an old one, so a test that opens
        // twice resets the window first; otherwise both would be open on the same folder at once.
        window = std::make_unique<MainWindow>(dir.path(), dialogs, clock, pump, folderLock, nullptr, std::nullopt,
                                              &codec);
        window->show();
    }
    QStringList listed()
    {
        QStringList names;
        auto* list = control<QListWidget>("fileList");
        for (int k = 0; k < list->count(); ++k)
            names << list->item(k)->text();
        return names;
    }
    // A cell's centre on the canvas, in pixels, at the image's size.
    QPoint centreOf(int row, int col) { return cellCentre(row, col, tracer().grid().size()); }
    EdgeCells shownImage() { return edgeCellsOf(tracer().grid()); }
};

TEST_F(Pictures, TheListShowsTheTextImagesAndThePicturesAndOpensAPictureAtItsSize)
{
    recordImage("a", {1});
    // Cell 1199 is 29 * 40 + 39, the last one of a 40 x 30 picture, so finding it later shows that
    // the whole picture was read.
    writeFile("b.png", picture({40, 30}, {0, 1199}));
    writeFile("C.JPG", picture({3, 2}, {5}));
    writeFile("unsaved.png", picture({40, 30}, {7}));
    writeFile("unsaved.dat", imageBytes({2}));
    writeFile("notes.gif", "GIF89a");
    openWithCodec();
    click("load");
    ASSERT_TRUE(control<QWidget>("fileListFrame")->isVisible());
    // Capitals sort before small letters. The two autosave files are left out, and so is
    // notes.gif, which holds nothing but six letters of a header.
    EXPECT_EQ(listed(), (QStringList{"C.JPG", "a.txt", "b.png"}));
    EXPECT_EQ(control<QListWidget>("fileList")->currentItem()->text(), "a.txt");

    pickListed("b.png");
    EXPECT_FALSE(control<QWidget>("fileListFrame")->isVisible());
    EXPECT_EQ(tracer().grid().size(), (GridSize{40, 30}));
    EXPECT_TRUE(tracer().grid().isEdgeCell(1199));
    EXPECT_EQ(caption("imageName"), "b.png");
    EXPECT_EQ(background("imageName"), QColor(0, 255, 0));
    // A picture is recorded with its ending, whereas a text image is recorded by its stem, as the
    // "a" in the next test shows.
    EXPECT_EQ(readFile("lastopened.dat"), "b.png\r\n");
    EXPECT_TRUE(discShown());

    // Load again: the keyboard starts on the picture's own line.
    click("load");
    EXPECT_EQ(control<QListWidget>("fileList")->currentItem()->text(), "b.png");
}

TEST_F(Pictures, APictureLargerThan4096ASideIsRefusedWithABoxAndTheWindowStaysAsItWas)
{
    recordImage("a", {1});
    writeFile("wide.png", picture({4097, 2}, {0}));
    writeFile("most.ppm", picture({4096, 3}, {0}));
    openWithCodec();
    click("load");
    pickListed("wide.png");
    const std::string path = tracer().document().folder().pathOf("wide.png");
    // Stops if there is no box, since the next lines read the first message and its buttons.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0],
              "Could not open the file \"" + path + "\": too large");
    EXPECT_EQ(dialogs.buttons[0], Dialogs::Buttons::Ok);
    EXPECT_EQ(caption("imageName"), "a");
    EXPECT_EQ(tracer().grid().size(), (GridSize{20, 20}));
    // Image a is still shown: its cell 1 is row 0, column 1.
    EXPECT_EQ(cell(0, 1), Blue);
    EXPECT_EQ(readFile("lastopened.dat"), "a\r\n");

    click("load");
    pickListed("most.ppm");
    // Still the one message from before: 4096 a side is allowed and opens without a box.
    EXPECT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(tracer().grid().size(), (GridSize{4096, 3}));
    EXPECT_EQ(caption("imageName"), "most.ppm");
}

// Real pictures, judged by their content: the list shows each whatever its
// name, a picture too large for the window among them, and no other file.
TEST_F(Pictures, TheListJudgesEachFileByItsFirstBytes)
{
    const QtPictureCodec qtCodec;
    const auto real = [](const std::string& bytes) { return QByteArray::fromStdString(bytes); };
    const QImage image = pictures::diagonal(30, 20);
    recordImage("a", {1});
    writeFile("cup.jpeg", real(pictures::written(image, "jpeg")));
    writeFile("anim.gif", real(pictures::smallGif()));
    writeFile("scan.tif", real(pictures::written(image, "tiff")));
    writeFile("photo", real(pictures::written(image, "png")));
    // Too wide to open but still a picture, so it must be listed; the refusal comes only when it
    // is picked.
    writeFile("wide.webp", real(pictures::written(pictures::diagonal(4097, 2), "webp")));
    // Named like a picture but without the first bytes of one, so it must be missing from the
    // list. The file "photo" is the reverse: no ending, but real PNG bytes.
    writeFile("noise.png", QByteArray(3000, '\x5a'));
    writeFile("notes.doc", "%PDF-1.4\n");
    window = std::make_unique<MainWindow>(dir.path(), dialogs, clock, pump, nullptr, nullptr, std::nullopt, &qtCodec);
    window->show();
    click("load");
    EXPECT_EQ(listed(), (QStringList{"a.txt", "anim.gif", "cup.jpeg", "photo", "scan.tif", "wide.webp"}));

    pickListed("photo");
    EXPECT_EQ(caption("imageName"), "photo");
    EXPECT_EQ(tracer().grid().size(), (GridSize{30, 20}));
    // On a picture 30 wide, cell 31 is row 1, column 1, a point of the diagonal.
    EXPECT_TRUE(tracer().grid().isEdgeCell(31));

    click("load");
    pickListed("wide.webp");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0], "Could not open the file \"" + tracer().document().folder().pathOf("wide.webp")
                                       + "\": It is 4097 x 2 pixels, larger than 4096 a side");
    EXPECT_EQ(caption("imageName"), "photo");
}

// A record naming a file that is no image: a box says so, in the words of trace.
TEST_F(Pictures, ALastImageThatIsNoImageIsNamedInABox)
{
    const QtPictureCodec qtCodec;
    writeFile("doc.jpg", "%PDF-1.4\n");
    writeFile("lastopened.dat", "doc.jpg\r\n");
    window = std::make_unique<MainWindow>(dir.path(), dialogs, clock, pump, nullptr, nullptr, std::nullopt, &qtCodec);
    window->show();
    // Nothing has been clicked: the box comes from opening the window, which reads the record on
    // its own.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0], tracer().document().folder().pathOf("doc.jpg")
                                       + " is neither a text image (.txt) nor a picture (PNG, JPEG, BMP, GIF, PBM, "
                                         "PGM, PPM, XBM, TIFF, WebP)");
}

TEST_F(Pictures, ALastImageLargerThan4096IsRefusedAtStartUp)
{
    writeFile("wide.png", picture({4097, 3}, {0}));
    writeFile("lastopened.dat", "wide.png\r\n");
    openWithCodec();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0],
              "Could not open the file \"" + tracer().document().folder().pathOf("wide.png") + "\": too large");
    // As any recorded image that can't be read: a white grid under its name.
    EXPECT_EQ(caption("imageName"), "wide.png");
    // A default EdgeCells has no cell set and the default size, so this also shows that the
    // refused picture's 4097 x 3 was not taken over.
    EXPECT_EQ(shownImage(), EdgeCells());
}

TEST_F(Pictures, ADrawingOfAnotherSizeIsRecordedInItsAutosaveAndRestoredFromItAfterAKill)
{
    writeFile("wide.png", picture({40, 30}, {0}));
    // The stem alone, without an ending; the window still finds wide.png.
    writeFile("lastopened.dat", "wide\r\n");
    lock = std::make_unique<FolderLock>(QFile::encodeName(dir.path()).toStdString());
    // The lock is taken before the window is built, as the window is handed a lock that is already
    // held.
    ASSERT_EQ(lock->acquire(), FolderLock::Outcome::Held);
    openWithCodec(lock.get());
    press(Qt::LeftButton, centreOf(0, 2));
    release(Qt::LeftButton, centreOf(0, 2));
    EXPECT_EQ(readFile("windowstate.dat"), "unsaved unsaved.png\r\n");
    // Cell 0 came with the picture and cell 2 is the one just drawn. The autosave is a picture
    // because the grid is 40 x 30.
    EXPECT_EQ(readFile("unsaved.png"), picture({40, 30}, {0, 2}));
    // The window goes first because it still points to the lock.
    window.reset();
    lock.reset(); // closed: nothing to restore

    // A window killed while it held the drawing in the picture autosave.
    {
        LockHolder killed(dir.path().toStdString(), "unsaved.png");
        // Waits until the other process reports that it holds the lock; killed any sooner, it
        // might leave no trace of a session to restore.
        ASSERT_EQ(killed.line(), "held");
        killed.kill9();
    }
    lock = std::make_unique<FolderLock>(QFile::encodeName(dir.path()).toStdString());
    // The lock of a killed process must not stay in the way, or the next window could not restore
    // anything.
    ASSERT_EQ(lock->acquire(), FolderLock::Outcome::Held);
    // Set before the window opens, as the question is asked while it starts.
    dialogs.answers = {Answer::Yes};
    openWithCodec(lock.get());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0], messageString(Message::of(Message::Kind::RestoreQuestion)));
    EXPECT_EQ(tracer().grid().size(), (GridSize{40, 30}));
    EXPECT_EQ(shownImage().indices(), (std::vector<int>{0, 2}));
    EXPECT_EQ(caption("imageName"), "wide.png");
    // Red, where a picture just opened is green: the restored drawing is still unsaved, and the
    // state file below goes on naming its autosave.
    EXPECT_EQ(background("imageName"), QColor(255, 0, 0));
    EXPECT_EQ(readFile("windowstate.dat"), "unsaved unsaved.png\r\n");
}

} // namespace
} // namespace disctrace::testing
