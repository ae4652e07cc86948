#pragma once
// Autosave writes under the test's control: a writer that holds each write
// until it is released, and a hold on the real writes of the folder on
// disk, wherever they run.
#include "grid/imagefolder.h"
#include "session/autosavewriter.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace disctrace::testing {

// Keeps each write until release(), which writes it and tells its outcome
// as the event loop would.
class HeldAutosaveWriter : public AutosaveWriter {
public:
    int started = 0;

    void start(Write write, Done done) override
    {
        ++started;
        write_ = std::move(write);
        done_ = std::move(done);
    }
    bool busy() const override { return bool(done_); }
    void finish() override { release(); }
    void release()
    {
        if (!done_)
            return;
        const Write write = std::exchange(write_, {});
        const Done done = std::exchange(done_, {});
        done(write());
    }

private:
    Write write_;
    Done done_;
};

// Every write of fileName in a folder on disk waits, its temporary file
// open, until open() is called; on any thread. Goes only once no write is
// under way.
class WriteGate {
public:
    explicit WriteGate(std::string fileName) : fileName_(std::move(fileName))
    {
        ImageFolder::setWriteFault([this](const std::string& name) -> std::optional<std::size_t> {
            if (name == fileName_) {
                std::unique_lock lock(mutex_);
                ++waiting_;
                changed_.notify_all();
                changed_.wait(lock, [this] { return open_; });
                --waiting_;
            }
            return std::nullopt;
        });
    }
    ~WriteGate()
    {
        open();
        ImageFolder::setWriteFault(nullptr);
    }
    WriteGate(const WriteGate&) = delete;
    WriteGate& operator=(const WriteGate&) = delete;

    void open()
    {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    // Waits until a write stands at the gate.
    void awaitWriter()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return waiting_ > 0; });
    }

private:
    std::string fileName_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int waiting_ = 0;
    bool open_ = false;
};

} // namespace disctrace::testing
