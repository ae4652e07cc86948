// The index painter draws what the painter draws: the same pictures, pixel
// for pixel, on grids whose cells come out from one pixel to 24, with and
// without their borders, each ring look and several radii.
#include "picture/indexpicture.h"
#include "seeded_random.h"
#include "tracer_fixture.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace disctrace::testing {
namespace {

CellGrid randomGrid(GridSize size, SeededRandom& rnd)
{
    CellGrid grid(size);
    const CellState states[] = {White, Blue, Green, DarkGreen};
    for (int i = 0; i < grid.cellCount(); ++i)
        grid.setState(i, states[rnd.below(4)]);
    return grid;
}

// The first pixel where the two differ, or an empty text.
std::string firstDifference(const QImage& painted, const QImage& inked)
{
    if (painted.size() != inked.size())
        return "sizes differ";
    const QImage a = painted.convertToFormat(QImage::Format_RGB32), b = inked.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width() && std::memcmp(a.constScanLine(y), b.constScanLine(y), 4 * a.width()) != 0; ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + "): painted "
                       + QColor(a.pixel(x, y)).name().toStdString() + ", inked "
                       + QColor(b.pixel(x, y)).name().toStdString();
    return {};
}

struct Case {
    GridSize size;
    int radius;
    bool canvas, run; // drawn at the canvas's scale, at a run picture's
};

// Cells of the canvas of 24 pixels (20 x 20), 15, 7, 5, 4 (the last with
// borders), 3, 2 and 1; of the pictures of a run, 24, 19, 13, 4, 3, 2 and 1.
const Case cases[] = {
    {{20, 20}, 4, true, true},     {{40, 30}, 4, true, true},     {{100, 100}, 4, true, false},
    {{150, 90}, 1, true, false},   {{200, 200}, 4, true, true},   {{220, 220}, 8, true, false},
    {{420, 400}, 2, true, false},  {{800, 800}, 4, true, false},  {{20, 20}, 64, true, true},
    {{20, 20}, 8, true, true},     {{9, 7}, 3, true, true},       {{300, 40}, 4, false, true},
    {{1000, 12}, 4, false, true},  {{1200, 12}, 4, false, true},  {{1500, 12}, 4, false, true},
    {{3000, 12}, 4, false, true},
};

TEST(IndexPicture, DrawsWhatThePainterDraws)
{
    SeededRandom rnd(2026);
    const PictureColours colours[] = {{}, {QColor(30, 30, 40), QColor(200, 210, 220)}};
    for (const Case& c : cases) {
        const CellGrid grid = randomGrid(c.size, rnd);
        Disc disc(c.radius);
        // The disc in the image, and half out of it into the margin.
        const Cell places[] = {{std::int16_t(c.size.height / 2), std::int16_t(c.size.width / 3)},
                               {std::int16_t(c.size.height - 1), 0}};
        const Offset headings[] = {North, East, South, West};
        for (int p = 0; p < 2; ++p) {
            disc.moveTo(places[p]);
            disc.setHeading(Heading::facing(headings[rnd.below(4)]));
            if (p == 0)
                disc.show();
            SCOPED_TRACE(std::to_string(c.size.width) + " x " + std::to_string(c.size.height) + ", radius "
                         + std::to_string(c.radius) + ", place " + std::to_string(p));
            for (const PictureColours& colour : colours) {
                if (c.canvas) {
                    EXPECT_EQ(firstDifference(renderPicture(grid, disc, colour),
                                              renderIndexPicture(grid, disc).toImage(colour)),
                              "");
                }
            }
            if (c.run) {
                EXPECT_EQ(firstDifference(renderRunPicture(grid, disc), renderRunIndexPicture(grid, disc).toImage()),
                          "");
            }
        }
    }
}

// A part drawn again over what was there, clipped, as an animation's frame
// is: the same as the whole picture drawn anew.
TEST(IndexPicture, APartDrawnAgainIsTheWholePicture)
{
    SeededRandom rnd(7);
    CellGrid grid = randomGrid({30, 20}, rnd);
    Disc disc(4);
    disc.moveTo({10, 10});
    disc.show();
    const PixelGeometry geometry(grid, disc.marginCells(), pictureCellPixels(grid.size(), disc.marginCells()));
    IndexPicture picture = renderRunIndexPicture(grid, disc);
    for (int step = 0; step < 6; ++step) {
        disc.moveTo(disc.centre() + East);
        grid.setState(grid.index({10, std::int16_t(9 + step)}), DarkGreen);
        // Every cell the old and the new rings stand on, and a pixel more.
        const Cell at = disc.centre();
        const QRect dirty = geometry.ringCellRect({std::int16_t(at.row - 9), std::int16_t(at.col - 10)})
                                .united(geometry.ringCellRect({std::int16_t(at.row + 9), std::int16_t(at.col + 9)}))
                                .adjusted(-1, -1, 1, 1)
                                .intersected(picture.rect());
        picture.fill(dirty, Ink::Background);
        paintModelInks(picture, grid, disc, dirty.adjusted(-1, -1, 1, 1), dirty, geometry);
        const IndexPicture whole = renderRunIndexPicture(grid, disc);
        EXPECT_EQ(firstDifference(whole.toImage(), picture.toImage()), "") << "step " << step;
    }
}

using TracePng = TracerFixture;

// "trace --png" writes an 8-bit palette PNG of the picture the painter draws.
TEST_F(TracePng, IsAPalettePictureOfWhatThePainterDraws)
{
    draw({{19, 10}, {18, 10}, {17, 10}, {17, 11}, {17, 12}});
    tracer.run();
    const QString path = dir.filePath(QStringLiteral("run.png"));
    ASSERT_EQ(writeTracePng(tracer, path.toStdString()), "");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_GT(bytes.size(), 26);
    EXPECT_EQ(int(bytes[24]), 8); // bits a sample
    EXPECT_EQ(int(bytes[25]), 3); // colour type: a palette
    EXPECT_EQ(firstDifference(renderRunPicture(tracer.grid(), tracer.disc()), QImage::fromData(bytes)), "");
}

} // namespace
} // namespace disctrace::testing
