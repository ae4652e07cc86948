#include "picture/qtpicturecodec.h"

#include "picture/picturecheck.h"
#include "picture/pngrows.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QStringList>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

namespace disctrace {

namespace {

constexpr QRgb plainWhite = 0xffffffffu;
constexpr QRgb plainBlue = 0xff0000ffu;

bool isInkPixel(QRgb p) { return isInk(qRed(p), qGreen(p), qBlue(p), qAlpha(p)); }

std::uint32_t reversedBits(std::uint32_t byte)
{
    byte = (byte & 0xf0u) >> 4 | (byte & 0x0fu) << 4;
    byte = (byte & 0xccu) >> 2 | (byte & 0x33u) << 2;
    return (byte & 0xaau) >> 1 | (byte & 0x55u) << 1;
}

bool tooLarge(GridSize size, int maxSide) { return size.width > maxSide || size.height > maxSide; }

Failure tooLargeReason(GridSize size, int maxSide)
{
    Failure f = Failure::of(FailureReason::PictureSide, 0, maxSide);
    f.size = size;
    return f;
}

// Qt's reason, begun in lower case to follow the words before it.
Failure unreadableReason(const QString& qtReason)
{
    QString reason = qtReason;
    if (!reason.isEmpty())
        reason[0] = reason[0].toLower();
    return Failure::ofSystem(reason.toStdString(), FailureReason::PictureUndecodable);
}

// Pictures of at most 256 colours (palettes, greys): each colour is judged
// once, then every pixel is a look-up.
void readIndexed(const QImage& image, PictureRead& read)
{
    const bool grey = image.format() == QImage::Format_Grayscale8;
    const QList<QRgb> table = image.colorTable();
    const int colours = grey ? 256 : int(std::min<qsizetype>(table.size(), 256));
    // An index past the palette names no colour: neither ink nor plain.
    std::array<bool, 256> ink{}, plain{};
    for (int i = 0; i < colours; ++i) {
        const QRgb colour = grey ? qRgb(i, i, i) : table[i];
        ink[std::size_t(i)] = isInkPixel(colour);
        plain[std::size_t(i)] = colour == plainWhite || colour == plainBlue;
    }
    const int width = image.width();
    bool allPlain = true;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        const int rowStart = y * width;
        for (int x = 0; x < width; ++x) {
            const uchar index = line[x];
            allPlain &= plain[index];
            if (ink[index])
                read.cells.set(rowStart + x);
        }
    }
    read.plainBlueOnWhite = allPlain;
}

// One bit a pixel, as most pictures of paths are and as the program writes
// them: whole bytes at a time, each colour judged once.
void readOneBit(const QImage& image, PictureRead& read)
{
    const QList<QRgb> table = image.colorTable();
    bool ink[2]{}, plain[2]{}; // a bit past the palette names no colour: neither
    for (int v = 0; v < 2 && v < table.size(); ++v) {
        ink[v] = isInkPixel(table[v]);
        plain[v] = table[v] == plainWhite || table[v] == plainBlue;
    }
    const bool highBitFirst = image.format() == QImage::Format_Mono;
    const int width = image.width();
    bool seen[2]{};
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        const int rowStart = y * width;
        for (int x = 0; x < width; x += 8) {
            // Paper is nearly every pixel: 64 of them at a time where bit 0 is.
            if (!ink[0] && width - x >= 64) {
                std::uint64_t eight = 0;
                std::memcpy(&eight, line + (x >> 3), sizeof eight);
                if (eight == 0) {
                    seen[0] = true;
                    x += 56;
                    continue;
                }
            }
            std::uint32_t ones = line[x >> 3];
            if (highBitFirst)
                ones = reversedBits(ones);
            const std::uint32_t inRow = width - x >= 8 ? 0xffu : (1u << (width - x)) - 1;
            ones &= inRow;
            const std::uint32_t zeros = ~ones & inRow;
            seen[0] |= zeros != 0;
            seen[1] |= ones != 0;
            for (std::uint32_t inked = (ink[0] ? zeros : 0) | (ink[1] ? ones : 0); inked != 0; inked &= inked - 1)
                read.cells.set(rowStart + x + std::countr_zero(inked));
        }
    }
    read.plainBlueOnWhite = (!seen[0] || plain[0]) && (!seen[1] || plain[1]);
}

// 32-bit pixels, not premultiplied; opaque is or-ed into each, the alpha of
// a format without one.
void readTrueColour(const QImage& image, QRgb opaque, PictureRead& read)
{
    const int width = image.width();
    bool allPlain = true;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        const int rowStart = y * width;
        for (int x = 0; x < width; ++x) {
            const QRgb p = line[x] | opaque;
            if (p == plainWhite) // the paper, nearly every pixel
                continue;
            allPlain &= p == plainBlue;
            if (isInkPixel(p))
                read.cells.set(rowStart + x);
        }
    }
    read.plainBlueOnWhite = allPlain;
}


// The formats read, as Qt names them.
constexpr std::string_view readFormats[] = {"png", "jpeg", "bmp", "gif", "pbm", "pgm", "ppm", "xbm", "tiff", "webp"};

// Qt's decoders and the libraries under them say what they find on
// standard error (libpng and libtiff write there themselves); the program
// says why it refuses a picture in its own words. While one lives, Qt's
// messages are kept for the decoding to look at, and, quiet, neither they
// nor anything written to standard error are shown.
class QuietDecoding {
public:
    // Pictures decode on several threads at once: the handler and standard
    // error are the process's, taken by the first decoding and given back by
    // the last, while each thread keeps its own messages.
    explicit QuietDecoding(bool quiet) : quiet_(quiet), outerKept_(kept_), outerShowing_(showing_)
    {
        const std::lock_guard lock(mutex_);
        if (users_++ == 0)
            previous_ = qInstallMessageHandler(&QuietDecoding::keep);
        kept_ = &messages_;
        showing_ = !quiet_;
        if (!quiet_ || quietUsers_++ > 0)
            return;
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0)
            ::dup2(null, STDERR_FILENO);
        if (null >= 0)
            ::close(null);
    }
    ~QuietDecoding()
    {
        const std::lock_guard lock(mutex_);
        kept_ = outerKept_;
        showing_ = outerShowing_;
        if (quiet_ && --quietUsers_ == 0) {
            std::fflush(stderr);
            if (saved_ >= 0) {
                ::dup2(saved_, STDERR_FILENO);
                ::close(saved_);
                saved_ = -1;
            }
        }
        if (--users_ == 0)
            qInstallMessageHandler(previous_);
    }
    QuietDecoding(const QuietDecoding&) = delete;
    QuietDecoding& operator=(const QuietDecoding&) = delete;

    // Whether a message so far says this, in any case.
    bool said(QLatin1StringView text) const
    {
        return std::any_of(messages_.begin(), messages_.end(),
                           [&](const QString& m) { return m.contains(text, Qt::CaseInsensitive); });
    }

private:
    static void keep(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (kept_)
            kept_->append(message);
        if (showing_ && previous_)
            previous_(type, context, message);
        else if (showing_)
            std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    }

    static inline std::mutex mutex_;
    static inline int users_ = 0;      // decodings under way
    static inline int quietUsers_ = 0; // of them, those that silence standard error
    static inline int saved_ = -1;     // standard error while silenced
    static inline QtMessageHandler previous_ = nullptr;
    static inline thread_local QStringList* kept_ = nullptr;
    static inline thread_local bool showing_ = false;
    bool quiet_;
    QStringList* outerKept_;
    bool outerShowing_;
    QStringList messages_;
};

QByteArray byteArrayOf(std::string_view bytes) { return QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size())); }

} // namespace

PictureHeader QtPictureCodec::readHeader(std::string_view head) const
{
    PictureHeader header;
    QByteArray data = byteArrayOf(head);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    // By content alone: each of Qt's handlers looks at the first bytes.
    QByteArray format = QImageReader::imageFormat(&buffer);
    // Qt's names of the raw forms of PBM, PGM and PPM.
    if (format.endsWith("raw"))
        format.chop(3);
    if (std::find(std::begin(readFormats), std::end(readFormats), format.toStdString()) == std::end(readFormats))
        return header;
    header.format = format.toStdString();
    header.size = headerSizeOf(head, header.format);
    if (!header.size && (header.format == "tiff" || header.format == "webp")) {
        // The headers of these Qt reads without decoding their pixels.
        const QuietDecoding quiet(quiet_);
        buffer.seek(0);
        QImageReader reader(&buffer, format);
        const QSize size = reader.size();
        if (size.isValid())
            header.size = GridSize{size.width(), size.height()};
    }
    return header;
}

PictureRead QtPictureCodec::decode(const std::string& bytes, int maxSide) const
{
    PictureRead read;
    if (bytes.empty()) {
        read.failure = Failure::of(FailureReason::PictureEmpty);
        return read;
    }
    maxSide = std::min(maxSide, GridSize::maxSide);
    // Judged before any decoder sees the bytes: the format by content, the
    // size from the header, the file's size by that, then the structure.
    const PictureHeader header = readHeader(bytes);
    if (!header.isPicture()) {
        read.notAPicture = true;
        read.failure = Failure::of(FailureReason::NotAnImage);
        return read;
    }
    const auto refuseTooLarge = [&](GridSize size) {
        read.failure = tooLargeReason(size, maxSide);
        read.tooLargeSize = size;
        return read;
    };
    if (header.size && tooLarge(*header.size, maxSide))
        return refuseTooLarge(*header.size);
    if (Failure problem = pictureFileSizeProblem(std::int64_t(bytes.size()), header.size); problem.failed()) {
        read.failure = std::move(problem);
        return read;
    }
    if (Failure problem = structureProblem(bytes, header.format); problem.failed()) {
        read.failure = std::move(problem);
        return read;
    }

    // A PNG is judged row by row as it is decoded, never held whole.
    if (header.format == "png" && readPngRows(bytes, read)) {
        read.ok = true;
        return read;
    }

    // A header may claim any size; Qt refuses to allocate more than this
    // for the pixels whatever it claims. The limit is Qt's, for every reader.
    QImageReader::setAllocationLimit(allocationLimitMegabytes);
    const QuietDecoding quiet(quiet_);
    QByteArray data = byteArrayOf(bytes);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, QByteArray::fromStdString(header.format));
    // A photograph turned as its camera says (EXIF orientation).
    reader.setAutoTransform(true);
    // The size as Qt reads it from the header, where it does.
    if (reader.supportsOption(QImageIOHandler::Size)) {
        const QSize claimed = reader.size();
        if (claimed.isValid() && tooLarge({claimed.width(), claimed.height()}, maxSide))
            return refuseTooLarge({claimed.width(), claimed.height()});
    }
    QImage image;
    if (!reader.read(&image)) {
        read.failure = unreadableReason(reader.errorString());
        return read;
    }
    // libjpeg fills what a scan lacks with grey and only warns.
    if (quiet.said(QLatin1StringView("premature end"))) {
        read.failure = Failure::of(FailureReason::JpegScansEndEarly);
        return read;
    }
    if (tooLarge({image.width(), image.height()}, maxSide))
        return refuseTooLarge({image.width(), image.height()});

    read.cells = EdgeCells(GridSize{image.width(), image.height()});
    switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        readOneBit(image, read);
        break;
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
        readIndexed(image, read);
        break;
    case QImage::Format_RGB32:
        readTrueColour(image, 0xff000000u, read);
        break;
    case QImage::Format_ARGB32:
        readTrueColour(image, 0, read);
        break;
    default:
        readTrueColour(image.convertToFormat(QImage::Format_ARGB32), 0, read);
        break;
    }
    read.ok = true;
    return read;
}

std::string QtPictureCodec::encode(const EdgeCells& cells, PictureFormat format) const
{
    QImage image(cells.width(), cells.height(), QImage::Format_Mono);
    if (image.isNull())
        return {};
    image.setColorTable({plainWhite, plainBlue});
    image.fill(0);
    // Paths are sparse: set their bits, not a test of every cell.
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const int width = cells.width();
    for (int i : cells.indices()) {
        const int x = i % width;
        bits[(i / width) * stride + (x >> 3)] |= uchar(0x80u >> (x & 7)); // the first pixel in the high bit
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    const char* const formatNames[] = {"png", "bmp", "ppm"};
    QImageWriter writer(&buffer, formatNames[int(format)]);
    // The most compression: on a sparse path also the quickest.
    if (format == PictureFormat::Png)
        writer.setCompression(100);
    if (!writer.write(image))
        return {};
    return png.toStdString();
}

} // namespace disctrace
