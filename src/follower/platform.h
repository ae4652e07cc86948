#pragma once
#include "follower/message.h"

#include <cstdint>
#include <memory>
#include <string>

namespace disctrace {

// The modal dialogs the model needs. The window answers them with message
// boxes; tests answer them from a script.
// A box that shows how far a long task has gone, with Cancel; it closes
// when destroyed.
class ProgressBox {
public:
    virtual ~ProgressBox() = default;
    // done of the total steps are done; events are handled meanwhile.
    // False once the user has cancelled.
    virtual bool advance(std::int64_t done) = 0;
};

class Dialogs {
public:
    enum class Buttons { Ok, YesNo, YesNoCancel, YesNoDefaultYes };
    enum class Answer { Ok, Yes, No, Cancel };

    virtual ~Dialogs() = default;
    // A message box with no title of its own and no icon. YesNo defaults to
    // No, YesNoCancel and YesNoDefaultYes to Yes; a closed YesNoCancel box
    // answers Cancel, a closed Yes/No box No. What it says is a value, put
    // into words by whoever shows it.
    virtual Answer message(const Message& said, Buttons buttons) = 0;
    // An input box; an empty text when cancelled.
    virtual std::string input(const Prompt& prompt, const std::string& defaultAnswer) = 0;
    // The platform's dialog for a file to write, starting at suggestedPath
    // and ending names without a suffix in defaultSuffix. The chosen path
    // (UTF-8), or an empty text when cancelled. Nobody to ask: cancelled.
    virtual std::string saveFileName(const std::string& title, const std::string& suggestedPath,
                                     const std::string& filter, const std::string& defaultSuffix)
    {
        (void)title, (void)suggestedPath, (void)filter, (void)defaultSuffix;
        return {};
    }
    // The platform's dialog for a file to read, starting in folder and
    // showing the files filter names. The chosen path (UTF-8), or an empty
    // text when cancelled. Nobody to ask: cancelled.
    virtual std::string openFileName(const std::string& title, const std::string& folder, const std::string& filter)
    {
        (void)title, (void)folder, (void)filter;
        return {};
    }
    // The progress box of a task of total steps, shown once it has taken a
    // moment. Nobody to show it to: a box that is never cancelled.
    virtual std::unique_ptr<ProgressBox> progress(const std::string& text, std::int64_t total)
    {
        (void)text, (void)total;
        struct Unseen : ProgressBox {
            bool advance(std::int64_t) override { return true; }
        };
        return std::make_unique<Unseen>();
    }
};

// Time as the pause needs it.
class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since local midnight.
    virtual double secondsSinceMidnight() = 0;
    // A monotonic millisecond count in 64 bits: it never wraps.
    virtual std::int64_t tickMs() = 0;
};

// The window's event loop as a pause drives it.
class EventPump {
public:
    virtual ~EventPump() = default;
    // Handles every pending event once. When none is pending it may wait for
    // one, but no longer than maxWaitMs, so a pause need not spin a core.
    virtual void processEvents(std::int64_t maxWaitMs) = 0;
    // Handles the key that stops the runs, if it is pending, and nothing
    // else: every other event waits for a later processEvents() or for the
    // event loop. A run that makes no pause calls this instead.
    virtual void processStopKey() {}
};

} // namespace disctrace
