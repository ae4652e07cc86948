#pragma once
#include "picture/tracewriters.h"

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace disctrace {

class PictureCodec;
class Tracer;

// The headless "trace" subcommand: args are what follows "trace" on the
// command line. Returns the process's exit status. Without a picture writer
// --png is refused, without an animation maker --gif, and without a codec
// an image that is a picture can't be read.
int traceCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 const PictureWriter& writePicture = {}, const AnimationMaker& makeAnimation = {},
                 const PictureCodec* codec = nullptr);

// "disctrace trace": the same, with the pictures' exporters and Qt's codec.
int traceProgram(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace disctrace
