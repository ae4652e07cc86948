// Whole Start/Next runs on an image made from the input bytes, with strokes
// of the mouse between the runs and, in some inputs, during their pauses
// (strokes, Esc and further Start/Next runs nested in a pause).
//
// Input: byte 0 holds flags; then the cells, either 100 bytes of two bits per
// cell (white, blue, green, DarkGreen) or a count and that many two-byte cell
// indexes painted blue; the rest is a stream of strokes and pause events.
// After every run: each cell holds one of the four colours, the run ended
// within its bounds, writing the grid and reading the file back gives the
// same edge cells, and, when nothing happened during the run, no cell became
// an edge cell that was not read from the file.
#include "fakes.h"
#include "cell_mouse.h"
#include "fuzzcheck.h"
#include "grid/imageformat.h"
#include "grid/memoryimagefolder.h"
#include "session/session.h"
#include "session_model.h"
#include "texts/messages.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace disctrace;

namespace {

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return pos_ >= size_; }
    std::uint8_t next() { return pos_ < size_ ? data_[pos_++] : 0; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

std::vector<int> edgeCells(const CellGrid& grid)
{
    std::vector<int> cells;
    for (int i = 0; i < GridSize::textCellCount; ++i)
        if (grid.isEdgeCell(i))
            cells.push_back(i);
    return cells;
}

// Whether the point of the square over a cell that the quarter picks hits
// it: of the sixteen points, the four in its corners do not.
bool hits(int quarter)
{
    const auto inner = [](int q) { return q == 1 || q == 2; };
    return inner(quarter % 4) || inner((quarter / 4) % 4);
}

// A stroke: button, start cell, end cell, each cell one byte for the row
// and one for the column; moves one cell at a time from start to end.
void stroke(Session& session, Input& in)
{
    static constexpr Qt::MouseButton buttons[] = {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton,
                                                  Qt::LeftButton};
    const std::uint8_t b = in.next();
    const Qt::MouseButton button = buttons[b % 4];
    const int r0 = in.next(), c0 = in.next(), r1 = in.next(), c1 = in.next();
    const int row0 = r0 % 26 - 3, col0 = c0 % 26 - 3, row1 = r1 % 26 - 3, col1 = c1 % 26 - 3;
    testing::CellMouse mouse(session);
    mouse.press(button, row0, col0, hits(r0 / 26));
    const int n = std::max(std::abs(row1 - row0), std::abs(col1 - col0));
    for (int k = 1; k <= n; ++k)
        mouse.move(row0 + (row1 - row0) * k / n, col0 + (col1 - col0) * k / n, hits(c1 / 26));
    mouse.release();
}

// How the runs ended, printed at exit when DISCTRACE_FUZZ_STATS is set.
struct Stats {
    static constexpr int endCount = int(RunEnd::Loop) + 1;
    long ends[endCount] = {};
    long runs = 0, steps = 0, maxSteps = 0;
    ~Stats()
    {
        if (!std::getenv("DISCTRACE_FUZZ_STATS"))
            return;
        std::fprintf(stderr, "runs %ld, steps %ld (longest %ld); ends:", runs, steps, maxSteps);
        for (int e = 0; e < endCount; ++e)
            std::fprintf(stderr, " %s %ld", runEndName(RunEnd(e)), ends[e]);
        std::fprintf(stderr, "\n");
    }
};
Stats stats;

struct Harness {
    testing::ScriptedDialogs dialogs;
    testing::FakeClock clock;
    testing::FakePump pump{clock};
    // In memory: a run's files are read and written as on disk, without the
    // system calls that took half of each input's time.
    MemoryImageFolder folder;
    Session session{std::make_unique<MemoryImageFolder>(folder), dialogs, clock, pump};
    int eventsLeft = 0;
    int eventsDone = 0;

    void checkRun(const RunResult& run)
    {
        FUZZ_CHECK(run.steps >= 0 && run.steps <= Tracer::maxSteps(GridSize{}));
        FUZZ_CHECK(run.pauses >= 0 && run.pauses <= run.steps);
        if (run.end == RunEnd::Steps)
            FUZZ_CHECK(run.steps == Tracer::maxSteps(GridSize{}));
        if (run.end == RunEnd::Nesting)
            FUZZ_CHECK(run.steps == 0 && session.tracer().runDepth() == Tracer::maxNesting);
        FUZZ_CHECK(run.end == RunEnd::Start || run.end == RunEnd::Limit || run.end == RunEnd::Steps
                   || run.end == RunEnd::Turns || run.end == RunEnd::Nesting || run.end == RunEnd::Loop);
        ++stats.runs;
        stats.steps += run.steps;
        stats.maxSteps = std::max<long>(stats.maxSteps, run.steps);
        ++stats.ends[int(run.end)];
        const CellGrid& grid = session.tracer().grid();
        for (int i = 0; i < GridSize::textCellCount; ++i) {
            const CellState c = grid.state(i);
            FUZZ_CHECK(c == White || c == Blue || c == Green || c == DarkGreen);
        }
        // Only the no-start message may have been shown: no write failed.
        for (const std::string& m : dialogs.messages)
            FUZZ_CHECK(m == messageString(Message::of(Message::Kind::NoStart)));
    }

    void checkWriteRead(const std::vector<int>& edges)
    {
        FUZZ_CHECK(folder.write("check.dat", encodeImage(session.tracer().grid())));
        const ImageRead back = folder.read("check.dat");
        FUZZ_CHECK(back.opened);
        FUZZ_CHECK(!back.stoppedOutOfRange);
        FUZZ_CHECK(back.lines == int(edges.size()));
        FUZZ_CHECK(back.cells.indices() == edges);
    }

    // One Start/Next, checked; the file it will read is read first.
    void startNext()
    {
        Tracer& t = SessionModel::of(session);
        const std::string file = t.document().isUnsaved() ? autosaveFileName : t.document().fileName() + ".txt";
        const ImageRead stored = folder.read(file);
        const int eventsBefore = eventsDone;
        const NextResult r = session.startNext();
        checkRun(r.run);
        const std::vector<int> edges = edgeCells(t.grid());
        checkWriteRead(edges);
        if (eventsDone == eventsBefore) {
            // Nothing happened during the run: no cell became an edge cell.
            // Both ascending, each cell once.
            const std::vector<int> storedCells = stored.cells.indices();
            FUZZ_CHECK(std::includes(storedCells.begin(), storedCells.end(), edges.begin(), edges.end()));
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input in(data, size);
    Harness h;
    Session& session = h.session;
    Tracer& t = SessionModel::of(session);
    session.startUp();

    const std::uint8_t flags = in.next();
    // The image: painted into the grid and saved under a name.
    if (flags & 1) {
        static constexpr CellState colours[] = {White, Blue, Green, DarkGreen};
        for (int i = 0; i < GridSize::textCellCount; i += 4) {
            const std::uint8_t b = in.next();
            for (int k = 0; k < 4; ++k)
                t.setCell(i + k, colours[(b >> (2 * k)) & 3]);
        }
    } else {
        const int count = in.next() % 64;
        for (int k = 0; k < count; ++k) {
            const int hi = in.next(), lo = in.next();
            t.setCell((hi * 256 + lo) % GridSize::textCellCount, Blue);
        }
    }
    const std::vector<int> painted = edgeCells(t.grid());
    t.nameImage("img");
    FUZZ_CHECK(t.save());
    FUZZ_CHECK(!t.document().isUnsaved());
    FUZZ_CHECK(h.folder.read("img.txt").cells.indices() == painted);

    // Pauses: none, or pauses whose passes handle events from the stream.
    const int pauseMode = (flags >> 1) & 3;
    t.setPauseCaption(pauseMode == 0 ? "0" : "0.25");
    // Mode 3 allows enough events for Start/Next nested past its bound.
    h.eventsLeft = pauseMode == 3 ? Tracer::maxNesting + 4 : 2 * pauseMode;
    h.pump.onEvents = [&](int) {
        if (h.eventsLeft <= 0 || in.empty())
            return;
        --h.eventsLeft;
        ++h.eventsDone;
        switch (in.next() % 4) {
        case 0: stroke(session, in); break;
        case 1: session.endPause(); break;
        case 2: h.startNext(); break;
        default: break;
        }
    };

    h.startNext();
    // The image as loaded: its file's cells, all blue.
    if (h.eventsDone == 0)
        for (int i = 0; i < GridSize::textCellCount; ++i)
            FUZZ_CHECK(t.grid().state(i) != Blue || std::binary_search(painted.begin(), painted.end(), i));

    // A few drawn cells between two runs.
    const int strokes = (flags >> 3) & 3;
    for (int k = 0; k < strokes && !in.empty(); ++k)
        stroke(session, in);
    h.startNext();

    // The contour as the new path, traced again.
    if (flags & 0x20) {
        session.reduceBlueToGreen();
        FUZZ_CHECK(t.document().isUnsaved());
        h.startNext();
    }
    return 0;
}
