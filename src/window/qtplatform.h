#pragma once
#include "follower/platform.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

#include <cstdint>

namespace disctrace {

// Message boxes and the input box, modal over the parent widget. They carry
// no title and no icon of their own.
class QtDialogs : public Dialogs {
public:
    void setParentWidget(QWidget* parent) { parent_ = parent; }

    // The words are the texts layer's.
    Answer message(const Message& said, Buttons buttons) override;
    std::string input(const Prompt& prompt, const std::string& defaultAnswer) override;
    std::string openFileName(const std::string& title, const std::string& folder, const std::string& filter) override;
    std::string saveFileName(const std::string& title, const std::string& suggestedPath, const std::string& filter,
                             const std::string& defaultSuffix) override;
    // A QProgressDialog, modal, shown after half a second.
    std::unique_ptr<ProgressBox> progress(const std::string& text, std::int64_t total) override;

private:
    QPointer<QWidget> parent_;
};

class QtClock : public Clock {
public:
    QtClock() { elapsed_.start(); }
    double secondsSinceMidnight() override;
    std::int64_t tickMs() override { return elapsed_.elapsed(); }

private:
    QElapsedTimer elapsed_;
};

// Handles the pending events; when there are none it sleeps until one comes
// or maxWaitMs have passed, so a pausing run does not keep a core busy.
class QtEventPump : public EventPump {
public:
    void processEvents(std::int64_t maxWaitMs) override;
    // Handles Shift+Esc, the close request, releases and every event that
    // is not input; drops every other key, shortcut and move or press of
    // the mouse, which would otherwise act after the run on whatever image
    // is shown by then.
    void processStopKey() override;
};

} // namespace disctrace
