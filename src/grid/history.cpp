#include "grid/history.h"

namespace disctrace {

EdgeCells edgeCellsOf(const CellGrid& grid)
{
    EdgeCells image(grid.size());
    for (int i = 0, n = grid.cellCount(); i < n; ++i)
        if (grid.isEdgeCell(i))
            image.set(i);
    return image;
}

void drawEdgeCells(CellGrid& grid, const EdgeCells& image)
{
    grid.resize(image.size());
    for (int i : image.indices())
        grid.setColour(i, Blue);
}

void ImageHistory::record(const EdgeCells& before, const EdgeCells& after, std::optional<NameChange> name)
{
    steps_.resize(done_);
    steps_.push_back({before, after, std::move(name)});
    if (steps_.size() > maxSteps)
        steps_.pop_front();
    done_ = steps_.size();
}

std::optional<HistoryState> ImageHistory::undo()
{
    if (done_ == 0)
        return std::nullopt;
    const Step& step = steps_[--done_];
    HistoryState state{step.before, std::nullopt};
    if (step.name)
        state.name = NameChange{step.name->to, step.name->from};
    return state;
}

std::optional<HistoryState> ImageHistory::redo()
{
    if (done_ == steps_.size())
        return std::nullopt;
    const Step& step = steps_[done_++];
    return HistoryState{step.after, step.name};
}

void ImageHistory::clear()
{
    steps_.clear();
    done_ = 0;
}

} // namespace disctrace
