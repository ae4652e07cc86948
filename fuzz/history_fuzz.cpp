// Undo and redo among every other change of the image: strokes, Clear,
// new images of other sizes, Reduce Blue to Green, Start/Next runs (whose
// pauses may handle further commands), reloads and the choice of a file.
//
// Input: a stream of commands, one byte each, strokes followed by their
// cells. Checks: an undo or redo that puts an image back leaves only white
// and blue cells, the autosave file holding exactly them (at 20 x 20, the
// size the text file holds), a start due and the image unsaved; the image is one that the grid held at some moment,
// and the grid reported each change of its cells on the way;
// undo, redo, undo puts back the same image twice (and redo, undo, redo);
// putting images back moves steps between the two sides and keeps their
// sum; any other change leaves nothing to redo; a chosen file leaves
// nothing to undo.
#include "fake_codec.h"
#include "cell_mouse.h"
#include "fakes.h"
#include "fuzzcheck.h"
#include "grid/history.h"
#include "grid/memoryimagefolder.h"
#include "grid/observer.h"
#include "session/session.h"
#include "session_model.h"
#include "texts/messages.h"

#include <algorithm>
#include <functional>
#include <string>
#include <unordered_set>

using namespace disctrace;

namespace {

struct EdgeCellsHash {
    std::size_t operator()(const EdgeCells& cells) const
    {
        std::size_t h = std::hash<int>()(cells.width() * 4099 + cells.height());
        for (std::uint64_t w : cells.words())
            h = h * 1000003 ^ std::hash<std::uint64_t>()(w);
        return h;
    }
};

// The edge cells as the grid's reports of its changes leave them, and
// whether any came since the grid was last looked at.
struct CellWatch : ImageObserver {
    explicit CellWatch(const CellGrid& g) : grid(g), cells(edgeCellsOf(g)) {}
    void cellChanged(int i) override
    {
        cells.set(i, grid.isEdgeCell(i));
        changed = true;
    }
    void sizeChanged() override
    {
        cells = EdgeCells(grid.size());
        changed = true;
    }
    void imageChanged() override
    {
        cells = edgeCellsOf(grid);
        changed = true;
    }
    const CellGrid& grid;
    EdgeCells cells;
    bool changed = true;
};

struct Harness {
    testing::ScriptedDialogs dialogs;
    testing::FakeClock clock;
    testing::FakePump pump{clock};
    // The autosave of an image of another size is a picture.
    FakePictureCodec codec;
    // In memory: the files are read and written as on disk, without their
    // system calls.
    MemoryImageFolder folder;
    Session session{std::make_unique<MemoryImageFolder>(folder), dialogs, clock, pump};
    testing::CellMouse mouse{session};
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos = 0;
    int depth = 0;
    std::unordered_set<EdgeCells, EdgeCellsHash> seen; // every image the grid has held
    CellWatch watch{session.tracer().grid()};

    // Only the image is watched: the disc would report each of its ring cells on
    // every step of a run.
    Harness(const std::uint8_t* d, std::size_t n) : data(d), size(n)
    {
        session.setCodec(&codec);
        session.setObservers(nullptr, &watch, nullptr);
    }
    bool empty() const { return pos >= size; }
    std::uint8_t next() { return pos < size ? data[pos++] : 0; }
    void look()
    {
        if (!watch.changed)
            return;
        watch.changed = false;
        seen.insert(watch.cells);
    }

    void checkPutBack(const EdgeCells& image)
    {
        Tracer& t = SessionModel::of(session);
        FUZZ_CHECK(edgeCellsOf(t.grid()) == image);
        FUZZ_CHECK(watch.cells == image); // every change was reported
        for (int i = 0; i < image.cellCount(); ++i)
            FUZZ_CHECK(t.grid().state(i) == (image.test(i) ? Blue : White));
        FUZZ_CHECK(seen.count(image) == 1);
        FUZZ_CHECK(t.startDue());
        FUZZ_CHECK(t.document().isUnsaved());
        if (!image.size().isTextSize())
            return;
        const ImageRead back = folder.read(autosaveFileName);
        FUZZ_CHECK(back.opened && back.cells == image);
    }

    // An undo or redo; returns whether it put an image back.
    bool step(bool undo)
    {
        const ImageHistory& h = session.history();
        const std::size_t total = h.undoSteps() + h.redoSteps(), undoable = h.undoSteps();
        const bool possible = undo ? undoable > 0 : h.redoSteps() > 0;
        const EdgeCells before = edgeCellsOf(session.tracer().grid());
        undo ? session.undo() : session.redo();
        FUZZ_CHECK(h.undoSteps() + h.redoSteps() == total);
        if (!possible) {
            FUZZ_CHECK(h.undoSteps() == undoable);
            FUZZ_CHECK(edgeCellsOf(session.tracer().grid()) == before);
            return false;
        }
        FUZZ_CHECK(h.undoSteps() == (undo ? undoable - 1 : undoable + 1));
        checkPutBack(edgeCellsOf(session.tracer().grid()));
        return true;
    }

    void stroke()
    {
        static constexpr Qt::MouseButton buttons[] = {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton,
                                                  Qt::LeftButton};
        const Qt::MouseButton button = buttons[next() % 4];
        // Cells of the image and one beyond each side.
        const CellGrid& grid = session.tracer().grid();
        const int rows = grid.height() + 2, cols = grid.width() + 2;
        const int r0 = next() % rows - 1, c0 = next() % cols - 1, r1 = next() % rows - 1, c1 = next() % cols - 1;
        mouse.press(button, r0, c0);
        look();
        const int n = std::max(std::abs(r1 - r0), std::abs(c1 - c0));
        for (int k = 1; k <= n; ++k) {
            mouse.move(r0 + (r1 - r0) * k / n, c0 + (c1 - c0) * k / n);
            look();
        }
        const std::size_t undoable = session.history().undoSteps();
        mouse.release();
        FUZZ_CHECK(session.history().undoSteps() <= undoable + 1);
    }

    void command()
    {
        look(); // what a run painted since the last command
        const ImageHistory& h = session.history();
        switch (next() % 11) {
        case 0:
        case 1:
            stroke();
            break;
        case 2:
            session.clearImage();
            FUZZ_CHECK(h.redoSteps() == 0);
            break;
        case 3:
            session.reduceBlueToGreen();
            FUZZ_CHECK(h.redoSteps() == 0);
            break;
        case 4:
        case 5: {
            const bool undo = next() % 2 == 0;
            if (!step(undo))
                break;
            const EdgeCells first = edgeCellsOf(session.tracer().grid());
            if (next() % 2 == 0 && step(!undo) && step(undo))
                FUZZ_CHECK(edgeCellsOf(session.tracer().grid()) == first);
            break;
        }
        case 6:
            if (depth < 3) {
                ++depth;
                (void)session.startNext();
                --depth;
            }
            break;
        case 7:
            session.reload();
            break;
        case 8:
            session.endPause();
            break;
        case 9:
            session.openListedFile("img.txt");
            FUZZ_CHECK(h.undoSteps() == 0 && h.redoSteps() == 0);
            break;
        default: {
            // Small sizes, 20 x 20 among them, so that strokes and runs find
            // cells to work on.
            const int width = next() % 24 + 1, height = next() % 24 + 1;
            session.newImage({width, height});
            FUZZ_CHECK(session.tracer().grid().size() == (GridSize{width, height}));
            FUZZ_CHECK(edgeCellsOf(session.tracer().grid()).none() && h.redoSteps() == 0);
            break;
        }
        }
        look();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Harness h(data, size);
    // The file the list offers: a short path on the bottom edge.
    FUZZ_CHECK(h.folder.write("img.txt", " 385 \r\n 386 \r\n 387 \r\n 389 \r\n 390 \r\n"));
    h.session.startUp();
    h.look();
    // A pause of a quarter second: each pass of a run's pause may handle one
    // command from the stream, so commands land in the middle of runs too.
    SessionModel::of(h.session).setPauseCaption("0.25");
    h.pump.onEvents = [&](int) {
        if (!h.empty() && h.next() % 4 == 0)
            h.command();
    };
    for (int k = 0; k < 64 && !h.empty(); ++k)
        h.command();
    // Only the no-start message may have been shown: no write failed.
    for (const std::string& m : h.dialogs.messages)
        FUZZ_CHECK(m == messageString(Message::of(Message::Kind::NoStart)));
    return 0;
}
