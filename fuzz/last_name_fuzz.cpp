// The last-name reader on a record made of arbitrary bytes. The name it
// gives never holds a refused character or a line end, is a prefix of the
// record, and is the record's first line whenever that line is a usable
// name short enough to be one the program wrote.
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

    const std::string firstLine = record.substr(0, record.find_first_of("\r\n"));
    if (firstLine.size() < 4096)
        FUZZ_CHECK(name == (OKfilename(firstLine) ? firstLine : std::string()));
    else if (!name.empty())
        FUZZ_CHECK(firstLine.compare(0, name.size(), name) == 0);
    return 0;
}
