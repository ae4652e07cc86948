// The GIF encoder of the pictures' layer, built under the sanitizers too.
#include "picture/gif.h"

#include <QImage>
#include <gtest/gtest.h>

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

} // namespace
