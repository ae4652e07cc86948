#pragma once
#include "texts/messages.h"

#include <QtGlobal>

#include <initializer_list>
#include <string>

namespace disctrace {

// The trace command's own words, translated in the context "Trace".
inline std::string traceSay(const char* source, std::initializer_list<std::string> args = {})
{
    return translated("Trace", source, args);
}

} // namespace disctrace
