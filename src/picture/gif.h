#pragma once
#include "picture/indexpicture.h"
#include "picture/tracewriters.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace disctrace {

// GIF delays are hundredths of a second: the milliseconds rounded to the
// nearest, kept between 2 (the shortest that viewers honour) and 65535.
int gifDelayCentiseconds(long long delayMs);

// Encodes frames of one size into an animated GIF that loops for ever. The
// global palette holds exactly the colours of the frames' pixels, in the
// order they first appear; every frame after the first holds only the
// rectangle of pixels that changed since the frame before. The frames are
// encoded as they come, so a long run costs the size of its file, not of its
// pictures; a frame told where it changed costs that area, not its size.
class GifEncoder {
public:
    static constexpr int maxColours = 256;

    explicit GifEncoder(long long delayMs);
    // The palette the frames will have, known from an earlier encoding of
    // them: it goes into the first bytes, which then need no mending at the
    // end. Before the first frame only.
    GifEncoder(long long delayMs, std::vector<unsigned int> palette);
    ~GifEncoder();
    GifEncoder(const GifEncoder&) = delete;
    GifEncoder& operator=(const GifEncoder&) = delete;

    // Empty, or why the frame can't be taken: then every later call fails too.
    QString addFrame(const QImage& frame) { return addFrame(frame, frame.rect()); }
    // The same, told that the frame differs from the one before only inside
    // changed: only those pixels are converted and compared. The first frame
    // is taken whole whatever changed says.
    QString addFrame(const QImage& frame, const QRect& changed);
    // The same for a picture of inks, each shown in its colour. The frames
    // of one encoder are all pictures of inks in the same colours, or none.
    QString addFrame(const IndexPicture& frame, const QRect& changed, const std::array<Rgb, inkCount>& colours);
    // The whole file, or what takeBytes() left of it; empty with the reason
    // in problem when it failed, or when there was no frame.
    QByteArray finish(QString* problem);
    // The bytes encoded so far, handed out to be written as the frames come.
    // Once the first are out, the palette can't be put in them: it must
    // have been given, or be written at paletteOffset by whoever holds them.
    QByteArray takeBytes();
    std::size_t bytesHeld() const { return std::size_t(bytes_.size()); }
    // 0xRRGGBB, in the order the colours first appeared.
    const std::vector<unsigned int>& palette() const { return palette_; }
    // The palette's place in the file: 3 bytes a colour, maxColours of them.
    static constexpr int paletteOffset = 13;
    static QByteArray paletteBytes(const std::vector<unsigned int>& palette);

    std::int64_t frameCount() const { return frames_; }
    // The rectangle the last frame added holds.
    QRect lastRect() const { return lastRect_; }

private:
    QString fail(const QString& why);
    QString tooManyColours();
    // The colour's place in the palette, added when new; -1 when the
    // palette is full.
    int paletteIndex(unsigned int colour);
    // Takes a frame whose rows toIndices(y, left, width, row) gives as
    // palette indices, false when the palette can't hold their colours.
    template <typename ToIndices>
    QString encodeFrame(QSize size, const QRect& changed, ToIndices&& toIndices);
    // The first frame's set-up: the screen, the palette's room and the loop.
    QString start(QSize size);
    // Writes the frame's rectangle, each row of it given by rowAt(y).
    template <typename RowAt>
    QString putFrame(const QRect& changed, RowAt&& rowAt);

    int delayCs_;
    std::int64_t frames_ = 0;
    QString problem_;
    struct Gif;
    std::unique_ptr<Gif> gif_;
    std::vector<char> bytes_;
    bool bytesTaken_ = false;
    bool paletteGiven_ = false;
    QSize size_;
    std::vector<unsigned int> palette_; // 0xRRGGBB
    // The last frame, a palette index a pixel (for pictures of inks the
    // first ink of the pixel's colour), and one row being compared or
    // written.
    std::vector<unsigned char> indices_, row_;
    QRect lastRect_;
    // For pictures of inks: the colours they were given, each ink's palette
    // index once known (-1 before) and the first ink of its colour.
    bool inkFrames_ = false;
    std::array<Rgb, inkCount> inkColours_{};
    std::array<int, inkCount> inkIndex_{};
    std::array<unsigned char, inkCount> firstOfColour_{};
};

// Writes frames 0 .. frameCount-1, each taken from frameAt when it is
// encoded, as a GIF at path, or on standard output for "-", through the
// writer every file goes through: a failure leaves no partial file. Empty,
// or the reason naming the file.
// goOn, if given, is told of each frame before it is encoded; when it says
// no, nothing is written and the result is empty.
QString writeGif(std::int64_t frameCount, const std::function<QImage(std::int64_t)>& frameAt, long long delayMs,
                 const QString& path, const std::function<bool(std::int64_t done)>& goOn = {});
// The same for frames of inks, each shown in its colour of colours: the
// bytes writeGif() writes of the same frames as pictures of those colours.
QString writeInkGif(std::int64_t frameCount, const std::function<IndexPicture(std::int64_t)>& frameAt,
                    const PictureColours& colours, long long delayMs, const QString& path,
                    const std::function<bool(std::int64_t done)>& goOn = {});

// The animation of "trace --gif": each frame the tracer's model drawn as the
// picture export draws it. Up to keptBytes of it are held; past them it is
// written as it comes, to a temporary file beside a regular file (or a new
// one) that replaces it once whole, or to standard output, whose palette a
// rehearsal of the runs finds first. A device or a FIFO is written whole at
// the end.
constexpr std::size_t traceGifKeptBytes = std::size_t(1) << 20;
std::unique_ptr<AnimationWriter> makeTraceGif(long long delayMs);
std::unique_ptr<AnimationWriter> makeTraceGifKeeping(long long delayMs, std::size_t keptBytes);

} // namespace disctrace
