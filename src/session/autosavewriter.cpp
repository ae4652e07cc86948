#include "session/autosavewriter.h"

#include <utility>

namespace disctrace {

ThreadedAutosaveWriter::~ThreadedAutosaveWriter()
{
    if (thread_.joinable())
        thread_.join();
}

void ThreadedAutosaveWriter::start(Write write, Done done)
{
    if (thread_.joinable())
        thread_.join(); // ended already: its done has been called
    busy_ = true;
    done_ = std::move(done);
    const std::uint64_t job = ++job_;
    thread_ = std::thread([this, write = std::move(write), job] {
        result_ = write();
        // Queued to the receiver's thread; dropped if the writer goes first.
        QMetaObject::invokeMethod(&receiver_, [this, job] { delivered(job); }, Qt::QueuedConnection);
    });
}

void ThreadedAutosaveWriter::delivered(std::uint64_t job)
{
    if (job == job_)
        finish();
}

void ThreadedAutosaveWriter::finish()
{
    if (!busy_)
        return;
    thread_.join();
    busy_ = false;
    // done may start the next write, which reuses both.
    const WriteResult result = result_;
    const Done done = std::move(done_);
    done(result);
}

} // namespace disctrace
