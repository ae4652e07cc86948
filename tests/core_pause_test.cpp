// The pause after each step: its length on a fake clock, the passes of the
// event pump it makes, Esc, and a new length taking effect.
#include "tracer_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace disctrace;
using namespace disctrace::testing;

namespace {

struct Pausing : MemoryTracerFixture {};

// ---- The pause --------------------------------------------------------------

struct PauseCase {
    const char* name;
    double midnight;     // seconds since midnight when the pause begins
    std::int64_t tickMs; // tick count when it begins
    std::int64_t stepMs; // clock advance per pass of the pump
    float secs;
    float secsAfter;     // what it waited for, cut at midnight
    int passes;
};

const PauseCase pauseCases[] = {
    {"OneSecond", 3600, 0, 100, 1, 1, 11},
    {"StrictlyGreater", 3600, 0, 1000, 1, 1, 2},
    {"StrictlyGreaterHalf", 3600, 0, 250, 0.5f, 0.5f, 3},
    {"Negative", 3600, 0, 100, -1, -1, 0},
    {"MidnightCapShortens", 86398.5, 0, 100, 2, 0.5f, 6},
    {"MidnightCapPastTheCap", 86399.5, 0, 100, 2, -0.5f, 0},
    {"MidnightCapExactlyReached", 86397, 0, 100, 2, 2, 21},
    {"MidnightCapAfterMidnight", 0, 0, 100, 2, 2, 21},
    {"TickNear2To31", 3600, (std::int64_t(1) << 31) - 50, 100, 1, 1, 11},
    {"TickNear2To32", 3600, (std::int64_t(1) << 32) - 50, 100, 1, 1, 11},
    {"TickPast2To32", 3600, (std::int64_t(1) << 32) + 7, 100, 1, 1, 11},
};

struct PauseTest : MemoryTracerFixture, ::testing::WithParamInterface<PauseCase> {};

TEST_P(PauseTest, LastsItsTimeAndCountsPasses)
{
    const PauseCase& c = GetParam();
    clock.midnightSeconds = c.midnight - double(c.tickMs) / 1000.0; // so that "now" is c.midnight
    clock.ms = c.tickMs;
    pump.stepMs = c.stepMs;
    tracer.endPause();

    const float waited = tracer.pause(c.secs);

    EXPECT_FLOAT_EQ(waited, c.secsAfter);
    EXPECT_EQ(pump.passes, c.passes);
    EXPECT_EQ(clock.ms - c.tickMs, c.passes * c.stepMs);
    EXPECT_FALSE(tracer.endPauseRequested()) << "a pause of non-zero length forgets an earlier Esc when it begins";
}

INSTANTIATE_TEST_SUITE_P(Pause, PauseTest, ::testing::ValuesIn(pauseCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Pausing, PauseOfZeroReturnsAtOnceAndKeepsAnEarlierEsc)
{
    tracer.endPause();
    EXPECT_EQ(tracer.pause(0), 0);
    EXPECT_EQ(pump.passes, 0);
    EXPECT_EQ(clock.ms, 0);
    EXPECT_TRUE(tracer.endPauseRequested());
}

TEST_F(Pausing, EscDuringAPauseEndsItAfterThatPass)
{
    pump.onEvents = [&](int pass) {
        if (pass == 3)
            tracer.endPause();
    };
    EXPECT_EQ(tracer.pause(5), 5);
    EXPECT_EQ(pump.passes, 3);
}

TEST_F(Pausing, EscBeforeAPauseHasNoEffectOnIt)
{
    tracer.endPause();
    tracer.pause(1);
    EXPECT_EQ(pump.passes, 11);
    EXPECT_FALSE(tracer.endPauseRequested());
}

// Esc held down: each repetition ends the pause then in progress.
TEST_F(Pausing, EscInEveryPassEndsEveryPauseOfARun)
{
    draw({{19, 10}});
    tracer.setPauseCaption("60");
    pump.onEvents = [&](int) { tracer.endPause(); };
    const NextResult r = tracer.startNext();
    EXPECT_EQ(r.run.end, RunEnd::Limit);
    EXPECT_EQ(r.run.pauses, 18);
    EXPECT_EQ(pump.passes, 18);
}

TEST_F(Pausing, NewPauseValueAppliesFromTheNextPause)
{
    draw({{19, 10}});
    tracer.setPauseCaption("1");
    pump.onEvents = [&](int pass) {
        if (pass == 1)
            tracer.setPauseCaption("0.5");
    };
    const NextResult r = tracer.startNext();
    ASSERT_EQ(r.run.pauses, 18);
    // The first pause keeps its second (11 passes of 100 ms), the other 17
    // take half a second (6 passes each).
    EXPECT_EQ(pump.passes, 11 + 17 * 6);
    EXPECT_FLOAT_EQ(tracer.pauseSecs(), 0.5f);
}

TEST_F(Pausing, NoEventsAreProcessedWithPauseZeroOrLess)
{
    for (const char* caption : {"0", "-1"}) {
        SCOPED_TRACE(caption);
        draw(gappedSquare());
        tracer.setPauseCaption(caption);
        pump.passes = 0;
        bool handled = false;
        pump.onEvents = [&](int) { handled = true; };
        const NextResult r = tracer.startNext();
        EXPECT_EQ(r.run.end, RunEnd::Limit);
        EXPECT_GT(r.run.pauses, 0);
        EXPECT_EQ(pump.passes, 0);
        EXPECT_FALSE(handled);
    }
}

} // namespace
