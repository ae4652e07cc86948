#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace disctrace {

// The headless "trace" subcommand: args are what follows "trace" on the
// command line. Returns the process's exit status.
int traceCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace disctrace
