#pragma once

namespace disctrace {

// What the display needs to hear about: the model calls these after a change
// has been made, so that a view can repaint only what changed.
class ModelObserver {
public:
    virtual ~ModelObserver() = default;
    virtual void cellChanged(int /*index*/) {}
    // shape: 0..19 the contact ring's con(i), 20..35 the body ring's cir(i - 20)
    virtual void ringShapeChanged(int /*shape*/, int /*oldLeft*/, int /*oldTop*/) {}
    virtual void saveStateChanged() {}
    virtual void fileNameChanged() {}
    virtual void pauseChanged() {}
    virtual void mouseCellChanged() {}
    // The file list over the canvas was shown or hidden.
    virtual void fileListChanged() {}
    // The autosave file now holds the image as it is.
    virtual void autosaveWritten() {}
};

} // namespace disctrace
