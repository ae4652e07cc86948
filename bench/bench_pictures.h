#pragma once
// The pictures the floor benchmarks trace: 8-bit grey PNGs at zlib's default
// level, black ink on white. A dashed circle (radius 0.44 of the side, 8
// pixels on and 3 off, a line 2 pixels wide) on a short stem down to the
// bottom row, where the start search meets it; and a dashed spiral, its
// arms 24 pixels apart, on the same stem, which the disc follows out and
// back in about 800,000 steps at 4096 x 4096. And a picture half ink, as a
// scan's dark areas are: diagonal stripes 3 pixels wide, 3 pixels apart,
// which the disc goes round as one shape.
#include <QString>

namespace disctrace::bench {

enum class Figure { Circle, Spiral, Stripes };

// The picture's PNG bytes.
QByteArray figurePng(Figure figure, int side);
// The picture written once into a folder kept for the program's life.
QString figurePath(Figure figure, int side);

} // namespace disctrace::bench
