/*
 * Checks that the canvas repaints the places that changed and not the whole of itself. An event
 * filter on the canvas adds up the regions of its paint events; each test changes the tracer, lets
 * the event loop run and compares the sum with cell or ring rectangles. The fixture has to drain
 * the first paints and clear the sum before a test starts.
 */
#include "window_fixture.h"

#include <QPaintEvent>

namespace disctrace::testing {
namespace {

// Records the region of every paint event the canvas gets.
class PaintRecorder : public QObject {
public:
    QRegion painted;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        // False passes the event on, so the canvas still paints itself.
        return false;
    }
};

class Repaint : public WindowTest {
protected:
    PaintRecorder recorder;

    void SetUp() override
    {
        recordImage("single", {390});
        open();
        canvas()->installEventFilter(&recorder);
        settle();
        recorder.painted = QRegion();
    }
    void settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
};

TEST_F(Repaint, AChangedCellRepaintsOnlyItsSquare)
{
    tracer().setCell(0, Blue);
    settle();
    EXPECT_EQ(recorder.painted, QRegion(canvas()->cellRect(0)));
}

TEST_F(Repaint, AMovedRingShapeRepaintsItsOldAndNewPlace)
{
    // Copied before the move, as bodyCell(0) gives the new place afterwards.
    const RingCell before = tracer().disc().bodyCell(0);
    tracer().placeDisc(tracer().disc().centre() + tracer().disc().heading().forward, tracer().disc().heading());
    settle();
    const RingCell after = tracer().disc().bodyCell(0);
    EXPECT_TRUE(recorder.painted.contains(canvas()->ringCellRect(before.at)));
    EXPECT_TRUE(recorder.painted.contains(canvas()->ringCellRect(after.at)));
    // Well short of the whole canvas: the union of the two rings' places.
    EXPECT_FALSE(recorder.painted.contains(canvas()->cellRect(0)));
}

} // namespace
} // namespace disctrace::testing
