#include "picture/gif.h"

#include "follower/tracer.h"
#include "grid/imagefolder.h"
#include "texts/messages.h"
#include "picture/byteruns.h"
#include "picture/picture.h"

#include <QCoreApplication>
#include <QFile>

#include <fcntl.h>
#include <gif_lib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace disctrace {

int gifDelayCentiseconds(long long delayMs)
{
    const long long cs = delayMs / 10 + (delayMs % 10 >= 5 ? 1 : 0);
    return int(std::clamp(cs, 2LL, 65535LL));
}

namespace {

// giflib hands out a frame's bytes a few at a time: a plain buffer takes
// them at the cost of a copy.
int appendBytes(GifFileType* gif, const GifByteType* data, int length)
{
    auto* bytes = static_cast<std::vector<char>*>(gif->UserData);
    bytes->insert(bytes->end(), reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + length);
    return length;
}

QByteArray byteArrayOf(const std::vector<char>& bytes) { return QByteArray(bytes.data(), qsizetype(bytes.size())); }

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

GifEncoder::GifEncoder(long long delayMs, std::vector<unsigned int> palette)
    : delayCs_(gifDelayCentiseconds(delayMs)), paletteGiven_(true), palette_(std::move(palette))
{
}

// The file is closed first: closing writes its end into bytes_, which the
// members' own order would free before it.
GifEncoder::~GifEncoder() { gif_.reset(); }

QString GifEncoder::fail(const QString& why)
{
    if (problem_.isEmpty())
        problem_ = why;
    gif_.reset();
    return problem_;
}

int GifEncoder::paletteIndex(unsigned int colour)
{
    const auto found = std::find(palette_.begin(), palette_.end(), colour);
    if (found != palette_.end())
        return int(found - palette_.begin());
    if (palette_.size() == maxColours)
        return -1;
    palette_.push_back(colour);
    return int(palette_.size()) - 1;
}

QString GifEncoder::tooManyColours()
{
    return fail(QCoreApplication::translate("Messages", "the pictures have more than %1 colours").arg(maxColours));
}

QString GifEncoder::addFrame(const QImage& frame, const QRect& changedArea)
{
    if (!problem_.isEmpty())
        return problem_;
    const QImage rgb = frame.format() == QImage::Format_RGB32 ? frame : frame.convertToFormat(QImage::Format_RGB32);
    // The canvas has a handful of colours, so the last one found is the
    // likeliest next.
    unsigned int lastColour = 0xffffffffu;
    unsigned char lastIndex = 0;
    return encodeFrame(rgb.size(), changedArea, [&](int y, int left, int width, unsigned char* row) {
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y)) + left;
        for (int x = 0; x < width; ++x) {
            const unsigned int colour = line[x] & 0xffffffu;
            if (colour != lastColour) {
                const int index = paletteIndex(colour);
                if (index < 0)
                    return false;
                lastColour = colour;
                lastIndex = (unsigned char)index;
            }
            row[x] = lastIndex;
        }
        return true;
    });
}

// The frame is compared with the last one as inks, each ink taken as the
// first of its colour: two inks of one colour are one palette index. Only
// the rectangle that changed is turned into indices, in the order of its
// rows, which meets the colours new to the palette in the order a scan of
// the whole area would: none is outside the rectangle, as every pixel there
// is as before.
QString GifEncoder::addFrame(const IndexPicture& frame, const QRect& changedArea, const std::array<Rgb, inkCount>& colours)
{
    if (!problem_.isEmpty())
        return problem_;
    const bool first = frames_ == 0;
    if (first) {
        if (QString why = start(frame.size()); !why.isEmpty())
            return why;
        inkFrames_ = true;
        inkColours_ = colours;
        inkIndex_.fill(-1);
        for (int ink = 0; ink < inkCount; ++ink)
            firstOfColour_[std::size_t(ink)] = (unsigned char)(std::find(colours.begin(), colours.end(), colours[std::size_t(ink)]) - colours.begin());
    } else if (!inkFrames_ || colours != inkColours_) {
        return fail(QCoreApplication::translate("Messages", "a frame of another kind"));
    } else if (frame.size() != size_) {
        return fail(QCoreApplication::translate("Messages", "a frame of another size"));
    }
    const auto& canonical = firstOfColour_;
    const int w = size_.width(), h = size_.height();
    QRect changed(0, 0, w, h);
    if (!first) {
        const QRect area = changedArea.intersected(QRect(0, 0, w, h));
        const int areaWidth = std::max(0, area.width());
        int top = h, bottom = -1, left = w, right = -1;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            unsigned char* kept = indices_.data() + std::size_t(y) * std::size_t(w) + std::size_t(area.left());
            const unsigned char* now = frame.line(y) + area.left();
            int x0 = 0;
            while (x0 < areaWidth && kept[x0] == canonical[now[x0]])
                ++x0;
            if (x0 == areaWidth)
                continue;
            int x1 = areaWidth - 1;
            while (kept[x1] == canonical[now[x1]])
                --x1;
            for (int x = x0; x <= x1; ++x)
                kept[x] = canonical[now[x]];
            top = std::min(top, y);
            bottom = y;
            left = std::min(left, area.left() + x0);
            right = std::max(right, area.left() + x1);
        }
        // A frame that changed nothing still holds a pixel, so every frame
        // keeps its place and its delay.
        changed = bottom < 0 ? QRect(0, 0, 1, 1) : QRect(QPoint(left, top), QPoint(right, bottom));
    }
    row_.resize(std::size_t(changed.width()));
    bool full = false;
    const QString why = putFrame(changed, [&](int y) -> const unsigned char* {
        unsigned char* inks = indices_.data() + std::size_t(y) * std::size_t(w) + std::size_t(changed.x());
        // The first frame is kept as it is written: a row of a picture is a
        // few runs of one ink each.
        if (first) {
            const unsigned char* now = frame.line(y);
            for (int x = 0; x < w;) {
                const int end = x + 1 + sameRun(now + x + 1, now[x], w - x - 1);
                std::memset(inks + x, canonical[now[x]], std::size_t(end - x));
                x = end;
            }
        }
        // The ink's palette index, found on its first use; -1 when full.
        const auto indexOf = [&](unsigned char ink) {
            int& index = inkIndex_[ink];
            if (index < 0)
                index = paletteIndex(colours[ink]);
            full = index < 0;
            return index;
        };
        const int width = changed.width();
        if (width > 64) {
            for (int x = 0; x < width;) {
                const unsigned char ink = inks[x];
                const int index = indexOf(ink);
                if (full)
                    return nullptr;
                const int end = x + 1 + sameRun(inks + x + 1, ink, width - x - 1);
                std::memset(row_.data() + x, index, std::size_t(end - x));
                x = end;
            }
            return row_.data();
        }
        // A step's row, a few pixels long.
        for (int x = 0; x < width; ++x) {
            const int index = indexOf(inks[x]);
            if (full)
                return nullptr;
            row_[std::size_t(x)] = (unsigned char)index;
        }
        return row_.data();
    });
    return full ? tooManyColours() : why;
}

QString GifEncoder::start(QSize size)
{
    size_ = size;
    int error = 0;
    gif_ = std::make_unique<Gif>();
    gif_->file = EGifOpen(&bytes_, appendBytes, &error);
    if (!gif_->file)
        return fail(gifError(error));
    EGifSetGifVersion(gif_->file, true);
    // The palette is known only at the end: 256 entries now, their
    // colours put in place by finish().
    ColorMapObject* map = GifMakeMapObject(maxColours, nullptr);
    if (map && paletteGiven_)
        for (std::size_t k = 0; k < palette_.size() && k < std::size_t(maxColours); ++k)
            map->Colors[k] = {GifByteType(palette_[k] >> 16), GifByteType(palette_[k] >> 8), GifByteType(palette_[k])};
    const int put = EGifPutScreenDesc(gif_->file, size_.width(), size_.height(), 8, 0, map);
    GifFreeMapObject(map);
    static const GifByteType loop[] = {1, 0, 0}; // repeat for ever
    if (put == GIF_ERROR || EGifPutExtensionLeader(gif_->file, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR
        || EGifPutExtensionBlock(gif_->file, 11, "NETSCAPE2.0") == GIF_ERROR
        || EGifPutExtensionBlock(gif_->file, 3, loop) == GIF_ERROR
        || EGifPutExtensionTrailer(gif_->file) == GIF_ERROR)
        return fail(gifError(gif_->file->Error));
    indices_.assign(std::size_t(size_.width()) * std::size_t(size_.height()), 0);
    return {};
}

template <typename RowAt>
QString GifEncoder::putFrame(const QRect& changed, RowAt&& rowAt)
{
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
        const unsigned char* row = rowAt(y);
        if (!row)
            return {}; // the caller's failure
        if (EGifPutLine(file, const_cast<GifByteType*>(row), changed.width()) == GIF_ERROR)
            return fail(gifError(file->Error));
    }
    lastRect_ = changed;
    ++frames_;
    return {};
}

template <typename ToIndices>
QString GifEncoder::encodeFrame(QSize size, const QRect& changedArea, ToIndices&& toIndices)
{
    const bool first = frames_ == 0;
    if (first) {
        if (QString why = start(size); !why.isEmpty())
            return why;
    } else if (inkFrames_) {
        return fail(QCoreApplication::translate("Messages", "a frame of another kind"));
    } else if (size != size_) {
        return fail(QCoreApplication::translate("Messages", "a frame of another size"));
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
    for (int y = area.top(); y <= area.bottom(); ++y) {
        if (!toIndices(y, area.left(), areaWidth, row_.data()))
            return tooManyColours();
        unsigned char* kept = indices_.data() + std::size_t(y) * std::size_t(w) + std::size_t(area.left());
        const unsigned char* now = row_.data();
        int x0 = areaWidth, x1 = -1;
        if (areaWidth > 64) {
            if (std::memcmp(kept, now, std::size_t(areaWidth)) == 0)
                continue;
            for (x0 = 0; kept[x0] == now[x0];)
                ++x0;
            for (x1 = areaWidth - 1; kept[x1] == now[x1];)
                --x1;
            std::memcpy(kept + x0, now + x0, std::size_t(x1 - x0 + 1));
        } else {
            // A step's row, a few pixels long: kept in the same pass that
            // finds where it changed.
            for (int x = 0; x < areaWidth; ++x) {
                if (kept[x] != now[x]) {
                    x0 = std::min(x0, x);
                    x1 = x;
                    kept[x] = now[x];
                }
            }
            if (x1 < 0)
                continue;
        }
        top = std::min(top, y);
        bottom = y;
        left = std::min(left, area.left() + x0);
        right = std::max(right, area.left() + x1);
    }

    // The rectangle that changed; a frame that changed nothing still holds
    // a pixel, so every frame keeps its place and its delay.
    QRect changed = QRect(0, 0, w, h);
    if (!first)
        changed = bottom < 0 ? QRect(0, 0, 1, 1) : QRect(QPoint(left, top), QPoint(right, bottom));

    return putFrame(changed, [this, w, &changed](int y) {
        return indices_.data() + std::size_t(y) * std::size_t(w) + std::size_t(changed.x());
    });
}

QByteArray GifEncoder::finish(QString* problem)
{
    if (problem_.isEmpty() && frames_ == 0)
        problem_ = QCoreApplication::translate("Messages", "no frames");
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
    QByteArray bytes = byteArrayOf(bytes_);
    bytes_ = {};
    if (!bytesTaken_)
        bytes.replace(paletteOffset, 3 * maxColours, paletteBytes(palette_));
    return bytes;
}

QByteArray GifEncoder::takeBytes()
{
    bytesTaken_ = true;
    QByteArray taken = byteArrayOf(bytes_);
    // The next bytes come in as many: the room stays for them.
    bytes_.clear();
    return taken;
}

QByteArray GifEncoder::paletteBytes(const std::vector<unsigned int>& palette)
{
    QByteArray bytes(3 * maxColours, '\0');
    for (std::size_t k = 0; k < palette.size() && k < std::size_t(maxColours); ++k) {
        bytes[qsizetype(3 * k)] = char(palette[k] >> 16);
        bytes[qsizetype(3 * k + 1)] = char(palette[k] >> 8);
        bytes[qsizetype(3 * k + 2)] = char(palette[k]);
    }
    return bytes;
}

namespace {

std::string encoderFailure(const std::string& path, const QString& why)
{
    return pictureWriteFailure(path, Failure::ofSystem(why.toStdString(), FailureReason::GifEncoderFailed));
}

// An empty text, or the failure's sentence.
std::string written(const WriteResult& r) { return r ? std::string() : failureString(r.failure); }

// An empty text or the reason naming the file.
std::string writeGifBytes(GifEncoder& encoder, const std::string& path)
{
    const bool toStdout = path == "-";
    QString problem;
    const QByteArray bytes = encoder.finish(&problem);
    if (!problem.isEmpty())
        return encoderFailure(path, problem);
    const std::string data(bytes.constData(), std::size_t(bytes.size()));
    const WriteResult r = toStdout ? ImageFolder::writeDescriptor(STDOUT_FILENO, "the standard output", data)
                                   : ImageFolder::writeFile(path, data);
    return written(r);
}

// A regular file (or a name with none yet) written as the animation is
// made: into a temporary file beside it, synced and renamed over it once
// whole, as ImageFolder::writeFile does with bytes it holds. A failure
// leaves no file, and the old one as it was.
class StreamedFile {
public:
    // None, and no error, for what can't be written so (a device, a FIFO, a
    // folder, a link to nothing): ImageFolder::writeFile says what it does
    // with that.
    static std::unique_ptr<StreamedFile> open(const std::string& path, std::string& error)
    {
        struct stat st {};
        std::optional<mode_t> mode;
        std::string target = path;
        if (::stat(path.c_str(), &st) == 0) {
            if (!S_ISREG(st.st_mode))
                return nullptr;
            char* real = ::realpath(path.c_str(), nullptr);
            if (!real) {
                error = failure(path, errno);
                return nullptr;
            }
            target = real;
            std::free(real);
            if (::access(target.c_str(), W_OK) != 0) {
                error = failure(path, errno);
                return nullptr;
            }
            mode = st.st_mode;
        } else if (errno != ENOENT || ::lstat(path.c_str(), &st) == 0) {
            return nullptr;
        }
        const std::size_t slash = target.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
        auto file = std::unique_ptr<StreamedFile>(new StreamedFile(path, target));
        for (int attempt = 1; file->fd_ < 0; ++attempt) {
            file->temporary_ = folder + ImageFolder::temporaryName();
            file->fd_ = ::open(file->temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (file->fd_ < 0 && (errno != EEXIST || attempt == 100)) {
                error = failure(path, errno);
                return nullptr;
            }
        }
        if (mode)
            ::fchmod(file->fd_, *mode & 0777);
        return file;
    }
    ~StreamedFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (!committed_)
            ::unlink(temporary_.c_str());
    }
    // Empty, or the reason naming the file.
    std::string write(const QByteArray& bytes, off_t at = -1)
    {
        for (qsizetype done = 0; done < bytes.size();) {
            const ssize_t n = at < 0 ? ::write(fd_, bytes.constData() + done, std::size_t(bytes.size() - done))
                                     : ::pwrite(fd_, bytes.constData() + done, std::size_t(bytes.size() - done),
                                                at + off_t(done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return failure(path_, n < 0 ? errno : ENOSPC);
            done += n;
        }
        return {};
    }
    std::string commit()
    {
        int error = ::fsync(fd_) != 0 ? errno : 0;
        if (::close(fd_) != 0 && !error)
            error = errno;
        fd_ = -1;
        if (!error && ::rename(temporary_.c_str(), target_.c_str()) != 0)
            error = errno;
        if (error)
            return failure(path_, error);
        committed_ = true;
        const std::size_t slash = target_.rfind('/');
        if (const int dir = ::open(slash == std::string::npos ? "." : target_.substr(0, slash + 1).c_str(),
                                   O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
        return {};
    }

private:
    StreamedFile(std::string path, std::string target) : path_(std::move(path)), target_(std::move(target)) {}
    static std::string failure(const std::string& path, int error)
    {
        return failureString(AbstractImageFolder::writeFailure(path, Failure::ofSystem(std::strerror(error))).failure);
    }

    std::string path_, target_, temporary_;
    int fd_ = -1;
    bool committed_ = false;
};

// One picture of inks, kept from frame to frame: the cells the run changed
// since the last frame, heard as the tracer's image observer, and the ring
// squares when the shown ones moved or changed their look are drawn again
// and handed to the encoder, so a frame costs what the step changed. Past keptBytes the bytes
// are written as they come.
class TraceGif : public AnimationWriter {
public:
    TraceGif(long long delayMs, std::size_t keptBytes)
        : delayMs_(delayMs), keptBytes_(keptBytes), encoder_(std::make_unique<GifEncoder>(delayMs))
    {
    }
    std::string open(const std::string& path) override
    {
        path_ = path;
        return {};
    }
    bool rehearses() const override { return path_ == "-" && !rehearsed_; }
    void endRehearsal() override
    {
        encoder_ = std::make_unique<GifEncoder>(delayMs_, encoder_->palette());
        picture_ = IndexPicture();
        rehearsed_ = true;
    }
    void cellChanged(int index) override
    {
        if (picture_.isNull())
            return; // the first frame is drawn whole
        // The cells a step changes lie a few rows apart: each one's row is
        // found from the last one's, without a division.
        while (index < rowStart_) {
            rowStart_ -= width_;
            --row_;
        }
        while (index >= rowStart_ + width_) {
            rowStart_ += width_;
            ++row_;
        }
        include(row_, index - rowStart_);
    }
    // A new image, the size kept: every cell is drawn again.
    void imageChanged() override { imageChanged_ = !picture_.isNull(); }
    void addFrame(const Tracer& tracer) override
    {
        if (!problem_.empty())
            return;
        QRect changed;
        if (picture_.isNull()) {
            picture_ = renderRunIndexPicture(tracer.grid(), tracer.disc());
            width_ = tracer.grid().size().width;
            row_ = rowStart_ = 0;
            changed = picture_.rect();
            shownRings_ = rings_.of(tracer.disc());
            shownBox_ = boxOf(shownRings_);
        } else {
            // Squares too small to show leave the pixels the cells' own.
            const int margin = tracer.disc().marginCells();
            const int cellPixels = pictureCellPixels(tracer.grid().size(), margin);
            if (ringSquaresShow(cellPixels)) {
                const std::vector<RingCell>& rings = rings_.of(tracer.disc());
                if (rings != shownRings_) {
                    const RingBox box = boxOf(rings);
                    includeBox(shownBox_);
                    includeBox(box);
                    shownRings_ = rings;
                    shownBox_ = box;
                }
            }
            if (imageChanged_)
                changed_ = {0, 0, tracer.grid().height() - 1, tracer.grid().width() - 1};
            changed = repaint(tracer.grid(), margin, cellPixels, changed_);
        }
        changed_ = {};
        imageChanged_ = false;
        encoder_->addFrame(picture_, changed, colours_);
        if (rehearsed_ || path_ != "-")
            pass();
        else
            encoder_->takeBytes(); // a rehearsal only learns the palette
    }
    std::string write(const std::string& path) override
    {
        if (!problem_.empty())
            return problem_;
        if (!passed_)
            return writeGifBytes(*encoder_, path);
        QString why;
        const QByteArray rest = encoder_->finish(&why);
        if (!why.isEmpty())
            return encoderFailure(path, why);
        if (toStdout())
            return written(ImageFolder::writeDescriptor(STDOUT_FILENO, "the standard output", rest.toStdString()));
        if (std::string problem = file_->write(rest); !problem.empty())
            return problem;
        if (std::string problem = file_->write(GifEncoder::paletteBytes(encoder_->palette()), GifEncoder::paletteOffset);
            !problem.empty())
            return problem;
        return file_->commit();
    }

private:
    bool toStdout() const { return path_ == "-"; }
    // Past keptBytes, the bytes so far go where they belong.
    void pass()
    {
        if (encoder_->bytesHeld() < keptBytes_)
            return;
        if (!toStdout() && !file_) {
            if (cannotStream_)
                return;
            file_ = StreamedFile::open(path_, problem_);
            cannotStream_ = !file_;
            if (!file_)
                return; // held to the end, or failed
        }
        passed_ = true;
        const QByteArray bytes = encoder_->takeBytes();
        problem_ =
            toStdout()
                ? written(ImageFolder::writeDescriptor(STDOUT_FILENO, "the standard output", bytes.toStdString()))
                : file_->write(bytes);
    }

    // The corners of the box of ring cells; none for no cells.
    struct RingBox {
        int top = 0, left = 0, bottom = -1, right = -1;
    };
    static RingBox boxOf(const std::vector<RingCell>& cells)
    {
        if (cells.empty())
            return {};
        RingBox box{cells.front().at.row, cells.front().at.col, cells.front().at.row, cells.front().at.col};
        for (const RingCell& r : cells) {
            box.top = std::min(box.top, int(r.at.row));
            box.bottom = std::max(box.bottom, int(r.at.row));
            box.left = std::min(box.left, int(r.at.col));
            box.right = std::max(box.right, int(r.at.col));
        }
        return box;
    }
    // The box into changed_, as including each of its cells would.
    void includeBox(const RingBox& box)
    {
        if (box.bottom < box.top)
            return;
        include(box.top, box.left);
        include(box.bottom, box.right);
    }
    // As CellArea::include(), inline: the run reports every cell it paints.
    void include(int row, int col)
    {
        if (changed_.isEmpty()) {
            changed_ = {row, col, row, col};
            return;
        }
        changed_.top = std::min(changed_.top, row);
        changed_.left = std::min(changed_.left, col);
        changed_.bottom = std::max(changed_.bottom, row);
        changed_.right = std::max(changed_.right, col);
    }

    // Draws the area again as a whole picture would show it; returns the
    // pixels that may have changed.
    QRect repaint(const CellGrid& grid, int margin, int cellPixels, const CellArea& area)
    {
        if (area.isEmpty())
            return {};
        const int origin = margin * cellPixels;
        // A square's outline is drawn inside it; a pixel more all round
        // leaves room for the rasteriser's rounding.
        const QRect dirty = QRect(origin + area.left * cellPixels, origin + area.top * cellPixels,
                                  (area.right - area.left + 1) * cellPixels, (area.bottom - area.top + 1) * cellPixels)
                                .adjusted(-1, -1, 1, 1)
                                .intersected(picture_.rect());
        picture_.fill(dirty, Ink::Background);
        // Every cell and square that may reach into dirty is drawn again, in
        // the order of a whole picture; the clip keeps the rest as it is.
        paintModelInks(picture_, grid, shownRings_, dirty.adjusted(-1, -1, 1, 1), dirty,
                       PixelGeometry(grid, margin, cellPixels));
        return dirty;
    }

    long long delayMs_;
    std::size_t keptBytes_;
    std::unique_ptr<GifEncoder> encoder_;
    std::string path_;
    std::string problem_; // a write that failed: nothing more is written
    bool rehearsed_ = false;
    bool passed_ = false; // bytes have gone out
    bool cannotStream_ = false;
    std::unique_ptr<StreamedFile> file_;
    IndexPicture picture_;
    const std::array<Rgb, inkCount> colours_ = inkColours({});
    int width_ = 1;
    int row_ = 0, rowStart_ = 0; // the row of the last cell changed, and its first cell's index
    // The ring cells that show, as the picture shows them, and as the disc
    // now stands.
    std::vector<RingCell> shownRings_;
    RingBox shownBox_;
    ShownRingCells rings_;
    CellArea changed_;
    bool imageChanged_ = false;
};

} // namespace

namespace {

// Frames 0 .. frameCount-1, each given to the encoder by addFrame(k) once
// goOn has let it, then the file.
template <typename AddFrame>
QString writeFrames(GifEncoder& encoder, std::int64_t frameCount, AddFrame&& addFrame, const QString& path,
                    const std::function<bool(std::int64_t done)>& goOn)
{
    for (std::int64_t k = 0; k < frameCount; ++k) {
        if (goOn && !goOn(k))
            return {};
        if (!addFrame(k).isEmpty())
            break; // finish() tells why
    }
    return QString::fromStdString(writeGifBytes(encoder, QFile::encodeName(path).toStdString()));
}

} // namespace

QString writeGif(std::int64_t frameCount, const std::function<QImage(std::int64_t)>& frameAt, long long delayMs,
                 const QString& path, const std::function<bool(std::int64_t done)>& goOn)
{
    GifEncoder encoder(delayMs);
    return writeFrames(encoder, frameCount, [&](std::int64_t k) { return encoder.addFrame(frameAt(k)); }, path, goOn);
}

QString writeInkGif(std::int64_t frameCount, const std::function<IndexPicture(std::int64_t)>& frameAt,
                    const PictureColours& colours, long long delayMs, const QString& path,
                    const std::function<bool(std::int64_t done)>& goOn)
{
    GifEncoder encoder(delayMs);
    const std::array<Rgb, inkCount> inks = inkColours(colours);
    const auto addFrame = [&](std::int64_t k) {
        const IndexPicture frame = frameAt(k);
        return encoder.addFrame(frame, frame.rect(), inks);
    };
    return writeFrames(encoder, frameCount, addFrame, path, goOn);
}

std::unique_ptr<AnimationWriter> makeTraceGifKeeping(long long delayMs, std::size_t keptBytes)
{
    return std::make_unique<TraceGif>(delayMs, keptBytes);
}

std::unique_ptr<AnimationWriter> makeTraceGif(long long delayMs) { return makeTraceGifKeeping(delayMs, traceGifKeptBytes); }

} // namespace disctrace
