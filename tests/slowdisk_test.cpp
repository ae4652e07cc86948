// Strokes on a slow disk. This program runs with the slow-sync shim
// preloaded (the test slow_disk), so every fsync and fdatasync takes 20 ms:
// a fast drag is painted whole while no sync is made, and its autosave is
// complete once the button is released.
#include "session_fixture.h"
#include "slowsync.h"
#include "window_fixture.h"

#include <QApplication>
#include <QLocale>

namespace disctrace::testing {
namespace {

std::string rowFile(int row)
{
    std::string s;
    for (int c = 0; c < 20; ++c)
        s += " " + std::to_string(row * 20 + c) + " \r\n";
    return s;
}

struct SlowDisk : SessionFixture {
    SlowSync shim = SlowSync::find();
    void SetUp() override
    {
        ASSERT_TRUE(shim.loaded()) << "run with the slow-sync shim preloaded: LD_PRELOAD=.../libslowsync.so";
        SessionFixture::SetUp();
    }
    // The syncs one write of a small file makes.
    long syncsPerWrite()
    {
        const long before = shim.calls();
        writeFile("scratch.dat", " 1 \r\n");
        return shim.calls() - before;
    }
};

TEST_F(SlowDisk, AFastDragIsPaintedWithNoSyncAndAutosavedWholeAtTheRelease)
{
    ASSERT_GE(syncsPerWrite(), 1) << "the shim slows no sync of a write";
    const long atPress = shim.calls();
    mouse.press(Qt::LeftButton, 5, 0);
    mouse.move(5, 9);
    mouse.move(5, 19);
    for (int c = 0; c < 20; ++c)
        EXPECT_EQ(at(5, c), Blue) << "column " << c;
    EXPECT_EQ(shim.calls(), atPress) << "the painting waited for the disk";
    mouse.release();
    EXPECT_GT(shim.calls(), atPress);
    EXPECT_EQ(file("unsaved.dat"), rowFile(5));
}

TEST_F(SlowDisk, ASlowDragSyncsOnlyForItsPutOffAutosaves)
{
    const long perWrite = syncsPerWrite();
    ASSERT_GE(perWrite, 1);
    constexpr std::int64_t moveMs = 50;
    const long before = shim.calls();
    mouse.press(Qt::LeftButton, 5, 0);
    for (int c = 1; c < 20; ++c) {
        clock.ms += moveMs;
        mouse.move(5, c);
    }
    mouse.release();
    EXPECT_EQ(file("unsaved.dat"), rowFile(5));
    // One write per autosave delay and the release's, each of the autosave
    // file and, the first time, the record: far fewer than one per cell.
    const long writes = 19 * moveMs / Session::autosaveDelayMs + 2;
    EXPECT_LE(shim.calls() - before, writes * perWrite);
}

using SlowDiskWindow = WindowTest;

TEST_F(SlowDiskWindow, AFastDragShowsEveryCellAndLeavesTheWholeStrokeInTheAutosave)
{
    const SlowSync shim = SlowSync::find();
    ASSERT_TRUE(shim.loaded()) << "run with the slow-sync shim preloaded";
    open();
    const long before = shim.calls();
    press(Qt::LeftButton, cellCentre(5, 0));
    move(cellCentre(5, 19));
    release(Qt::LeftButton, cellCentre(5, 19));
    const QImage onScreen = canvas()->grab().toImage();
    for (int c = 0; c < 20; ++c)
        EXPECT_EQ(onScreen.pixelColor(cellCentre(5, c)), QColor(0, 0, 255)) << "column " << c;
    EXPECT_EQ(readFile("unsaved.dat").toStdString(), rowFile(5));
    EXPECT_GT(shim.calls(), before);
}

} // namespace
} // namespace disctrace::testing

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale::c());
    return RUN_ALL_TESTS();
}
