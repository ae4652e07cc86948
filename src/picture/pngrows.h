#pragma once
#include "grid/picturecodec.h"

#include <QImage>

#include <string_view>

namespace disctrace {

// Reads a PNG into cells row by row through libpng, one row held at a time,
// each pixel judged as the codec judges the picture Qt decodes from it: the
// same colours, 16-bit samples rounded to 8 bits as Qt rounds them, a
// palette's and a grey's transparency as Qt reads them. The cells and
// plainBlueOnWhite go into read. False, with read as it was, for a PNG left
// to Qt: an interlaced one, 16-bit RGB with a transparent colour (which Qt
// reads in a way of its own), or one libpng fails or warns on (Qt then says
// why, or reads it as it reads it).
bool readPngRows(std::string_view bytes, PictureRead& read);

// A PNG decoded whole as 8-bit ARGB by libpng alone: no look through Qt's
// image plugins, which costs a start-up more than the decoding. A null
// image when libpng can't read it.
QImage decodePng(std::string_view bytes);

} // namespace disctrace
