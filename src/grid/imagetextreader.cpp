/*
 * Turns a text image, fed in blocks cut anywhere, into a bit set of the cells it names. feed takes
 * a whole line in one step through ownLine where it can, and otherwise passes bytes to the number
 * reader until a line end calls endLine. reader_, inLine_ and afterCr_ carry an unfinished line
 * over to the next block, so endOfBytes must follow the last block and finish comes after it.
 */
#include "grid/imagetextreader.h"

#include "grid/imagefolder.h"

#include <bit>

namespace disctrace {

bool ImageTextReader::endLine()
{
    ++lines_;
    const std::optional<int> cell = reader_.cellIndex();
    reader_.reset();
    inLine_ = false;
    if (!cell) {
        stopped_ = true;
        return false;
    }
    see(*cell);
    return true;
}

const char* ImageTextReader::ownLine(const char* p, const char* end)
{
    constexpr std::ptrdiff_t maxDigits = 3; // 399
    if (p[0] != ' ')
        return nullptr;
    const char* digit = p + 1;
    int value = 0;
    for (; digit != end && digit - p <= maxDigits && *digit >= '0' && *digit <= '9'; ++digit)
        value = value * 10 + (*digit - '0');
    // A line cut by the block's end fails here too. Nothing has been counted yet, so feed can read
    // it again from p byte by byte.
    if (digit == p + 1 || end - digit < 3 || digit[0] != ' ' || digit[1] != '\r' || digit[2] != '\n'
        || value >= GridSize::textCellCount)
        return nullptr;
    ++lines_;
    see(value);
    return digit + 3;
}

bool ImageTextReader::feed(std::string_view block)
{
    if (stopped_)
        return false;
    const char* p = block.data();
    const char* const end = p + block.size();
    while (p != end) {
        if (!inLine_ && !afterCr_) {
            if (const char* next = ownLine(p, end)) {
                p = next;
                continue;
            }
        }
        const char ch = *p++;
        if (ch != '\r' && ch != '\n') {
            afterCr_ = false;
            inLine_ = true;
            reader_.feed(ch);
        } else if (ch == '\n' && afterCr_) {
            afterCr_ = false; // the LF of a CR LF
        } else {
            afterCr_ = ch == '\r';
            if (!endLine())
                return false;
        }
    }
    return true;
}

void ImageTextReader::endOfBytes()
{
    if (inLine_ && !stopped_)
        endLine();
}

void ImageTextReader::finish(ImageRead& read) const
{
    read.lines = lines_;
    read.stoppedOutOfRange = stopped_;
    read.cells = EdgeCells(GridSize{});
    for (std::size_t word = 0; word < seen_.size(); ++word)
        read.cells.setWord(word, seen_[word]);
}

} // namespace disctrace
