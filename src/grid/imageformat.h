#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace disctrace {

class CellGrid;
class EdgeCells;

// The bytes of an image file: one line " <index> \r\n" per edge cell, in
// ascending index order.
std::string encodeImage(const CellGrid& grid);
std::string encodeImage(const EdgeCells& image);

// Reads the leading number of one line of an image file: leading blanks,
// an optional sign, digits and an optional fraction; reading stops at the
// first other character and a line without digits is 0. The value is
// rounded to a whole number, halves to even, exactly on the decimal digits.
// Returns the cell index, or nullopt when the value is not in 0..399.
// Exponents, radix prefixes and blanks between digits end the number.
class LineValueReader {
public:
    void feed(char ch);
    void reset() { *this = LineValueReader{}; }
    std::optional<int> cellIndex() const;

private:
    enum class Stage { Blanks, Integer, Fraction, Done };
    Stage stage_ = Stage::Blanks;
    bool negative_ = false;
    bool huge_ = false;        // integer part beyond any cell index
    long integer_ = 0;
    int firstFraction_ = -1;   // first fraction digit, -1 when none
    bool restNonZero_ = false; // a non-zero digit after the first fraction digit
};

} // namespace disctrace
