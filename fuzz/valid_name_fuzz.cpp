// isValidName on arbitrary text: true exactly when the name is not empty and
// holds none of the nine refused characters / ? < > \ : * | and ", and no
// control character (bytes below 32, 127, or a C1 control in UTF-8).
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
            if (static_cast<unsigned char>(ch) < 32 || ch == 127)
                expected = false;
            break;
        }
    for (std::size_t k = 0; k + 1 < name.size(); ++k)
        if (name[k] == '\xc2' && static_cast<unsigned char>(name[k + 1]) >= 0x80
            && static_cast<unsigned char>(name[k + 1]) <= 0x9f)
            expected = false;
    FUZZ_CHECK(disctrace::isValidName(name) == expected);
    return 0;
}
