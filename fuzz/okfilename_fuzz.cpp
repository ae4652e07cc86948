// OKfilename on arbitrary text: true exactly when the name is not empty and
// holds none of the nine refused characters / ? < > \ : * | and ".
#include "fuzzcheck.h"
#include "grid/document.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string name(reinterpret_cast<const char*>(data), size);
    bool expected = !name.empty();
    for (const char ch : name)
        switch (ch) {
        case '/': case '?': case '<': case '>': case '\\': case ':': case '*': case '|': case '"':
            expected = false;
            break;
        default:
            break;
        }
    FUZZ_CHECK(disctrace::OKfilename(name) == expected);
    return 0;
}
