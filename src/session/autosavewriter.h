#pragma once
#include "grid/imagefolder.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <thread>

namespace disctrace {

// Where an autosave is encoded and written. The session takes the image as
// it is on its own thread and hands over a write that needs nothing more of
// it; the outcome comes back on the session's thread. One write at a time.
class AutosaveWriter {
public:
    using Write = std::function<WriteResult()>;
    using Done = std::function<void(const WriteResult&)>;

    virtual ~AutosaveWriter() = default;
    // Runs write, and then done with its outcome on the caller's thread.
    // Only while not busy().
    virtual void start(Write write, Done done) = 0;
    // A write has started whose done has not been called yet.
    virtual bool busy() const = 0;
    // Waits for the write under way and calls its done now; nothing when
    // none is busy.
    virtual void finish() = 0;
};

// Writes inside start(), done included.
class ImmediateAutosaveWriter final : public AutosaveWriter {
public:
    void start(Write write, Done done) override { done(write()); }
    bool busy() const override { return false; }
    void finish() override {}
};

// Writes on a thread of its own, so that the event loop goes on meanwhile;
// done comes from the event loop of the thread that made the writer, or
// from finish().
class ThreadedAutosaveWriter final : public AutosaveWriter {
public:
    ThreadedAutosaveWriter() = default;
    // Waits for the write under way; its done is not called.
    ~ThreadedAutosaveWriter() override;
    ThreadedAutosaveWriter(const ThreadedAutosaveWriter&) = delete;
    ThreadedAutosaveWriter& operator=(const ThreadedAutosaveWriter&) = delete;

    void start(Write write, Done done) override;
    bool busy() const override { return busy_; }
    void finish() override;

private:
    // The write numbered job has told the event loop it ended: done, unless
    // finish() has called it already.
    void delivered(std::uint64_t job);

    QObject receiver_; // lives on the writer's thread: the events come to it
    std::thread thread_;
    WriteResult result_; // the worker's, read once it has been joined
    Done done_;
    std::uint64_t job_ = 0;
    bool busy_ = false;
};

} // namespace disctrace
