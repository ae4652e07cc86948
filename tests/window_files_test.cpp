/*
 * Opens the file list by the load button and by a click on the image's name, and follows one
 * choice from the list to the grid, the captions and lastopened.dat.
 */
#include "window_fixture.h"

#include <QListWidget>

namespace disctrace::testing {
namespace {

using Files = WindowTest;

TEST_F(Files, LoadListsTheImagesOverTheCanvasAndAClickLoadsOne)
{
    recordImage("single", {390});
    writeFile("dotted.txt", imageBytes({384, 386}));
    open();
    click("load");

    auto* frame = control<QWidget>("fileListFrame");
    ASSERT_TRUE(frame->isVisible());
    QWidget* onTop = window->controlArea()->childAt(canvas()->geometry().center());
    EXPECT_TRUE(onTop == frame || frame->isAncestorOf(onTop));
    auto* list = control<QListWidget>("fileList");
    // The folder also holds lastopened.dat, which the list leaves out; the images stand in order
    // of name.
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), "dotted.txt");
    EXPECT_EQ(list->item(1)->text(), "single.txt");

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(caption("imageName"), "dotted");
    EXPECT_EQ(background("imageName"), QColor(0, 255, 0));
    // 384 is 19 * 20 + 4; the old image's cell 390, at column 10, must be white again.
    EXPECT_EQ(cell(19, 4), Blue);
    EXPECT_EQ(cell(19, 10), White);
    EXPECT_EQ(readFile("lastopened.dat"), "dotted\r\n");
}

TEST_F(Files, ClickingTheNameAlsoOpensTheList)
{
    recordImage("single", {390});
    open();
    QTest::mouseClick(control<QWidget>("imageName"), Qt::LeftButton);
    EXPECT_TRUE(control<QWidget>("fileListFrame")->isVisible());
}

} // namespace
} // namespace disctrace::testing
