#pragma once
#include "follower/runs.h"
#include "grid/cellgrid.h"
#include "grid/cellstate.h"
#include "grid/gridsize.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace disctrace {

// One cell of a run's contour: DarkGreen (a path cell the contact ring
// touched, "contact") or green.
struct ContourCell {
    Cell at;
    bool contact = false;
    friend bool operator==(const ContourCell&, const ContourCell&) = default;
};

// The contour and the track of the last run, as a value.
//
// The contour is every cell that is green or DarkGreen once the run has
// ended, ordered by the moment each first took that final state (cells
// that held it already when the run began come first, row by row). The
// track is the disc's centre after each step, from the centre it stood on
// when the run began.
struct RunContour {
    GridSize size;       // the image's, when the run ended
    int radius = 0;      // the disc's contact radius
    std::optional<RunEnd> end; // none before the first run
    Cell from;           // the centre before the first step
    std::vector<ContourCell> cells;
    std::vector<Cell> track;
    friend bool operator==(const RunContour&, const RunContour&) = default;
};

// Collects the contour of the last run while it is attached to a tracer
// (Tracer::setContourCollector). It starts afresh at the beginning of each
// run, one begun in another's pause too: the reload before a run wipes the
// painting of those before it, so the last run begun is the one whose
// painting the grid shows, and the run it was started in goes on adding to
// it. It keeps each green or DarkGreen painting and each step's centre, so
// its memory grows with the painting, not with the image; the contour is
// worked out when a run ends.
class ContourCollector {
public:
    // The contour as the last run to end left it; empty before any.
    const RunContour& contour() const { return contour_; }

    // The engine's calls. A run begins from this grid and centre.
    void begin(const CellGrid& grid, Cell centre);
    // A cell of the grid now holds this state. Inline: a run calls it for
    // every cell it paints.
    void noteCell(int index, CellState state)
    {
        if (state == Green || state == DarkGreen)
            paints_.push_back((std::uint32_t(index) << 1) | std::uint32_t(state == DarkGreen));
    }
    // A step ended with the disc's centre here.
    void noteStep(Cell centre) { track_.push_back(centre); }
    // The grid took another size or was replaced whole: the paintings so far
    // name cells of another image.
    void noteNewImage(const CellGrid& grid);
    // A run ended so, on this grid with a disc of that radius.
    void end(const CellGrid& grid, int radius, RunEnd how);

private:
    // Every green or DarkGreen cell of the grid, as if just painted.
    void noteHeld(const CellGrid& grid);

    // A painting each: the cell's index above the lowest bit, set for
    // DarkGreen.
    std::vector<std::uint32_t> paints_;
    std::vector<Cell> track_;
    Cell from_;
    RunContour contour_;
};

} // namespace disctrace
