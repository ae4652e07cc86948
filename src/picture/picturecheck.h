#pragma once
#include "grid/failure.h"
#include "grid/gridsize.h"

#include <optional>
#include <string>
#include <string_view>

namespace disctrace {

// Judgements of a picture's bytes made before any decoder sees them: the
// structure of its format walked, as far as it can be without decoding, so
// that a picture cut short, or one built to make a decoder take memory or
// time, is refused at the cost of one pass over its bytes.

// A progressive JPEG decodes once a scan: more scans than this is refused.
inline constexpr int maxJpegScans = 100;

// The size in pixels that the header of a picture of that format (as Qt
// names it: "png", "jpeg", "bmp", "gif", "pbm", "pgm", "ppm", "xbm") says, read
// from its first bytes; nullopt when they don't say it, or for another
// format. The sides may be beyond any limit, or 0.
std::optional<GridSize> headerSizeOf(std::string_view bytes, std::string_view format);

// Why the whole picture can't be decoded safely, or none failed when the
// walk found nothing wrong (and for the
// formats without a walk, whose decoders refuse a picture cut short
// themselves). PNG: every chunk inside the file, up to IEND. JPEG: every
// segment and scan inside the file, up to EOI, at most maxJpegScans scans.
// BMP: every byte of its pixels present. GIF: every block inside the file,
// up to its trailer, and data for every pixel of its first picture (the
// one decoded). XBM: a number for every byte of its pixels.
Failure structureProblem(std::string_view bytes, std::string_view format);

} // namespace disctrace
