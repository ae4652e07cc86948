#include "window/gif.h"

#include "follower/tracer.h"
#include "grid/imagefolder.h"
#include "window/picture.h"

#include <QFile>
#include <QPainter>

#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace disctrace {

int gifDelayCentiseconds(long long delayMs)
{
    const long long cs = delayMs / 10 + (delayMs % 10 >= 5 ? 1 : 0);
    return int(std::clamp(cs, 2LL, 65535LL));
}

namespace {

// The screen descriptor's 13 bytes come first, then the global palette.
constexpr int paletteOffset = 13;

int appendBytes(GifFileType* gif, const GifByteType* data, int length)
{
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
    return length;
}

QString gifError(int code) { return QString::fromLatin1(GifErrorString(code)); }

} // namespace

struct GifEncoder::Gif {
    GifFileType* file = nullptr;
    ~Gif()
    {
        if (file)
            EGifCloseFile(file, nullptr);
    }
};

GifEncoder::GifEncoder(long long delayMs) : delayCs_(gifDelayCentiseconds(delayMs)) {}

GifEncoder::~GifEncoder() = default;

QString GifEncoder::fail(const QString& why)
{
    if (problem_.isEmpty())
        problem_ = why;
    gif_.reset();
    return problem_;
}

QString GifEncoder::addFrame(const QImage& frame, const QRect& changedArea)
{
    if (!problem_.isEmpty())
        return problem_;
    const QImage rgb = frame.format() == QImage::Format_RGB32 ? frame : frame.convertToFormat(QImage::Format_RGB32);
    const bool first = frames_ == 0;
    if (first) {
        size_ = rgb.size();
        int error = 0;
        gif_ = std::make_unique<Gif>();
        gif_->file = EGifOpen(&bytes_, appendBytes, &error);
        if (!gif_->file)
            return fail(gifError(error));
        EGifSetGifVersion(gif_->file, true);
        // The palette is known only at the end: 256 entries now, their
        // colours put in place by finish().
        ColorMapObject* map = GifMakeMapObject(maxColours, nullptr);
        const int put = EGifPutScreenDesc(gif_->file, size_.width(), size_.height(), 8, 0, map);
        GifFreeMapObject(map);
        static const GifByteType loop[] = {1, 0, 0}; // repeat for ever
        if (put == GIF_ERROR || EGifPutExtensionLeader(gif_->file, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR
            || EGifPutExtensionBlock(gif_->file, 11, "NETSCAPE2.0") == GIF_ERROR
            || EGifPutExtensionBlock(gif_->file, 3, loop) == GIF_ERROR
            || EGifPutExtensionTrailer(gif_->file) == GIF_ERROR)
            return fail(gifError(gif_->file->Error));
        indices_.assign(std::size_t(size_.width()) * std::size_t(size_.height()), 0);
    } else if (rgb.size() != size_) {
        return fail(QStringLiteral("a frame of another size"));
    }

    // Each pixel of the area as its palette index, compared with the last
    // frame's row by row. Outside the area every pixel is as before, of a
    // colour already met, so the palette grows in the order a scan of the
    // whole frame would find its colours.
    const int w = size_.width(), h = size_.height();
    const QRect area = first ? QRect(0, 0, w, h) : changedArea.intersected(QRect(0, 0, w, h));
    const int areaWidth = std::max(0, area.width());
    row_.resize(std::size_t(areaWidth));
    int top = h, bottom = -1, left = w, right = -1;
    // The canvas has a handful of colours, so the last one found is the
    // likeliest next.
    unsigned int lastColour = 0xffffffffu;
    unsigned char lastIndex = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y)) + area.left();
        for (int x = 0; x < areaWidth; ++x) {
            const unsigned int colour = line[x] & 0xffffffu;
            if (colour != lastColour) {
                const auto found = std::find(palette_.begin(), palette_.end(), colour);
                if (found == palette_.end()) {
                    if (palette_.size() == maxColours)
                        return fail(QStringLiteral("the pictures have more than %1 colours").arg(maxColours));
                    palette_.push_back(colour);
                }
                lastColour = colour;
                lastIndex = (unsigned char)(std::find(palette_.begin(), palette_.end(), colour) - palette_.begin());
            }
            row_[std::size_t(x)] = lastIndex;
        }
        unsigned char* kept = indices_.data() + std::size_t(y) * std::size_t(w) + std::size_t(area.left());
        if (std::memcmp(kept, row_.data(), std::size_t(areaWidth)) == 0)
            continue;
        top = std::min(top, y);
        bottom = y;
        int x0 = 0;
        while (kept[x0] == row_[std::size_t(x0)])
            ++x0;
        int x1 = areaWidth - 1;
        while (kept[x1] == row_[std::size_t(x1)])
            --x1;
        left = std::min(left, area.left() + x0);
        right = std::max(right, area.left() + x1);
        std::memcpy(kept, row_.data(), std::size_t(areaWidth));
    }

    // The rectangle that changed; a frame that changed nothing still holds
    // a pixel, so every frame keeps its place and its delay.
    QRect changed = QRect(0, 0, w, h);
    if (!first)
        changed = bottom < 0 ? QRect(0, 0, 1, 1) : QRect(QPoint(left, top), QPoint(right, bottom));

    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = delayCs_;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const int length = int(EGifGCBToExtension(&control, extension));
    GifFileType* file = gif_->file;
    if (EGifPutExtension(file, GRAPHICS_EXT_FUNC_CODE, length, extension) == GIF_ERROR
        || EGifPutImageDesc(file, changed.x(), changed.y(), changed.width(), changed.height(), false, nullptr)
               == GIF_ERROR)
        return fail(gifError(file->Error));
    for (int y = changed.top(); y <= changed.bottom(); ++y) {
        unsigned char* row = indices_.data() + std::size_t(y) * std::size_t(w) + std::size_t(changed.x());
        if (EGifPutLine(file, row, changed.width()) == GIF_ERROR)
            return fail(gifError(file->Error));
    }
    lastRect_ = changed;
    ++frames_;
    return {};
}

QByteArray GifEncoder::finish(QString* problem)
{
    if (problem_.isEmpty() && frames_ == 0)
        problem_ = QStringLiteral("no frames");
    if (problem_.isEmpty()) {
        int error = 0;
        const int closed = EGifCloseFile(gif_->file, &error);
        gif_->file = nullptr;
        gif_.reset();
        if (closed == GIF_ERROR)
            problem_ = gifError(error);
    }
    if (!problem_.isEmpty()) {
        if (problem)
            *problem = problem_;
        return {};
    }
    for (std::size_t k = 0; k < palette_.size(); ++k) {
        char* rgb = bytes_.data() + paletteOffset + 3 * k;
        rgb[0] = char(palette_[k] >> 16);
        rgb[1] = char(palette_[k] >> 8);
        rgb[2] = char(palette_[k]);
    }
    return std::exchange(bytes_, {});
}

namespace {

// An empty text or the reason naming the file.
std::string writeGifBytes(GifEncoder& encoder, const std::string& path)
{
    const bool toStdout = path == "-";
    QString problem;
    const QByteArray bytes = encoder.finish(&problem);
    if (!problem.isEmpty())
        return (toStdout ? std::string("Could not write the standard output")
                         : "Could not write the file \"" + path + "\"")
               + ": the GIF encoder failed: " + problem.toStdString();
    const std::string data(bytes.constData(), std::size_t(bytes.size()));
    const WriteResult r = toStdout ? ImageFolder::writeDescriptor(STDOUT_FILENO, "the standard output", data)
                                   : ImageFolder::writeFile(path, data);
    return r.error;
}

// One picture, kept from frame to frame: after a step the record of the run
// names the cells and ring squares it changed, and only they are drawn again
// and handed to the encoder, so a frame costs what the step changed. Without
// that (no record, or one that stopped at its cap) the picture is drawn
// whole.
class TraceGif : public AnimationWriter {
public:
    explicit TraceGif(long long delayMs) : encoder_(delayMs) {}
    void addFrame(const Tracer& tracer) override
    {
        // The record's frame the tracer is at; a frame drawn while none is
        // open stands for frame 0 of the next run's.
        const RunRecord& record = tracer.record();
        const int k = record.isOpen() ? record.frameCount() - 1 : 0;
        QRect changed;
        if (!picture_.isNull() && k > 0 && k == shown_ + 1) {
            changed = repaint(tracer.grid(), tracer.disc(), record.changedArea(k));
        } else {
            picture_ = renderRunPicture(tracer.grid(), tracer.disc());
            changed = picture_.rect();
        }
        shown_ = k;
        encoder_.addFrame(picture_, changed);
    }
    std::string write(const std::string& path) override { return writeGifBytes(encoder_, path); }

private:
    // Draws the area again as a whole picture would show it; returns the
    // pixels that may have changed.
    QRect repaint(const CellGrid& grid, const Disc& disc, const CellArea& area)
    {
        if (area.isEmpty())
            return {};
        const int cellPixels = pictureCellPixels(grid.size());
        const int origin = CellGrid::marginCells * cellPixels;
        // A square's outline is drawn inside it; a pixel more all round
        // leaves room for the rasteriser's rounding.
        const QRect dirty = QRect(origin + area.left * cellPixels, origin + area.top * cellPixels,
                                  (area.right - area.left + 1) * cellPixels, (area.bottom - area.top + 1) * cellPixels)
                                .adjusted(-1, -1, 1, 1)
                                .intersected(picture_.rect());
        const PictureColours colours;
        QPainter painter(&picture_);
        painter.setClipRect(dirty);
        painter.fillRect(dirty, colours.background);
        // Every cell and square that may reach into dirty is drawn again, in
        // the order of a whole picture; the clip keeps the rest as it is.
        paintModel(painter, grid, disc, dirty.adjusted(-1, -1, 1, 1), colours.cellBorder,
                   PixelGeometry(grid, cellPixels));
        return dirty;
    }

    GifEncoder encoder_;
    QImage picture_;
    int shown_ = 0; // the record's frame the picture shows
};

} // namespace

QString writeGif(int frameCount, const std::function<QImage(int)>& frameAt, long long delayMs, const QString& path)
{
    GifEncoder encoder(delayMs);
    for (int k = 0; k < frameCount; ++k)
        if (!encoder.addFrame(frameAt(k)).isEmpty())
            break; // finish() tells why
    return QString::fromStdString(writeGifBytes(encoder, QFile::encodeName(path).toStdString()));
}

std::unique_ptr<AnimationWriter> makeTraceGif(long long delayMs) { return std::make_unique<TraceGif>(delayMs); }

} // namespace disctrace
