/*
 * Holds the rules for pictures that need no decoder: which pixel is ink, how many bytes a file may
 * have, and what a file name's suffix says. A picture file is judged in two steps.
 * judgePictureHead sets the limits from the first bytes, then readPicture decodes the bytes that
 * were let through and turns the codec's answer into an ImageRead. The codec is passed in and may
 * be null, which both steps report as a failure of its own.
 */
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
    // Opaque grey 127 gives 127 * 255 * 10000 = 323850000, which doubled is 647700000 and below
    // 650250000, so it is ink. Grey 128 doubles to 652800000 and is not.
    return 2 * luma < 255LL * 255 * 10000;
}

bool endsWithInAnyCase(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size()
           && std::equal(suffix.begin(), suffix.end(), text.end() - std::ptrdiff_t(suffix.size()),
                         [](char s, char c) { return s == std::tolower(static_cast<unsigned char>(c)); });
}

std::int64_t pictureFileLimit(std::optional<GridSize> size)
{
    if (!size)
        return maxPictureFileBytes;
    const std::int64_t pixels = std::int64_t(size->width) * std::int64_t(size->height);
    constexpr std::int64_t slack = std::int64_t(1) << 20;
    // Any side past the bound already makes the product too large.
    return pixels > maxPictureFileBytes ? maxPictureFileBytes : std::min(4 * pixels + slack, maxPictureFileBytes);
}

Failure pictureFileSizeProblem(std::int64_t fileBytes, std::optional<GridSize> size)
{
    const std::int64_t limit = pictureFileLimit(size);
    if (fileBytes <= limit)
        return {};
    // The limit is named with the picture's size only when that size set it; at the general
    // maximum the size explains nothing.
    if (!size || limit == maxPictureFileBytes)
        return Failure::of(FailureReason::TooLargeForPicture);
    Failure f = Failure::of(FailureReason::PictureBytes, fileBytes, limit);
    f.size = *size;
    return f;
}

bool isTextImageName(std::string_view fileName)
{
    return endsWithInAnyCase(fileName, ".txt") || endsWithInAnyCase(fileName, ".dat");
}

std::string pictureStemOf(const std::string& fileName)
{
    // Only one suffix is taken off, so "a.png.jpg" gives "a.png". A name that is nothing but a
    // suffix, such as ".png", stays whole and never yields an empty stem.
    for (std::string_view suffix : pictureSuffixes)
        if (fileName.size() > suffix.size() && endsWithInAnyCase(fileName, suffix))
            return fileName.substr(0, fileName.size() - suffix.size());
    return fileName;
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
    // This also turns away a bare ".png", which the suffix tests below would accept.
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

namespace {

const Failure noCodec = Failure::of(FailureReason::PicturesUnreadable);
const Failure notAnImage = Failure::of(FailureReason::NotAnImage);

} // namespace

HeadJudgement judgePictureHead(const PictureCodec* codec, std::string_view head, std::int64_t fileBytes)
{
    HeadJudgement judged;
    if (!codec) {
        judged.refusal = noCodec;
        return judged;
    }
    if (fileBytes == 0) {
        judged.refusal = Failure::of(FailureReason::PictureEmpty);
        return judged;
    }
    const PictureHeader header = codec->readHeader(head);
    if (!header.isPicture()) {
        judged.refusal = notAnImage;
        return judged;
    }
    judged.maxBytes = pictureFileLimit(header.size);
    // tooLarge is filled in even for a file that fits, by asking about at least one byte over the
    // limit. The caller uses it only when the size passes maxBytes.
    judged.tooLarge = pictureFileSizeProblem(std::max(fileBytes, judged.maxBytes + 1), header.size);
    return judged;
}

ImageRead readPicture(const FileBytes& file, const PictureCodec* codec, int maxSide)
{
    ImageRead read;
    read.missing = file.missing;
    read.notAnImage = file.failure.reason == FailureReason::NotAnImage;
    if (!file.opened || file.failure.failed()) {
        read.failure = file.failure;
        return read;
    }
    if (!codec) {
        read.failure = noCodec;
        return read;
    }
    PictureRead picture = codec->decode(file.bytes, maxSide);
    if (picture.tooLargeSize && picture.tooLargeSize->width <= GridSize::maxSide
        && picture.tooLargeSize->height <= GridSize::maxSide && picture.tooLargeSize->isValid()) {
        // Too large for the caller, not for a picture: its size tells why.
        read.opened = true;
        read.size = *picture.tooLargeSize;
        return read;
    }
    if (!picture.ok) {
        read.notAnImage = picture.notAPicture;
        read.failure = picture.notAPicture ? notAnImage : picture.failure;
        return read;
    }
    read.opened = true;
    // The size is taken before the next line moves the cells away.
    read.size = picture.cells.size();
    read.cells = std::move(picture.cells);
    // Each path cell counts as a line read: a picture without one is an
    // empty image, and the disc is hidden as for an empty file.
    read.lines = int(read.cells.count());
    return read;
}

} // namespace disctrace
