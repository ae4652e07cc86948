// Images of other sizes than 20 x 20 in their files: the codec the model is
// given, the file a size chooses, the names of pictures, the question before
// a picture the program did not write is saved over, the autosave of each
// size, the folder's list, the window's limit and the restore after a crash.
#include "fake_codec.h"
#include "fakes.h"
#include "grid/document.h"
#include "grid/history.h"
#include "grid/memoryimagefolder.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

using namespace disctrace;
using namespace disctrace::testing;

namespace {

EdgeCells cellsOf(GridSize size, std::initializer_list<int> cells)
{
    EdgeCells image(size);
    for (int cell : cells)
        image.set(cell);
    return image;
}

CellGrid gridOf(const EdgeCells& image)
{
    CellGrid grid;
    drawEdgeCells(grid, image);
    return grid;
}

// ---- The codec --------------------------------------------------------------

TEST(PictureCodecSeam, WithoutACodecNoPictureIsReadOrWrittenAndTheTextFormatNeedsNone)
{
    const MemoryImageFolder folder;
    Document document(std::make_unique<MemoryImageFolder>(folder));
    const EdgeCells small = cellsOf({3, 2}, {1, 4});
    ASSERT_TRUE(folder.write("a.png", FakePictureCodec::picture(small)));
    ASSERT_TRUE(folder.write("b.JPG", FakePictureCodec::picture(small)));

    for (const char* name : {"a.png", "b.JPG"}) {
        SCOPED_TRACE(name);
        const ImageRead read = document.read(name);
        EXPECT_FALSE(read.opened);
        EXPECT_FALSE(read.missing);
        EXPECT_EQ(read.error, "Pictures can't be read here");
    }
    const WriteResult refused = document.writeImage("c.png", gridOf(small));
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.error, "Could not write the file \"images/c.png\": Pictures can't be written here");
    EXPECT_FALSE(folder.exists("c.png"));
    // The 20 x 20 image is text, with or without a codec.
    ASSERT_TRUE(document.writeImage("d.txt", gridOf(cellsOf({}, {0, 399}))));
    EXPECT_EQ(folder.bytes("d.txt"), " 0 \r\n 399 \r\n");

    const FakePictureCodec codec;
    document.setCodec(&codec);
    for (const char* name : {"a.png", "b.JPG"}) {
        SCOPED_TRACE(name);
        const ImageRead read = document.read(name);
        EXPECT_TRUE(read.opened);
        EXPECT_EQ(read.size, (GridSize{3, 2}));
        EXPECT_EQ(read.cells, (std::vector<int>{1, 4}));
    }
    ASSERT_TRUE(document.writeImage("c.png", gridOf(small)));
    EXPECT_EQ(folder.bytes("c.png"), FakePictureCodec::picture(small));
    // A .txt name is read as text whatever it holds.
    EXPECT_EQ(document.read("d.txt").cells, (std::vector<int>{0, 399}));
}

} // namespace
