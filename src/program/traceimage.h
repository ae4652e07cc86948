#pragma once
#include "follower/tracer.h"
#include "picture/tracewriters.h"
#include "program/tracearguments.h"

#include <functional>
#include <iosfwd>
#include <string>

namespace disctrace {

class Dialogs;
class PictureCodec;

// A run made, as "trace" reports it: its number, how its start and run
// ended, and the tracer as it left them.
struct TraceRun {
    long number = 0;
    NextResult result;
    const Tracer& tracer;
};
// "run N: start=… end=… steps=… pauses=… centre=R,C heading=DR,DC
// startRow=R", without its end of line; the start's row reads -1 while a
// start is due.
std::string runLine(const TraceRun& run);
// The same as one line of JSON, without its end of line, with the image's
// path, size and radius and the cells of each trace colour after the run.
std::string runJson(const TraceRun& run, const std::string& path, int radius);

// What draws and reads pictures for "trace": without a picture writer
// --png is refused, without an animation maker --gif, and without a codec
// an image that is a picture can't be read. The image "-" is read from
// input; none: it is the file named "-".
struct TraceTools {
    PictureWriter writePicture;
    AnimationMaker makeAnimation;
    const PictureCodec* codec = nullptr;
    std::istream* input = nullptr;
};

// How tracing one image ended: every run made and every output written,
// refused before anything was written (status 2), an output that failed
// (status 1, with its reason), or stopped by the report (status 1, the
// report told why).
struct [[nodiscard]] TraceOutcome {
    enum class End { Traced, Refused, Failed, Stopped } end = End::Traced;
    TraceRefusal refusal; // Refused: why; Failed: the reason, without the usage
    int status() const;
};

// Traces one image: its runs, one after another with no pause, each given
// to eachRun as it ends (false stops them), then its picture and
// animation. What the runs tell goes to dialogs. Many images are a loop of
// this; each has its own tracer, so that several can be traced at once.
TraceOutcome traceImage(const TraceOptions& options, const TraceTools& tools, Dialogs& dialogs,
                        const std::function<bool(const TraceRun&)>& eachRun);

} // namespace disctrace
