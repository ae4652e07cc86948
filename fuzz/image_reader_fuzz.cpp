// The image reader on arbitrary file contents. Each line is judged by a
// reading of its own, written from the file format's rules independently of
// the reader: blanks and tabs first, an optional sign, digits, an optional
// "." with more digits; anything else ends the number; no digits is 0; the
// value rounds to the nearest whole number, halves to even. CR LF, a lone CR
// and a lone LF each end a line. The first value outside 0..399 ends the
// reading and is counted as a line. The reader keeps each cell once, in
// ascending order: what the lines name, not the lines. The folder in memory
// reads the same bytes exactly as the disk does.
#include "fuzzcheck.h"
#include "grid/imagefolder.h"
#include "grid/memoryimagefolder.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace disctrace;

namespace {

std::optional<int> expectedCell(std::string_view line)
{
    std::size_t k = 0;
    while (k < line.size() && (line[k] == ' ' || line[k] == '\t'))
        ++k;
    bool negative = false;
    if (k < line.size() && (line[k] == '+' || line[k] == '-'))
        negative = line[k++] == '-';
    std::string whole;
    while (k < line.size() && line[k] >= '0' && line[k] <= '9')
        whole += line[k++];
    std::string fraction;
    if (k < line.size() && line[k] == '.') {
        ++k;
        while (k < line.size() && line[k] >= '0' && line[k] <= '9')
            fraction += line[k++];
    }
    const std::size_t nonZero = whole.find_first_not_of('0');
    whole = nonZero == std::string::npos ? "" : whole.substr(nonZero);
    if (whole.size() > 4) // 10000 or more: no cell, whatever the fraction
        return std::nullopt;
    long value = whole.empty() ? 0 : std::stol(whole);
    if (!fraction.empty()) {
        const int first = fraction[0] - '0';
        const bool restNonZero = fraction.find_first_not_of('0', 1) != std::string::npos;
        if (first > 5 || (first == 5 && (restNonZero || value % 2 == 1)))
            ++value;
    }
    if (negative)
        value = -value;
    if (value < 0 || value > 399)
        return std::nullopt;
    return int(value);
}

struct Expected {
    std::vector<int> cells;
    bool stopped = false;
    int lines = 0;
};

Expected expectedRead(std::string_view bytes)
{
    Expected e;
    std::size_t begin = 0;
    auto line = [&](std::size_t end) {
        ++e.lines;
        const std::optional<int> cell = expectedCell(bytes.substr(begin, end - begin));
        if (!cell) {
            e.stopped = true;
            return false;
        }
        e.cells.push_back(*cell);
        return true;
    };
    std::size_t k = 0;
    while (k < bytes.size()) {
        const char ch = bytes[k];
        if (ch != '\r' && ch != '\n') {
            ++k;
            continue;
        }
        if (!line(k))
            return e;
        k += (ch == '\r' && k + 1 < bytes.size() && bytes[k + 1] == '\n') ? 2 : 1;
        begin = k;
    }
    if (begin < bytes.size())
        line(bytes.size());
    return e;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = fuzz::scratchFolder() + "/image.txt";
    fuzz::writeBytes(path, data, size);

    const ImageRead read = ImageFolder::readImage(path);
    FUZZ_CHECK(read.opened);
    FUZZ_CHECK(read.cells.size() == GridSize{});
    FUZZ_CHECK(int(read.cells.count()) <= read.lines - (read.stoppedOutOfRange ? 1 : 0));

    Expected e = expectedRead(std::string_view(reinterpret_cast<const char*>(data), size));
    std::sort(e.cells.begin(), e.cells.end());
    e.cells.erase(std::unique(e.cells.begin(), e.cells.end()), e.cells.end());
    FUZZ_CHECK(read.cells.indices() == e.cells);
    FUZZ_CHECK(read.stoppedOutOfRange == e.stopped);
    FUZZ_CHECK(read.lines == e.lines);

    const MemoryImageFolder memory;
    FUZZ_CHECK(memory.write("image.txt", std::string(reinterpret_cast<const char*>(data), size)));
    const ImageRead inMemory = memory.read("image.txt");
    FUZZ_CHECK(inMemory.opened && inMemory.cells == read.cells && inMemory.lines == read.lines
               && inMemory.stoppedOutOfRange == read.stoppedOutOfRange && !inMemory.failed);
    return 0;
}
