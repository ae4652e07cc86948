#pragma once
#include "follower/tracer.h"
#include "picture/tracewriters.h"

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace disctrace {

class Dialogs;
class PictureCodec;

// What "trace" is asked to do with one image.
struct TraceOptions {
    std::string image;
    long runs = 1;
    int radius = DiscShape::defaultRadius; // the disc's contact radius
    std::string pngPath; // empty: no picture
    std::string gifPath; // empty: no animation
    long long delayMs = 100;
    bool delayGiven = false;
    bool summary = false; // the lines about the runs only
    bool startAnywhere = false; // --start anywhere: the inner rows too
};

// A refusal of "trace": the reason, said after "disctrace trace: ", and
// whether the usage follows it; no reason: the usage alone.
struct TraceRefusal {
    std::string reason;
    bool withUsage = false;
};

// The command line read: the usage asked for, a refusal, or what to trace.
struct [[nodiscard]] TraceArguments {
    enum class Kind { Help, Refused, Trace } kind = Kind::Trace;
    TraceRefusal refusal; // when refused
    TraceOptions options; // when traced
};
// args: what follows "trace". Read with QCommandLineParser, so that
// "--runs=3" is "--runs 3"; each option is allowed once.
TraceArguments parseTraceArguments(const std::vector<std::string>& args);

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

// What draws and reads pictures for "trace": without a picture writer
// --png is refused, without an animation maker --gif, and without a codec
// an image that is a picture can't be read.
struct TraceTools {
    PictureWriter writePicture;
    AnimationMaker makeAnimation;
    const PictureCodec* codec = nullptr;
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
// this.
TraceOutcome traceImage(const TraceOptions& options, const TraceTools& tools, Dialogs& dialogs,
                        const std::function<bool(const TraceRun&)>& eachRun);

// The headless "trace" subcommand: args are what follows "trace" on the
// command line. Returns the process's exit status. Prints the runs to out
// (unless a picture goes there), and refusals and failures to err.
int traceCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 const PictureWriter& writePicture = {}, const AnimationMaker& makeAnimation = {},
                 const PictureCodec* codec = nullptr);

// "disctrace trace": the same, with the pictures' exporters and Qt's codec.
int traceProgram(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace disctrace
