// The frame interval on host time and the rates derived from the previous frame's interval.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "framework/fields/frame_interval.h"
#include "framework/fields/mask_field.h"
#include "framework/fields/motion_history.h"

namespace fx {
namespace {

constexpr float k60 = 1.0f / 60.0f;

TEST(FrameIntervalTest, MeasuresClampedHostTimeAndFallsBackToASixtiethWithoutOne) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Step {
        double hostSeconds;
        float dt;
    };
    const std::vector<Step> steps = {
        {5.0, k60},                 // first frame: nothing to measure against
        {5.1, 1.0f / 15.0f},        // 0.1 s
        {5.1, k60},                 // no advance
        {5.101, 1.0f / 240.0f},     // 0.001 s
        {5.121, 0.02f},             // within the range: as measured
        {6.0, 1.0f / 15.0f},        // a stall
        {2.0, k60},                 // a jump back...
        {2.03, 0.03f},              // ...and the next frame measures again
        {nan, k60},                 // not a number...
        {2.05, k60},                // ...is forgotten, not carried
        {2.07, 0.02f},
    };
    FrameInterval interval;
    EXPECT_EQ(interval.seconds(), k60) << "before the first frame";
    for (size_t i = 0; i < steps.size(); ++i)
        EXPECT_NEAR(interval.measure(steps[i].hostSeconds), steps[i].dt, 1e-5f) << "step " << i;
}

TEST(FrameIntervalTest, ForgettingTheLastTimeGivesASixtiethOnce) {
    FrameInterval interval;
    interval.measure(1.0);
    EXPECT_NEAR(interval.measure(1.05), 0.05f, 1e-6f);
    interval.forget();
    EXPECT_EQ(interval.measure(1.1), k60);
    EXPECT_NEAR(interval.measure(1.15), 0.05f, 1e-6f);
}

TEST(FieldRatesTest, SmoothingFloorAndDecayKeepTheirSpeedPerSecond) {
    struct Case {
        float setting;
        float previousInterval;
        float floor;
        float decay;
    };
    const Case cases[] = {
        {0.8f, k60, 0.28f, 0.8f},
        {1.0f, k60, 0.1f, 0.999f},  // a decay of 1 would keep trails for ever
        {0.5f, k60, 0.55f, 0.5f},
        {0.0f, k60, 1.0f, 0.0f},
        {0.8f, 1.0f / 30.0f, 1.0f - 0.72f * 0.72f, 0.64f},  // two sixtieths in one frame
        {0.92f, 1.0f / 240.0f, 1.0f - std::pow(0.828f, 0.25f), std::pow(0.92f, 0.25f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("setting " + std::to_string(c.setting) + ", interval " + std::to_string(c.previousInterval));
        EXPECT_NEAR(smoothingFloor(c.setting, c.previousInterval), c.floor, 1e-5f);
        EXPECT_NEAR(decayFactor(c.setting, c.previousInterval), c.decay, 1e-5f);
    }
    EXPECT_EQ(decayFactor(-0.5f, k60), 0.0f) << "below the range";
}

}  // namespace
}  // namespace fx
