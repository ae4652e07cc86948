#pragma once

namespace disctrace {

// What the image reports to a view, after each change has been made, so
// that the view can repaint only what changed: a cell, the size, and the current
// image's name and save state.
class ImageObserver {
public:
    virtual ~ImageObserver() = default;
    virtual void cellChanged(int /*index*/) {}
    // The image has a new size; every cell is white.
    virtual void sizeChanged() {}
    virtual void saveStateChanged() {}
    virtual void fileNameChanged() {}
};

} // namespace disctrace
