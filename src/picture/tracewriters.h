#pragma once
#include "grid/observer.h"

#include <functional>
#include <memory>
#include <string>

namespace disctrace {

class Tracer;

// Writes a picture of the tracer's grid and rings to a file, or to standard
// output for the path "-"; returns an empty text or the reason it failed.
using PictureWriter = std::function<std::string(const Tracer& tracer, const std::string& path)>;

// The frames of "trace --gif": a picture of the tracer's grid and rings at
// each addFrame(), to a file, or to standard output for "-". open() comes
// before the first frame and write() after the last; each returns an empty
// text or the reason it failed. The writer may write each frame as it comes,
// so that its memory does not grow with the run: it hears of every cell the
// animated run changes, as the tracer's image observer.
class AnimationWriter : public ImageObserver {
public:
    virtual std::string open(const std::string& /*path*/) { return {}; }
    virtual void addFrame(const Tracer& tracer) = 0;
    virtual std::string write(const std::string& path) = 0;
    // Whether the frames must be seen once before any is written: the runs
    // are then made twice, the first time quietly, its frames given to
    // addFrame() before endRehearsal().
    virtual bool rehearses() const { return false; }
    virtual void endRehearsal() {}
};
// Makes the writer for the delay between frames in milliseconds.
using AnimationMaker = std::function<std::unique_ptr<AnimationWriter>(long long delayMs)>;

} // namespace disctrace
