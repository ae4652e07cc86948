#include "grid/imagetextreader.h"

#include "grid/imagefolder.h"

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
    seen_.set(std::size_t(*cell));
    return true;
}

bool ImageTextReader::feed(std::string_view block)
{
    for (const char ch : block) {
        if (stopped_)
            return false;
        if (ch == '\n' && afterCr_) {
            afterCr_ = false;
            continue;
        }
        afterCr_ = ch == '\r';
        if (ch == '\r' || ch == '\n') {
            endLine();
            continue;
        }
        inLine_ = true;
        reader_.feed(ch);
    }
    return !stopped_;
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
    read.cells.clear();
    for (int i = 0; i < CellGrid::cellCount; ++i)
        if (seen_.test(std::size_t(i)))
            read.cells.push_back(i);
}

} // namespace disctrace
