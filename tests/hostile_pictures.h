#pragma once
// Small real pictures of each format, and hostile ones made from them: cut
// short, or built to make a decoder take memory or time. Made with QtGui
// where it writes the format, by hand where it does not (GIF).
#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <cstdint>
#include <string>

namespace disctrace::pictures {

// W x H, white, with a blue diagonal from the top left.
inline QImage diagonal(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int k = 0; k < width && k < height; ++k)
        image.setPixel(k, k, qRgb(0, 0, 255));
    return image;
}

// The image in Qt's format ("png", "jpeg", "bmp", "ppm", "tiff", ...).
inline std::string written(const QImage& image, const char* format, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    if (!writer.write(image))
        return {};
    return bytes.toStdString();
}

// A 2 x 2 GIF: a palette of black and white, the top left pixel black.
inline std::string smallGif()
{
    static const unsigned char bytes[] = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255,
                                          0x2c, 0, 0, 0, 0, 2, 0, 2, 0, 0, 2, 2, 0x84, 0x51, 0, 0x3b};
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

inline std::string bigEndian32(std::uint32_t v)
{
    return {char(v >> 24), char(v >> 16 & 0xff), char(v >> 8 & 0xff), char(v & 0xff)};
}

// 46 bytes: a 1 x 1 PNG's signature and header, then a zTXt chunk that
// claims nearly 4 GB.
inline std::string hugeChunkPng()
{
    const std::string png = written(diagonal(1, 1), "png");
    return png.substr(0, 33) + bigEndian32(0xfffffff0u) + "zTXt" + std::string("k\0\0xy", 5);
}

// A progressive JPEG, then `scans` more scans of no data each before its
// end: every one a pass of the decoder over the whole picture.
inline std::string manyScanJpeg(int scans)
{
    const std::string jpeg = written(diagonal(64, 64), "jpeg", true);
    const std::size_t last = jpeg.rfind("\xff\xda");
    const std::size_t length = std::size_t(static_cast<unsigned char>(jpeg[last + 2])) << 8
                               | static_cast<unsigned char>(jpeg[last + 3]);
    const std::string scanHeader = jpeg.substr(last, 2 + length);
    std::string many = jpeg.substr(0, jpeg.size() - 2);
    for (int k = 0; k < scans; ++k)
        many += scanHeader;
    return many + "\xff\xd9";
}

// The first part of the bytes, all but `dropped` of them.
inline std::string cutShort(const std::string& bytes, std::size_t dropped)
{
    return bytes.substr(0, bytes.size() > dropped ? bytes.size() - dropped : 0);
}

// A JPEG of W x H whose EXIF says to turn it: orientation 6 is a quarter
// turn clockwise, so it shows H x W.
inline std::string exifTurnedJpeg(int width, int height, int orientation)
{
    const std::string jpeg = written(diagonal(width, height), "jpeg");
    // Little-endian TIFF: one entry, Orientation (0x0112), SHORT, count 1.
    std::string tiff("II*\0\x08\0\0\0", 8);
    tiff += std::string("\x01\0", 2) + std::string("\x12\x01\x03\0\x01\0\0\0", 8) + char(orientation)
            + std::string(3, '\0') + std::string(4, '\0');
    const std::string exif = std::string("Exif\0\0", 6) + tiff;
    const std::size_t length = exif.size() + 2;
    return jpeg.substr(0, 2) + "\xff\xe1" + char(length >> 8) + char(length & 0xff) + exif + jpeg.substr(2);
}

// The header of a 32-bit BMP of W x H, rows bottom up, without its pixels.
inline std::string bmpHeader32(int width, int height)
{
    const auto le32 = [](std::uint32_t v) { return std::string{char(v & 0xff), char(v >> 8 & 0xff), char(v >> 16 & 0xff), char(v >> 24)}; };
    const std::uint32_t pixels = std::uint32_t(width) * std::uint32_t(height) * 4;
    return std::string("BM") + le32(54 + pixels) + le32(0) + le32(54) + le32(40) + le32(std::uint32_t(width))
           + le32(std::uint32_t(height)) + std::string("\x01\0\x20\0", 4) + le32(0) + le32(pixels) + le32(2835)
           + le32(2835) + le32(0) + le32(0);
}

} // namespace disctrace::pictures
