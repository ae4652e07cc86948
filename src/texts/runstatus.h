#pragma once
#include "follower/tracer.h"

#include <cstdint>
#include <string>

namespace disctrace {

// The status line's texts, in UTF-8, translated in the context "RunStatus".
// "Step 12 · heading east · centre (23, 9)"
std::string stepStatusText(std::int64_t step, const Heading& heading, Cell centre);
// "Ended at the outer limit after 19 steps, 18 pauses", and the other ends.
std::string endStatusText(RunEnd end, std::int64_t steps, std::int64_t pauses);
// "Step 5 of 47 · playback · End returns"
std::string playbackStatusText(std::int64_t frame, std::int64_t lastFrame);
// What the line says of the runs: nothing, the step of the run in progress
// (where the disc stands), or how the last one ended; and when the record
// stopped at its cap.
std::string runStatusText(const RunStatus& status, const Disc& disc, const RunRecord& record);
// What the line adds about the last search for a start; key: the keys of
// Start Anywhere, as the window names them.
std::string startHintText(StartHint hint, const std::string& key);
// The same of the model's runs, after the hint of its last start search.
std::string runStatusText(const Tracer& tracer, const std::string& startAnywhereKey = "Ctrl+I");

} // namespace disctrace
