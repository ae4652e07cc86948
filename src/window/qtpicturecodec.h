#pragma once
#include "grid/picturecodec.h"

namespace disctrace {

// The program's pictures, read and written with Qt's image plugins: any
// format Qt reads (PNG, JPEG, BMP, PPM, ...); PNG, BMP and PPM written.
class QtPictureCodec : public PictureCodec {
public:
    // Qt's allocation limit for one decoded picture, in megabytes: the
    // largest picture allowed (4096 a side) at the widest pixel Qt decodes
    // to (8 bytes), so no header can make Qt take more.
    static constexpr int allocationLimitMegabytes = 128;

    PictureRead decode(const std::string& bytes) const override;
    // A one-bit palette PNG or BMP of white and blue, or a PPM of those two
    // colours; empty if Qt can't write it.
    std::string encode(const EdgeCells& cells, PictureFormat format) const override;
};

} // namespace disctrace
