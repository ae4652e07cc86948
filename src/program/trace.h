#pragma once
#include "program/tracearguments.h"
#include "program/traceimage.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace disctrace {

// Where "trace" reads and writes: the report, the messages, and what "-"
// reads (none: "-" names a file). On a terminal of that width, standard
// error shows the progress of many images.
struct TraceStreams {
    std::ostream& out;
    std::ostream& err;
    std::istream* in = nullptr;
    bool errIsTerminal = false;
    int errColumns = 80;
};

// The headless "trace" subcommand: args are what follows "trace" on the
// command line. Returns the process's exit status: 0 traced, 3 some image
// had no start, 1 an output failed, 2 a usage error or an image unread.
// Prints the runs to out (unless a picture goes there), and refusals and
// failures to err.
int traceCommand(const std::vector<std::string>& args, const TraceStreams& streams, const TraceTools& tools);
int traceCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 const PictureWriter& writePicture = {}, const AnimationMaker& makeAnimation = {},
                 const PictureCodec* codec = nullptr);

// "disctrace trace": the same, with the pictures' exporters and Qt's codec,
// on the process's standard streams.
int traceProgram(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int traceProgram(const std::vector<std::string>& args, const TraceStreams& streams);

} // namespace disctrace
