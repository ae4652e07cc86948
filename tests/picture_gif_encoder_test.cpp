// The GIF encoder of the pictures' layer, built under the sanitizers too.
#include "picture/gif.h"

#include <QImage>
#include <gtest/gtest.h>

#include <vector>

using namespace disctrace;

namespace {

// An export cancelled part way drops its encoder before finish(): the file
// it closes then still has its bytes to write its end into.
TEST(GifEncoderAlone, OneGivenUpBeforeItsEndClosesCleanly)
{
    for (const int frames : {0, 1, 3}) {
        SCOPED_TRACE(frames);
        GifEncoder encoder(100);
        QImage frame(8, 8, QImage::Format_RGB32);
        for (int k = 0; k < frames; ++k) {
            frame.fill(k % 2 ? Qt::white : Qt::blue);
            EXPECT_TRUE(encoder.addFrame(frame).isEmpty());
        }
        EXPECT_EQ(encoder.frameCount(), frames);
    }
}

// Frames drawn as inks encode to the bytes of the same frames as colours:
// the same rectangles, the palette in the same order, and two inks of one
// colour (the background and a white cell) one index.
TEST(GifEncoderAlone, InkFramesEncodeAsTheSameFramesInColours)
{
    struct Step {
        QRect painted;
        Ink ink;
        QRect told; // where the frame is told it changed
    };
    const std::vector<std::vector<Step>> runs = {
        {{QRect(2, 2, 3, 3), Ink::Blue, QRect(2, 2, 3, 3)}, {QRect(3, 2, 3, 3), Ink::Green, QRect(0, 0, 8, 8)}},
        {{QRect(0, 0, 8, 2), Ink::White, QRect(0, 0, 8, 2)}, {QRect(1, 1, 2, 2), Ink::DarkGreen, QRect(0, 0, 4, 4)}},
        {{QRect(5, 1, 2, 6), Ink::FrontArc, QRect(4, 0, 4, 8)},
         {QRect(1, 1, 1, 1), Ink::Rest, QRect(1, 1, 1, 1)},
         {QRect(5, 1, 2, 6), Ink::Background, QRect(5, 1, 2, 6)},
         {QRect(0, 7, 8, 1), Ink::CellBorder, QRect(0, 6, 8, 2)}},
    };
    const std::array<Rgb, inkCount> colours = inkColours({});
    for (std::size_t k = 0; k < runs.size(); ++k) {
        SCOPED_TRACE(k);
        IndexPicture picture(QSize(8, 8), Ink::Background);
        GifEncoder inks(50), rgb(50);
        ASSERT_EQ(inks.addFrame(picture, QRect(0, 0, 1, 1), colours), QString());
        ASSERT_EQ(rgb.addFrame(picture.toImage()), QString());
        for (const Step& step : runs[k]) {
            picture.fill(step.painted, step.ink);
            ASSERT_EQ(inks.addFrame(picture, step.told, colours), QString());
            ASSERT_EQ(rgb.addFrame(picture.toImage(), step.told), QString());
            EXPECT_EQ(inks.lastRect(), rgb.lastRect());
        }
        EXPECT_EQ(inks.palette(), rgb.palette());
        EXPECT_EQ(inks.finish(nullptr), rgb.finish(nullptr));
    }
    // Only the first row went white on the white background: nothing changed.
    IndexPicture picture(QSize(8, 8), Ink::Background);
    GifEncoder encoder(50);
    ASSERT_EQ(encoder.addFrame(picture, picture.rect(), colours), QString());
    picture.fill(QRect(0, 0, 8, 1), Ink::White);
    ASSERT_EQ(encoder.addFrame(picture, picture.rect(), colours), QString());
    EXPECT_EQ(encoder.lastRect(), QRect(0, 0, 1, 1));
}

// One encoder takes frames of one kind: inks in one set of colours, or
// colours.
TEST(GifEncoderAlone, RefusesAFrameOfAnotherKind)
{
    const std::array<Rgb, inkCount> colours = inkColours({});
    std::array<Rgb, inkCount> others = colours;
    others[std::size_t(Ink::Blue)] = 0x123456;
    const IndexPicture picture(QSize(4, 4), Ink::Background);
    GifEncoder inks(50), otherInks(50), rgb(50);
    ASSERT_EQ(inks.addFrame(picture, picture.rect(), colours), QString());
    EXPECT_NE(inks.addFrame(picture.toImage()), QString());
    ASSERT_EQ(otherInks.addFrame(picture, picture.rect(), colours), QString());
    EXPECT_NE(otherInks.addFrame(picture, picture.rect(), others), QString());
    ASSERT_EQ(rgb.addFrame(picture.toImage()), QString());
    EXPECT_NE(rgb.addFrame(picture, picture.rect(), colours), QString());
}

} // namespace
