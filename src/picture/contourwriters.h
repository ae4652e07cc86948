#pragma once
#include "follower/runcontour.h"

#include <QByteArray>

#include <optional>
#include <span>
#include <string>

namespace disctrace {

class Tracer;

// The contour files of a run (see RunContour), each kind named by its
// suffix:
// - "csv": the line "order,row,col,kind", then a line for each contour cell
//   in its order, kind "contact" for DarkGreen and "green" for green, then one
//   for each point of the track, kind "track"; order counts from 1 within
//   each kind. Lines end in LF.
// - "json": {"width", "height", "radius", "end", "contour": [[row, col,
//   "contact"|"green"], ...], "track": [[row, col], ...]}, end spelled as
//   runEndName() spells it, null before the first run.
// - "svg": the picture "trace --png" draws of the tracer, as a vector
//   picture one unit a cell, the track over it as one polyline from the
//   centre the run began on; rendered at the PNG's scale its pixels are the
//   PNG's.
std::span<const char* const> contourKinds(); // "csv", "json", "svg"

// The kind a path's suffix names (any case), none for any other.
std::optional<std::string> contourKindOf(const std::string& path);
inline bool isContourPath(const std::string& path) { return contourKindOf(path).has_value(); }

// Writes the contour to path, of the kind its suffix names, the tracer being
// the model the run left (the SVG draws its grid and disc); "-" is standard
// output and needs writeContourAs(). A file is replaced whole or left as it
// was, a device or a FIFO written in place. Returns an empty text, or the
// reason it failed naming the file.
[[nodiscard]] std::string writeContour(const Tracer& tracer, const RunContour& contour, const std::string& path);
// The same of a kind given, one of contourKinds(), whatever path is called.
[[nodiscard]] std::string writeContourAs(const std::string& kind, const Tracer& tracer, const RunContour& contour,
                                         const std::string& path);
// The same with the SVG drawing that grid and disc, as the window's playback
// shows a frame.
[[nodiscard]] std::string writeContourAs(const std::string& kind, const CellGrid& grid, const Disc& disc,
                                         const RunContour& contour, const std::string& path);

// The file dialog's filter of a kind, "CSV contours (*.csv)", untranslated
// (the context is "MainWindow"); empty for another kind.
const char* contourFilter(const std::string& kind);

// The files' bytes.
std::string contourCsv(const RunContour& contour);
std::string contourJson(const RunContour& contour);
// Empty when the SVG generator failed.
QByteArray contourSvg(const CellGrid& grid, const Disc& disc, const RunContour& contour);

} // namespace disctrace
