#include "bench_pictures.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cmath>
#include <map>
#include <numbers>
#include <utility>

namespace disctrace::bench {

namespace {

constexpr double dashOn = 8, dashPeriod = 11, lineWidth = 2, spiralGap = 24;

// Lays a dashed line of 2 x 2 pixel dots along a curve, point by point
// about a quarter pixel apart, counting the length walked for the dashes.
struct Pen {
    QImage& image;
    double walked = 0;
    bool started = false;
    double lastX = 0, lastY = 0;

    void to(double x, double y, bool dashed = true)
    {
        if (started)
            walked += std::hypot(x - lastX, y - lastY);
        started = true;
        lastX = x;
        lastY = y;
        if (dashed && std::fmod(walked, dashPeriod) >= dashOn)
            return;
        const int left = int(std::floor(x - lineWidth / 2 + 0.5)), top = int(std::floor(y - lineWidth / 2 + 0.5));
        for (int row = top; row < top + int(lineWidth); ++row)
            for (int col = left; col < left + int(lineWidth); ++col)
                if (image.valid(col, row))
                    image.scanLine(row)[col] = 0;
    }
};

QImage draw(Figure figure, int side)
{
    QImage image(side, side, QImage::Format_Grayscale8);
    image.fill(255);
    if (figure == Figure::Stripes) {
        for (int row = 0; row < side; ++row)
            for (int col = 0; col < side; ++col)
                if ((row + col) / 3 % 2 == 0)
                    image.scanLine(row)[col] = 0;
        return image;
    }
    Pen pen{image};
    const double c = side / 2.0, outer = 0.44 * side;
    constexpr double step = 0.25;
    if (figure == Figure::Circle) {
        const double turn = 2 * std::numbers::pi;
        for (double t = 0; t < turn; t += step / outer)
            pen.to(c + outer * std::sin(t), c + outer * std::cos(t));
    } else {
        // r = gap * angle / 2 pi, from the centre out to the circle's radius,
        // ending straight below the centre, on the outermost arm.
        const double turn = 2 * std::numbers::pi, k = spiralGap / turn;
        const double end = turn * std::ceil(outer / spiralGap);
        for (double t = turn; t < end;) {
            const double r = k * t;
            pen.to(c + r * std::sin(t), c + r * std::cos(t));
            t += step / std::hypot(r, k);
        }
        pen.to(c, c + k * end);
    }
    // The stem: solid, from the figure's lowest point straight down.
    const double bottom = figure == Figure::Circle ? c + outer : pen.lastY;
    const double x = figure == Figure::Circle ? c : pen.lastX;
    for (double y = bottom; y < side; y += step)
        pen.to(x, y, false);
    return image;
}

} // namespace

QByteArray figurePng(Figure figure, int side)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    draw(figure, side).save(&buffer, "PNG"); // Qt's default: zlib's default level
    return bytes;
}

QString figurePath(Figure figure, int side)
{
    static QTemporaryDir folder;
    static std::map<std::pair<Figure, int>, QString> written;
    QString& path = written[{figure, side}];
    if (path.isEmpty()) {
        path = folder.filePath(QStringLiteral("%1-%2.png")
                                   .arg(figure == Figure::Circle   ? QStringLiteral("circle")
                                        : figure == Figure::Spiral ? QStringLiteral("spiral")
                                                                   : QStringLiteral("stripes"))
                                   .arg(side));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(figurePng(figure, side)) < 0 || !file.flush())
            path.clear();
    }
    return path;
}

} // namespace disctrace::bench
