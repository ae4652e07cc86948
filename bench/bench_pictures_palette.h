#pragma once
// The pictures the palette benchmarks trace: 8-bit grey PNGs, black ink on
// white, of a dashed circle (radius 0.44 x the side, 8 pixels on, 3 off, a
// line 2 pixels wide) and of a dashed spiral with arms 24 pixels apart, each
// on a stem down to the bottom row.
#include "grid/imagefolder.h"

#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace disctrace::bench {

enum class Figure { Circle, Spiral };

inline void ink(QImage& image, double x, double y)
{
    const int col = int(std::lround(x)), row = int(std::lround(y));
    for (int r = row; r <= row + 1; ++r)
        for (int c = col; c <= col + 1; ++c)
            if (r >= 0 && r < image.height() && c >= 0 && c < image.width())
                image.scanLine(r)[c] = 0;
}

inline QImage figurePicture(Figure figure, int side)
{
    QImage image(side, side, QImage::Format_Grayscale8);
    image.fill(255);
    const double centre = side / 2.0, outer = 0.44 * side;
    constexpr double twoPi = 6.283185307179586;
    // Walked in half pixels of its length from its outer end at the bottom,
    // inward; the dashes go by the length walked.
    double walked = 0;
    const auto dashed = [&](double x, double y) {
        if (std::fmod(walked, 11.0) < 8.0)
            ink(image, x, y);
    };
    if (figure == Figure::Circle) {
        for (double a = 0; a < twoPi; a += 0.5 / outer, walked += 0.5)
            dashed(centre + outer * std::sin(a), centre + outer * std::cos(a));
    } else {
        constexpr double apart = 24;
        for (double r = outer; r > apart;) {
            const double a = twoPi * (outer - r) / apart;
            dashed(centre + r * std::sin(a), centre + r * std::cos(a));
            const double da = 0.5 / r;
            r -= apart * da / twoPi;
            walked += 0.5;
        }
    }
    for (double y = centre + outer; y < side; y += 0.5)
        ink(image, centre, y);
    return image;
}

inline const char* figureName(Figure figure) { return figure == Figure::Circle ? "circle" : "spiral"; }

// The picture as a PNG at zlib's default level, in a temporary folder kept
// for the process's life.
inline std::string figurePng(Figure figure, int side)
{
    static QTemporaryDir dir;
    static std::map<std::pair<Figure, int>, std::string> made;
    auto& path = made[{figure, side}];
    if (path.empty()) {
        path = dir.filePath(QStringLiteral("%1-%2.png").arg(QString::fromLatin1(figureName(figure))).arg(side))
                   .toStdString();
        figurePicture(figure, side).save(QString::fromStdString(path), "PNG");
    }
    return path;
}

// The picture's dark pixels as the cells a reload reads.
inline ImageRead figureImage(Figure figure, int side)
{
    const QImage image = figurePicture(figure, side);
    ImageRead read;
    read.opened = true;
    read.size = {side, side};
    read.cells = EdgeCells(read.size);
    for (int row = 0; row < side; ++row)
        for (int col = 0; col < side; ++col)
            if (image.constScanLine(row)[col] < 128)
                read.cells.set(row * side + col);
    read.lines = int(read.cells.count());
    return read;
}

} // namespace disctrace::bench
