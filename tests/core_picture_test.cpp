// Which pixel colours are path cells: luma over white below one half, exact
// at the boundary.
#include "grid/picturecodec.h"

#include <gtest/gtest.h>

using namespace disctrace;

namespace {

struct InkCase {
    const char* name;
    int red, green, blue, alpha;
    bool ink;
};

// Luma = 0.2126 R + 0.7152 G + 0.0722 B of the colour laid over white; each
// boundary pair is the last value that is ink and the first that is not.
const InkCase inkCases[] = {
    {"Black", 0, 0, 0, 255, true},
    {"Blue", 0, 0, 255, 255, true},
    {"Red", 255, 0, 0, 255, true},
    {"DarkGreen", 0, 150, 80, 255, true},
    {"Green", 0, 255, 0, 255, false},
    {"White", 255, 255, 255, 255, false},
    {"Yellow", 255, 255, 0, 255, false},
    {"LightBlue", 200, 200, 255, 255, false},
    {"Grey127", 127, 127, 127, 255, true},
    {"Grey128", 128, 128, 128, 255, false},
    {"Green178", 0, 178, 0, 255, true},
    {"Green179", 0, 179, 0, 255, false},
    {"RedAndGreen102", 255, 102, 0, 255, true},
    {"RedAndGreen103", 255, 103, 0, 255, false},
    // 2126 x 13 + 7152 x 163 + 722 x 113 is exactly half of 255 x 10000:
    // not below one half, so not ink; one step of blue less is.
    {"ExactlyOneHalf", 13, 163, 113, 255, false},
    {"JustBelowOneHalf", 13, 163, 112, 255, true},
    {"TransparentBlack", 0, 0, 0, 0, false},
    {"TransparentWhite", 255, 255, 255, 0, false},
    {"BlackAtAlpha128", 0, 0, 0, 128, true},
    {"BlackAtAlpha127", 0, 0, 0, 127, false},
    {"BlueAtAlpha138", 0, 0, 255, 138, true},
    {"BlueAtAlpha137", 0, 0, 255, 137, false},
    {"RedAtAlpha162", 255, 0, 0, 162, true},
    {"RedAtAlpha161", 255, 0, 0, 161, false},
    {"GreenAtAnyAlpha", 0, 255, 0, 128, false},
};

TEST(IsInk, LumaOverWhiteBelowOneHalf)
{
    for (const InkCase& c : inkCases)
        EXPECT_EQ(isInk(c.red, c.green, c.blue, c.alpha), c.ink) << c.name;
}

} // namespace
