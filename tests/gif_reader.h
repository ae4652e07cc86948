#pragma once
// Reads a GIF back with giflib's own decoder: each frame as it shows on
// screen (drawn over the frames before it), with its rectangle and delay.
#include <QByteArray>
#include <QImage>
#include <QRect>

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace disctrace::testing {

struct GifFrame {
    QImage shown;   // the whole screen after this frame
    QRect rect;     // what the frame itself holds
    int delayCs = -1;
};

struct GifRead {
    bool ok = false;
    int paletteSize = 0;
    bool loops = false; // a NETSCAPE2.0 extension that repeats for ever
    std::vector<GifFrame> frames;
};

struct GifCloser {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using GifFile = std::unique_ptr<GifFileType, GifCloser>;

// The whole GIF decoded by giflib, or none when it can't be read or has no
// global palette.
inline GifFile slurpGif(const QByteArray& bytes)
{
    struct Source {
        const QByteArray* bytes;
        int at = 0;
    } source{&bytes};
    auto input = [](GifFileType* gif, GifByteType* to, int n) {
        auto* s = static_cast<Source*>(gif->UserData);
        const int k = std::min(n, int(s->bytes->size()) - s->at);
        std::memcpy(to, s->bytes->constData() + s->at, std::size_t(k));
        s->at += k;
        return k;
    };
    int error = 0;
    GifFile gif(DGifOpen(&source, input, &error));
    if (!gif || DGifSlurp(gif.get()) != GIF_OK || !gif->SColorMap)
        return {};
    return gif;
}

inline GifRead readGif(const QByteArray& bytes)
{
    GifRead read;
    const GifFile file = slurpGif(bytes);
    if (!file)
        return read;
    GifFileType* const gif = file.get();
    read.paletteSize = gif->SColorMap->ColorCount;
    QImage screen(gif->SWidth, gif->SHeight, QImage::Format_RGB32);
    screen.fill(Qt::black);
    for (int k = 0; k < gif->ImageCount; ++k) {
        const SavedImage& image = gif->SavedImages[k];
        for (int e = 0; e < image.ExtensionBlockCount; ++e) {
            const ExtensionBlock& b = image.ExtensionBlocks[e];
            if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11
                && std::memcmp(b.Bytes, "NETSCAPE2.0", 11) == 0 && e + 1 < image.ExtensionBlockCount) {
                const ExtensionBlock& data = image.ExtensionBlocks[e + 1];
                read.loops = data.ByteCount == 3 && data.Bytes[0] == 1 && data.Bytes[1] == 0 && data.Bytes[2] == 0;
            }
        }
        GraphicsControlBlock control{};
        GifFrame frame;
        if (DGifSavedExtensionToGCB(gif, k, &control) == GIF_OK)
            frame.delayCs = control.DelayTime;
        const GifImageDesc& d = image.ImageDesc;
        frame.rect = QRect(d.Left, d.Top, d.Width, d.Height);
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        for (int y = 0; y < d.Height; ++y)
            for (int x = 0; x < d.Width; ++x) {
                const GifColorType c = map->Colors[image.RasterBits[y * d.Width + x]];
                screen.setPixel(d.Left + x, d.Top + y, qRgb(c.Red, c.Green, c.Blue));
            }
        frame.shown = screen.copy();
        read.frames.push_back(frame);
    }
    read.ok = true;
    return read;
}

} // namespace disctrace::testing
