#pragma once
#include <string>

namespace disctrace {

// The columns and rows of an image. The text format stores only the 20 x 20
// image; every other size is a picture.
struct GridSize {
    static constexpr int textSide = 20;
    // Each side is at least 1 and at most this.
    static constexpr int maxSide = 4096;
    static constexpr int textCellCount = textSide * textSide;

    int width = textSide;
    int height = textSide;

    int cellCount() const { return width * height; }
    bool isTextSize() const { return width == textSide && height == textSide; }
    bool isValid() const { return width >= 1 && width <= maxSide && height >= 1 && height <= maxSide; }
    friend bool operator==(GridSize, GridSize) = default;
};

// The size as it is written and asked for: "40 x 30".
inline std::string sizeText(GridSize size) { return std::to_string(size.width) + " x " + std::to_string(size.height); }

} // namespace disctrace
