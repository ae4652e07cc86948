#pragma once
#include "disc/discshape.h"

#include <string>
#include <vector>

namespace disctrace {

// What "trace" is asked to do with one image.
struct TraceOptions {
    std::string image; // "-": the image comes on standard input
    long runs = 1;
    int radius = DiscShape::defaultRadius; // the disc's contact radius
    std::string pngPath; // empty: no picture
    std::string gifPath; // empty: no animation
    // The last run's contour, each of the kind its suffix names ("csv",
    // "json", "svg"); --contour gives one, --write each kind asked for.
    std::vector<std::string> contourPaths;
    long long delayMs = 100;
    bool delayGiven = false;
    bool summary = false; // the lines about the runs only
    bool startAnywhere = false; // --start anywhere: the inner rows too
    bool json = false; // a JSON object a run in place of the text
};

// The images "trace" is given, and where the outputs of many go.
struct TraceInputs {
    std::vector<std::string> images; // as given; "-" is standard input
    std::string listPath; // --from or --from0: a file of paths, "-" standard input
    bool listEndsWithNul = false; // --from0: the paths end with NUL, not a new line
    int jobs = 0; // images traced at once; 0: one a core
    std::string outDir; // --out-dir: each image's outputs under it
    std::vector<std::string> kinds; // --write: the exporters' suffixes, each once
    bool quiet = false; // no progress line

    // More than one image, a list of any length, or outputs under a folder:
    // each report and message names its image.
    bool isBatch() const { return images.size() != 1 || !listPath.empty() || !outDir.empty(); }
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
    TraceOptions options; // when traced: for each image, its image the one given alone
    TraceInputs inputs; // when traced
};
// args: what follows "trace". Read with QCommandLineParser, so that
// "--runs=3" is "--runs 3"; each option is allowed once.
TraceArguments parseTraceArguments(const std::vector<std::string>& args);

// The whole of "trace --help".
std::string traceUsage();

// The kinds --write knows: the suffixes of the exporters' table, then the
// contour's.
std::vector<std::string> traceWriteKinds();

} // namespace disctrace
