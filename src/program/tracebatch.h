#pragma once
#include <cstddef>
#include <functional>
#include <string>

namespace disctrace {

// What tracing one image of many has to tell, kept until the images before
// it have told theirs.
struct ImageReport {
    std::string out; // for standard output
    std::string err; // for standard error
    int status = 0;  // 0 traced, 3 no start, 1 an output failed, 2 unread
};

// The more serious of two statuses: 2 over 1 over 3 over 0.
int worseStatus(int a, int b);

// How a batch is going, for its progress line: the images told so far and
// the one last started.
struct BatchProgress {
    std::size_t told = 0;
    std::size_t lastStarted = 0;
};

// Traces images 0 .. count-1, jobs of them at once, each into its report by
// traceOne, and tells each report in the order of the images as soon as
// every one before it is told; a tell that returns false stops the batch
// (nothing more is started, and none after it is told). Traced ahead of
// the telling, no more than a few reports a job are kept. While it waits,
// waiting hears how the batch goes, about ten times a second; it and tell
// run on the calling thread. traceOne runs on the jobs' threads (with one
// job, the calling thread), so it must share nothing it changes.
void traceInOrder(std::size_t count, int jobs, const std::function<ImageReport(std::size_t)>& traceOne,
                  const std::function<bool(std::size_t, const ImageReport&)>& tell,
                  const std::function<void(const BatchProgress&)>& waiting);

// Where an image's output of one kind goes under dir: the image's path as
// given, a leading / dropped, its suffix replaced by the kind
// ("scans/001.png", "csv" -> "DIR/scans/001.csv"). Empty for a path with a
// ".." in it, which could lead out of dir.
std::string outputUnder(const std::string& dir, const std::string& image, const std::string& kind);

} // namespace disctrace
