#pragma once
#include "follower/message.h"
#include "grid/failure.h"

#include <QString>

#include <initializer_list>
#include <string>

namespace disctrace {

// The words of the model's values: what its boxes, input boxes and
// failures say. Every sentence is looked up through
// QCoreApplication::translate in the context "Messages", so a translation
// is a file; without one the words are the English source. The std::string
// forms keep the bytes of paths and names as they are (UTF-8 or not); the
// QString forms are those, decoded as UTF-8.

// Why, alone: "It is a folder", or the system's reason.
std::string reasonString(const Failure& failure);
// What failed, with the path and why: "Could not write the file "a.txt": ...".
// A failure of no action is its reason alone.
std::string failureString(const Failure& failure);
std::string messageString(const Message& message);
std::string promptString(const Prompt& prompt);

QString reasonText(const Failure& failure);
QString failureText(const Failure& failure);
QString messageText(const Message& message);
QString promptText(const Prompt& prompt);

// The translation of source in context, its %1 to %9 replaced by args in
// one pass, so that an argument holding "%2" stays as it is. The bytes of
// the arguments are kept.
std::string translated(const char* context, const char* source, std::initializer_list<std::string> args = {});

} // namespace disctrace
