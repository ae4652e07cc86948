#pragma once
#include <chrono>
#include <cstddef>
#include <iosfwd>
#include <string>

namespace disctrace {

// The one line that tells on a terminal how long work goes: redrawn in
// place, at most ten times a second, and cleared before anything else is
// said there and at the end. Off, it says nothing.
class TraceProgress {
public:
    // columns: the terminal's width, which the line stays within.
    TraceProgress(std::ostream& err, bool on, int columns = 80);
    TraceProgress(const TraceProgress&) = delete;
    TraceProgress& operator=(const TraceProgress&) = delete;
    ~TraceProgress() { clear(); }

    bool isOn() const { return on_; }
    // "disctrace trace: DONE of ALL images, S s: CURRENT".
    void showImages(std::size_t done, std::size_t all, const std::string& current);
    // "disctrace trace: frame FRAMES, S s: CURRENT", for one long animation.
    void showFrames(long long frames, const std::string& current);
    // Takes the line away, if it is shown.
    void clear();

private:
    bool due(); // on, and not drawn in the last tenth of a second
    std::string elapsed() const;
    void draw(std::string line);

    std::ostream& err_;
    bool on_;
    std::size_t columns_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point drawn_{};
};

} // namespace disctrace
