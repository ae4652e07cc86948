/*
 * Traces many images on worker threads while the calling thread gives out their reports in image
 * order, and holds two helpers, one to merge exit statuses and one to place output files. Workers
 * and caller share the reports, the counters next and told and the stop flag under one mutex, with
 * one condition variable to wake whoever waits on them. The lock is let go around traceOne, tell
 * and waiting, so a slow callback doesn't hold up the others.
 */
#include "program/tracebatch.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace disctrace {

int worseStatus(int a, int b)
{
    // Any status other than 1, 2 or 3 ranks lowest, and on a tie a is given back.
    const auto rank = [](int status) { return status == 3 ? 1 : status == 1 ? 2 : status == 2 ? 3 : 0; };
    return rank(a) >= rank(b) ? a : b;
}

void traceInOrder(std::size_t count, int jobs, const std::function<ImageReport(std::size_t)>& traceOne,
                  const std::function<bool(std::size_t, const ImageReport&)>& tell,
                  const std::function<void(const BatchProgress&)>& waiting)
{
    using namespace std::chrono_literals;
    const std::size_t ahead = std::size_t(jobs) * 4; // reports kept at most
    std::vector<std::optional<ImageReport>> reports(count);
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t next = 0; // the next image to start
    std::size_t told = 0;
    bool stopped = false;

    // Takes the next image while the telling is not too far behind.
    const auto work = [&] {
        std::unique_lock lock(mutex);
        for (;;) {
            // With 4 jobs ahead is 16, so image 16 can't start until image 0 is told; otherwise
            // finished reports would pile up behind one slow image.
            changed.wait(lock, [&] { return stopped || next >= count || next < told + ahead; });
            if (stopped || next >= count)
                return;
            const std::size_t i = next++;
            lock.unlock();
            ImageReport report = traceOne(i);
            lock.lock();
            reports[i] = std::move(report);
            changed.notify_all();
        }
    };
    std::vector<std::thread> threads;
    for (int k = 0; jobs > 1 && k < jobs && std::size_t(k) < count; ++k)
        threads.emplace_back(work);
    // This thread traces too when it is alone; else it only tells.
    std::unique_lock lock(mutex);
    while (told < count && !stopped) {
        // Without workers next equals told here, so the image traced is the one due.
        if (threads.empty() && !reports[told]) {
            lock.unlock();
            ImageReport report = traceOne(next++);
            lock.lock();
            reports[told] = std::move(report);
        }
        if (!changed.wait_for(lock, 100ms, [&] { return reports[told].has_value(); })) {
            const BatchProgress progress{told, next > 0 ? next - 1 : 0};
            lock.unlock();
            waiting(progress);
            lock.lock();
            continue;
        }
        const ImageReport report = std::move(*reports[told]);
        reports[told].reset();
        lock.unlock();
        const bool goOn = tell(told, report);
        lock.lock();
        ++told;
        stopped = !goOn;
        changed.notify_all();
        if (told < count && !reports[told]) {
            const BatchProgress progress{told, next > 0 ? next - 1 : 0};
            lock.unlock();
            waiting(progress);
            lock.lock();
        }
    }
    stopped = true;
    changed.notify_all();
    lock.unlock();
    // Traces already under way run to their end first, since the workers use this call's locals.
    for (std::thread& t : threads)
        t.join();
}

std::string outputUnder(const std::string& dir, const std::string& image, const std::string& kind)
{
    std::size_t from = 0;
    while (from < image.size() && image[from] == '/')
        ++from;
    const std::string relative = image.substr(from);
    // Whole parts are compared: a/../b gives an empty path, a..b passes.
    for (std::size_t begin = 0; begin <= relative.size();) {
        std::size_t end = relative.find('/', begin);
        if (end == std::string::npos)
            end = relative.size();
        if (relative.compare(begin, end - begin, "..") == 0 && end - begin == 2)
            return {};
        begin = end + 1;
    }
    // A dot counts only past the first character of the last part, so scans.old/page and .page
    // keep their whole names.
    const std::size_t nameStart = relative.rfind('/') == std::string::npos ? 0 : relative.rfind('/') + 1;
    const std::size_t dot = relative.rfind('.');
    const std::string base = dot != std::string::npos && dot > nameStart ? relative.substr(0, dot) : relative;
    // dir must not be empty, as back() needs a character.
    return dir + (dir.back() == '/' ? "" : "/") + base + "." + kind;
}

} // namespace disctrace
