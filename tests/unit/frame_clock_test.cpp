/*
 * Checks that the frame clock produces time, delta and a frame count from either the wall clock
 * since construction or the host's time, and that the beat clock builds a running bar count from a
 * wrapping bar phase. Each table row holds one update's inputs and the values expected after it.
 * runSteps feeds the rows in order, so every expectation depends on the rows before it.
 */
#include "ffgl/qs/frame_clock.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace fx {
namespace {

// One update: the wall reading in nanoseconds and the host time fed in, then the time and delta
// expected after the update.
struct ClockStep {
    int64_t wallNanoseconds;
    double hostTime;
    float time;
    float deltaTime;
};

constexpr float tolerance = 1e-5f;

// The host time is set before update so that, in host mode, the update sees this step's value;
// frame() is expected to count updates from 1.
void runSteps(FrameClock& clock, bool followHostTime, const ClockStep* steps, int count) {
    for (int i = 0; i < count; ++i) {
        const ClockStep& s = steps[i];
        clock.setHostTime(s.hostTime);
        clock.update(s.wallNanoseconds, followHostTime);
        EXPECT_NEAR(clock.time(), s.time, tolerance) << "step " << i;
        EXPECT_NEAR(clock.deltaTime(), s.deltaTime, tolerance) << "step " << i;
        EXPECT_EQ(clock.frame(), i + 1) << "step " << i;
    }
}

TEST(FrameClock, WallClockRunsFromConstructionWhateverTheHostTime) {
    const int64_t start = 5'000'000'000;
    // The clock starts at 5 s of wall time, so a first reading of 7 s gives time 2 and delta 2,
    // whatever host time is passed; a repeated reading gives delta 0.
    FrameClock clock(start);
    const ClockStep steps[] = {
        {start + 2'000'000'000, 7.0, 2.0f, 2.0f},  // the first delta is the time since construction
        {start + 2'016'700'000, 100.0, 2.0167f, 0.0167f},
        {start + 2'033'400'000, 3.0, 2.0334f, 0.0167f},
        {start + 2'033'400'000, 3.0, 2.0334f, 0.0f},
    };
    runSteps(clock, false, steps, sizeof steps / sizeof steps[0]);
}

// Host mode expects the host time reduced below 4096 (4100.5 reads as 4.5) and a delta kept within
// 0..0.25, so a backward step gives 0, and 4091.4 forward from 4.5 gives 0.25.
TEST(FrameClock, HostTimeWrapsAndClampsItsDelta) {
    FrameClock clock(0);
    const int64_t anyWall = 987'654'321'000;  // ignored in this mode
    const ClockStep steps[] = {
        {anyWall, 10.0, 10.0f, 0.25f},     // first update: from 0, capped
        {anyWall, 10.5, 10.5f, 0.25f},     // capped
        {anyWall, 10.6, 10.6f, 0.1f},
        {anyWall, 10.6, 10.6f, 0.0f},      // did not advance
        {anyWall, 9.0, 9.0f, 0.0f},        // went back
        {anyWall, 4100.5, 4.5f, 0.0f},     // wrapped
        {anyWall, 4095.9, 4095.9f, 0.25f},
        {anyWall, 4096.1, 0.1f, 0.0f},     // the wrap itself
        {anyWall, 4096.2, 0.2f, 0.1f},
    };
    runSteps(clock, true, steps, sizeof steps / sizeof steps[0]);
}

// The count gains a bar when the phase drops by more than half: 0.9 then 0.05 gives 1.05, while
// 0.6 then 0.2 only lowers the value to 2.2.
TEST(BeatClock, CountsABarWhenThePhaseFallsByMoreThanHalf) {
    BeatClock beat;
    const struct {
        float phase;
        float beatClock;
    } steps[] = {
        {0.0f, 0.0f}, {0.9f, 0.9f}, {0.05f, 1.05f},  // wrapped: one bar
        {0.9f, 1.9f}, {0.05f, 2.05f},                // n + 0.9 then n + 1.05
        {0.6f, 2.6f}, {0.2f, 2.2f},                  // a fall of 0.4 is no bar
        {0.3f, 2.3f},
    };
    for (const auto& s : steps) EXPECT_NEAR(beat.advance(s.phase), s.beatClock, tolerance) << "phase " << s.phase;
}

}  // namespace
}  // namespace fx
