// The last-name reader on a record made of arbitrary bytes. The name it
// gives never holds a path separator or a control character, is never "."
// or "..", is a prefix of the record, and is the record's first line when
// that line is such a name short enough to be one the program wrote, else
// empty. A record in memory gives the same name.
#include "fuzzcheck.h"
#include "grid/document.h"
#include "grid/memoryimagefolder.h"

#include <string>

using namespace disctrace;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string folder = fuzz::scratchFolder();
    fuzz::writeBytes(folder + "/" + lastNameFileName, data, size);

    const std::string record(reinterpret_cast<const char*>(data), size);
    const std::string name = Document(folder).lastName();

    FUZZ_CHECK(name.find('/') == std::string::npos);
    FUZZ_CHECK(!hasControlCharacter(name));
    FUZZ_CHECK(name != "." && name != "..");
    FUZZ_CHECK(record.compare(0, name.size(), name) == 0);

    // A first line too long to be a name the program wrote counts as none.
    const std::string firstLine = record.substr(0, record.find_first_of("\r\n"));
    bool usable = !firstLine.empty() && firstLine.size() <= 4096 && firstLine != "." && firstLine != ".."
                  && firstLine.find('/') == std::string::npos;
    for (std::size_t k = 0; k < firstLine.size(); ++k) {
        const auto b = static_cast<unsigned char>(firstLine[k]);
        const auto next = k + 1 < firstLine.size() ? static_cast<unsigned char>(firstLine[k + 1]) : 0;
        if (b < 32 || b == 127 || (b == 0xc2 && next >= 0x80 && next <= 0x9f))
            usable = false;
    }
    FUZZ_CHECK(name == (usable ? firstLine : std::string()));

    MemoryImageFolder memory;
    FUZZ_CHECK(memory.write(lastNameFileName, record));
    FUZZ_CHECK(Document(std::make_unique<MemoryImageFolder>(memory)).lastName() == name);
    return 0;
}
