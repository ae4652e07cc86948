// The picture reader on arbitrary bytes: the checks made before decoding
// (the format by content, the header's size, the file's size by it, the
// walk of the format's structure), then Qt's decoder. Whatever decodes is
// within the limits the checks promise, and written back as each format the
// program writes, it reads back as the same cells, plainly blue on white.
#include "fuzzcheck.h"
#include "picture/picturecheck.h"
#include "picture/qtpicturecodec.h"
#include "texts/messages.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace disctrace;

namespace {

// Decoded pictures are kept small, so that each run is quick: the checks
// before decoding see every input whatever its size.
constexpr int maxSide = 512;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Standard error kept: a sanitizer's report inside a decoder must be seen.
    static const QtPictureCodec codec(false);
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    const PictureHeader header = codec.readHeader(bytes);
    const PictureRead read = codec.decode(bytes, maxSide);
    if (!read.ok) {
        FUZZ_CHECK(!reasonString(read.failure).empty());
        FUZZ_CHECK(!read.notAPicture || !header.isPicture());
        return 0;
    }
    // Only a picture of a known format, whole in its structure, within the
    // bounds, decodes.
    FUZZ_CHECK(header.isPicture());
    FUZZ_CHECK(!structureProblem(bytes, header.format).failed());
    FUZZ_CHECK(std::int64_t(size) <= pictureFileLimit(header.size));
    const GridSize decoded = read.cells.size();
    FUZZ_CHECK(decoded.width >= 1 && decoded.width <= maxSide && decoded.height >= 1 && decoded.height <= maxSide);

    for (const PictureFormat format : {PictureFormat::Png, PictureFormat::Bmp, PictureFormat::Ppm}) {
        const std::string written = codec.encode(read.cells, format);
        FUZZ_CHECK(!written.empty());
        const PictureRead again = codec.decode(written, maxSide);
        FUZZ_CHECK(again.ok);
        FUZZ_CHECK(again.plainBlueOnWhite);
        FUZZ_CHECK(again.cells == read.cells);
    }
    return 0;
}
