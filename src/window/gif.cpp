#include "window/gif.h"

#include "follower/tracer.h"
#include "grid/imagefolder.h"
#include "window/picture.h"

#include <QFile>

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

QString GifEncoder::addFrame(const QImage& frame)
{
    if (!problem_.isEmpty())
        return problem_;
    const QImage rgb = frame.format() == QImage::Format_RGB32 ? frame : frame.convertToFormat(QImage::Format_RGB32);
    if (frames_ == 0) {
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
        previous_.assign(std::size_t(size_.width()) * std::size_t(size_.height()), 0);
    } else if (rgb.size() != size_) {
        return fail(QStringLiteral("a frame of another size"));
    }

    // Each pixel as its palette index; the canvas has a handful of colours,
    // so the last one found is the likeliest next.
    const int w = size_.width(), h = size_.height();
    current_.resize(previous_.size());
    unsigned int lastColour = 0xffffffffu;
    unsigned char lastIndex = 0;
    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        unsigned char* out = current_.data() + std::size_t(y) * std::size_t(w);
        for (int x = 0; x < w; ++x) {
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
            out[x] = lastIndex;
        }
    }

    // The rectangle that changed; a frame that changed nothing still holds
    // a pixel, so every frame keeps its place and its delay.
    QRect changed = QRect(0, 0, w, h);
    if (frames_ > 0) {
        int top = h, bottom = -1, left = w, right = -1;
        for (int y = 0; y < h; ++y) {
            const unsigned char* a = previous_.data() + std::size_t(y) * std::size_t(w);
            const unsigned char* b = current_.data() + std::size_t(y) * std::size_t(w);
            if (std::memcmp(a, b, std::size_t(w)) == 0)
                continue;
            top = std::min(top, y);
            bottom = y;
            int x0 = 0;
            while (a[x0] == b[x0])
                ++x0;
            int x1 = w - 1;
            while (a[x1] == b[x1])
                --x1;
            left = std::min(left, x0);
            right = std::max(right, x1);
        }
        changed = bottom < 0 ? QRect(0, 0, 1, 1) : QRect(QPoint(left, top), QPoint(right, bottom));
    }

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
        unsigned char* row = current_.data() + std::size_t(y) * std::size_t(w) + std::size_t(changed.x());
        if (EGifPutLine(file, row, changed.width()) == GIF_ERROR)
            return fail(gifError(file->Error));
    }
    std::swap(previous_, current_);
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

class TraceGif : public AnimationWriter {
public:
    explicit TraceGif(long long delayMs) : encoder_(delayMs) {}
    void addFrame(const Tracer& tracer) override { encoder_.addFrame(renderRunPicture(tracer.grid(), tracer.disc())); }
    std::string write(const std::string& path) override { return writeGifBytes(encoder_, path); }

private:
    GifEncoder encoder_;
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
