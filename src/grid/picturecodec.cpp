#include "grid/picturecodec.h"

#include "grid/imagefolder.h"

#include <algorithm>
#include <cctype>

namespace disctrace {

bool isInk(int red, int green, int blue, int alpha)
{
    // Over white: c' = c * a + 255 * (1 - a). Luma below one half, in whole
    // numbers scaled by 255 * 255 * 10000 so the threshold is exact.
    auto over = [alpha](int c) { return static_cast<long long>(c) * alpha + 255LL * (255 - alpha); };
    const long long luma = 2126 * over(red) + 7152 * over(green) + 722 * over(blue);
    return 2 * luma < 255LL * 255 * 10000;
}

bool endsWithInAnyCase(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size()
           && std::equal(suffix.begin(), suffix.end(), text.end() - std::ptrdiff_t(suffix.size()),
                         [](char s, char c) { return s == std::tolower(static_cast<unsigned char>(c)); });
}

bool isPictureFileName(std::string_view fileName)
{
    for (std::string_view suffix : pictureSuffixes)
        if (fileName.size() > suffix.size() && endsWithInAnyCase(fileName, suffix))
            return true;
    return false;
}

std::optional<PictureFormat> writableFormatOf(std::string_view fileName)
{
    if (!isPictureFileName(fileName))
        return std::nullopt;
    if (endsWithInAnyCase(fileName, ".png"))
        return PictureFormat::Png;
    if (endsWithInAnyCase(fileName, ".bmp"))
        return PictureFormat::Bmp;
    if (endsWithInAnyCase(fileName, ".ppm"))
        return PictureFormat::Ppm;
    return std::nullopt;
}

ImageRead readPicture(const FileBytes& file, const PictureCodec* codec)
{
    ImageRead read;
    read.missing = file.missing;
    if (!file.opened || !file.error.empty()) {
        read.error = file.error;
        return read;
    }
    if (!codec) {
        read.error = "Pictures can't be read here";
        return read;
    }
    PictureRead picture = codec->decode(file.bytes);
    if (!picture.ok) {
        read.error = picture.error;
        return read;
    }
    read.opened = true;
    read.size = picture.cells.size();
    read.cells = picture.cells.indices();
    // Each path cell counts as a line read: a picture without one is an
    // empty image, and the disc is hidden as for an empty file.
    read.lines = int(read.cells.size());
    return read;
}

} // namespace disctrace
