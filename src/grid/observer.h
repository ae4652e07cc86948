#pragma once
#include "grid/cellstate.h"

namespace disctrace {

// The observer an object reports to. It stays with that object: a copy
// starts with none, and an assignment keeps the target's own, so that a
// copy never reports to a view that watches another object, and a view
// never loses what it watches to an assignment.
template <class Observer>
class ObserverSlot {
public:
    ObserverSlot() = default;
    ObserverSlot(const ObserverSlot&) noexcept {}
    ObserverSlot& operator=(const ObserverSlot&) noexcept { return *this; }
    ~ObserverSlot() = default;

    void set(Observer* o) { observer_ = o; }
    Observer* get() const { return observer_; }
    Observer* operator->() const { return observer_; }
    explicit operator bool() const { return observer_ != nullptr; }

private:
    Observer* observer_ = nullptr;
};

// What the image reports to a view, after each change has been made, so
// that the view can repaint only what changed: a cell, the size, and the current
// image's name and save state.
class ImageObserver {
public:
    virtual ~ImageObserver() = default;
    virtual void cellChanged(int /*index*/) {}
    // The same, with the state the cell left; the grid calls this one.
    virtual void cellChangedFrom(int index, CellState /*was*/) { cellChanged(index); }
    // The image has a new size; every cell is white.
    virtual void sizeChanged() {}
    // Any cell may have changed, the size kept: a picture came in whole,
    // too many cells to tell of one by one.
    virtual void imageChanged() {}
    virtual void saveStateChanged() {}
    virtual void fileNameChanged() {}
};

} // namespace disctrace
