// The last-name reader on a record made of arbitrary bytes. The name it
// gives never holds a refused character or a line end, is a prefix of the
// record, and is the record's first line when that line is a usable name
// short enough to be one the program wrote, else empty.
#include "fuzzcheck.h"
#include "grid/document.h"

#include <string>

using namespace disctrace;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string folder = fuzz::scratchFolder();
    fuzz::writeBytes(folder + "/" + lastNameFileName, data, size);

    const std::string record(reinterpret_cast<const char*>(data), size);
    const std::string name = Document(folder).getlastfilename();

    FUZZ_CHECK(name.find_first_of("/?<>\\:*|\"\r\n") == std::string::npos);
    FUZZ_CHECK(name.empty() || OKfilename(name));
    FUZZ_CHECK(record.compare(0, name.size(), name) == 0);

    // A first line too long to be a name the program wrote counts as none.
    const std::string firstLine = record.substr(0, record.find_first_of("\r\n"));
    const bool usable = firstLine.size() <= 4096 && OKfilename(firstLine);
    FUZZ_CHECK(name == (usable ? firstLine : std::string()));
    return 0;
}
