#pragma once
#include "grid/picturecodec.h"

namespace disctrace {

// The program's pictures, read and written with Qt's image plugins: any
// format Qt reads (PNG, JPEG, BMP, PPM, ...), PNG written.
class QtPictureCodec : public PictureCodec {
public:
    // Qt's allocation limit for one decoded picture, in megabytes: the
    // largest picture allowed (4096 a side) at the widest pixel Qt decodes
    // to (8 bytes), so no header can make Qt take more.
    static constexpr int allocationLimitMegabytes = 128;

    PictureRead decode(const std::string& bytes) const override;
    // A one-bit palette PNG of white and blue; empty if Qt can't write it.
    std::string encodePng(const EdgeCells& cells) const override;
};

} // namespace disctrace
