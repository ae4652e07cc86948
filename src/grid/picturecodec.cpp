#include "grid/picturecodec.h"

namespace disctrace {

bool isInk(int red, int green, int blue, int alpha)
{
    // Over white: c' = c * a + 255 * (1 - a). Luma below one half, in whole
    // numbers scaled by 255 * 255 * 10000 so the threshold is exact.
    auto over = [alpha](int c) { return static_cast<long long>(c) * alpha + 255LL * (255 - alpha); };
    const long long luma = 2126 * over(red) + 7152 * over(green) + 722 * over(blue);
    return 2 * luma < 255LL * 255 * 10000;
}

} // namespace disctrace
