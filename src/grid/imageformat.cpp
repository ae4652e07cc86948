/*
 * Turns edge cells into text lines and reads the number of one line back. The reader is fed a
 * character at a time and keeps only what rounding needs. Rounding and the range check wait for
 * cellIndex, which changes no state.
 */
#include "grid/imageformat.h"

#include "grid/cellgrid.h"
#include "grid/history.h"

namespace disctrace {

std::string encodeImage(const CellGrid& grid) { return encodeImage(edgeCellsOf(grid)); }

std::string encodeImage(const EdgeCells& image)
{
    std::string bytes;
    // Eight bytes fit a line with a four-digit index.
    bytes.reserve(image.count() * 8);
    for (int i : image.indices()) {
        bytes += ' ';
        bytes += std::to_string(i);
        bytes += " \r\n";
    }
    return bytes;
}

namespace {
constexpr long hugeInteger = 1000000; // far beyond any cell index
bool isDigit(char ch) { return ch >= '0' && ch <= '9'; }
} // namespace

void LineValueReader::feed(char ch)
{
    switch (stage_) {
    case Stage::Blanks:
        if (ch == ' ' || ch == '\t')
            return;
        stage_ = Stage::Integer;
        if (ch == '-' || ch == '+') {
            negative_ = ch == '-';
            return;
        }
        // The character that ended the blanks may be a digit or the point, so it must be handled
        // here too.
        [[fallthrough]];
    case Stage::Integer:
        if (isDigit(ch)) {
            if (!huge_) {
                integer_ = integer_ * 10 + (ch - '0');
                // Later digits are skipped, so integer_ never passes 10000009 and can't overflow.
                huge_ = integer_ > hugeInteger;
            }
        } else if (ch == '.') {
            stage_ = Stage::Fraction;
        } else {
            stage_ = Stage::Done;
        }
        return;
    case Stage::Fraction:
        if (!isDigit(ch)) {
            stage_ = Stage::Done;
        } else if (firstFraction_ < 0) {
            firstFraction_ = ch - '0';
        } else if (ch != '0') {
            restNonZero_ = true;
        }
        return;
    case Stage::Done:
        return;
    }
}

std::optional<int> LineValueReader::cellIndex() const
{
    if (huge_)
        return std::nullopt;
    // Round the magnitude half to even, on the decimal digits themselves.
    long magnitude = integer_;
    // 2.5 gives 2, 3.5 gives 4 and 2.501 gives 3.
    if (firstFraction_ > 5 || (firstFraction_ == 5 && restNonZero_))
        ++magnitude;
    else if (firstFraction_ == 5 && (magnitude % 2) == 1)
        ++magnitude;
    const long value = negative_ ? -magnitude : magnitude;
    // Checked after rounding: -0.5 becomes cell 0, while 399.5 becomes 400 and is refused.
    if (value < 0 || value >= GridSize::textCellCount)
        return std::nullopt;
    return int(value);
}

} // namespace disctrace
