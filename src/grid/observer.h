#pragma once

namespace disctrace {

// What the image reports to a view, after each change has been made, so
// that the view can repaint only what changed: a cell, and the current
// image's name and save state.
class ImageObserver {
public:
    virtual ~ImageObserver() = default;
    virtual void cellChanged(int /*index*/) {}
    virtual void saveStateChanged() {}
    virtual void fileNameChanged() {}
};

} // namespace disctrace
