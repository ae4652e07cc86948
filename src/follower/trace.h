#pragma once
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace disctrace {

class Tracer;

// Writes a picture of the tracer's grid and rings to a file, or to standard
// output for the path "-"; returns an empty text or the reason it failed.
// Pictures need QtGui, which the core does without, so the program passes
// one in.
using PictureWriter = std::function<std::string(const Tracer& tracer, const std::string& path)>;

// The headless "trace" subcommand: args are what follows "trace" on the
// command line. Returns the process's exit status. Without a picture writer
// --png is refused.
int traceCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 const PictureWriter& writePicture = {});

} // namespace disctrace
