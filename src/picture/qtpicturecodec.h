#pragma once
#include "grid/picturecodec.h"

namespace disctrace {

// The program's pictures, read and written with Qt's image plugins: PNG,
// JPEG, BMP, GIF, PBM, PGM, PPM, XBM, TIFF and WebP read, each judged by
// the checks of picture/picturecheck.h before it is decoded; PNG, BMP and
// PPM written.
class QtPictureCodec : public PictureCodec {
public:
    // Qt's allocation limit for one decoded picture, in megabytes: the
    // largest picture allowed (4096 a side) at the widest pixel Qt decodes
    // to (8 bytes), so no header can make Qt take more.
    static constexpr int allocationLimitMegabytes = 128;

    // quiet: what Qt's decoders and their libraries say of a picture
    // (warnings, libpng's errors) is not shown while they decode; the
    // refusal says why. A fuzz target keeps standard error for its reports.
    explicit QtPictureCodec(bool quiet = true) : quiet_(quiet) {}

    PictureHeader readHeader(std::string_view head) const override;
    PictureRead decode(const std::string& bytes, int maxSide = GridSize::maxSide) const override;
    // A one-bit palette PNG or BMP of white and blue, or a PPM of those two
    // colours; empty if Qt can't write it.
    std::string encode(const EdgeCells& cells, PictureFormat format) const override;

private:
    bool quiet_;
};

} // namespace disctrace
