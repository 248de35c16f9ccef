/*
 * Checks frameGeometry's render scale, working size and large-output flag for each output size and
 * scale option, and fieldHeight's mapping from a viewport size to a field height. Each table row
 * is one input with its expected result, so the tables are the specification.
 */
#include <gtest/gtest.h>

#include "framework/pipeline/frame_geometry.h"

namespace fx {
namespace {

// The expected flag holds only when frameGeometry's last argument is true; with false the flag is
// checked to be off for every row.
struct ScaleCase {
    int w, h, option;
    float scale;
    int workingW, workingH;
    bool large;  // with generic inertia
};

// Auto keeps full scale up to 4096x2160 and brings larger outputs to a 3840x2160 working size;
// every working side is raised to at least 16, and largeOutput follows the working size, so
// 3840x2160 at 50% is not large.
TEST(FrameGeometry, RenderScaleAndWorkingSize) {
    const ScaleCase cases[] = {
        {1920, 1080, RenderScaleAuto, 1.0f, 1920, 1080, false},
        {3840, 2160, RenderScaleAuto, 1.0f, 3840, 2160, true},
        {4096, 2160, RenderScaleAuto, 1.0f, 4096, 2160, true},    // r ~ 0.968 stays full
        {5120, 2880, RenderScaleAuto, 0.75f, 3840, 2160, true},
        {7680, 4320, RenderScaleAuto, 0.5f, 3840, 2160, true},
        {1, 1, RenderScaleAuto, 1.0f, 16, 16, false},             // p <= 1
        {0, 0, RenderScaleAuto, 1.0f, 16, 16, false},
        {1920, 1080, 7, 1.0f, 1920, 1080, false},                  // unknown option is Auto
        {1920, 1080, -1, 1.0f, 1920, 1080, false},
        {1920, 1080, RenderScaleFull, 1.0f, 1920, 1080, false},
        {1920, 1080, RenderScale50, 0.5f, 960, 540, false},
        {1000, 10, RenderScale75, 0.75f, 750, 16, false},          // height raised to 16
        {2560, 1600, RenderScaleFull, 1.0f, 2560, 1600, true},     // 4,096,000 px
        {3840, 2160, RenderScale50, 0.5f, 1920, 1080, false},
        {5, 3, RenderScale75, 0.75f, 16, 16, false},
        {1001, 1001, RenderScale50, 0.5f, 501, 501, false},        // 500.5 rounds away from zero
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " option " << c.option);
        const FrameGeometry g = frameGeometry(c.w, c.h, c.option, true);
        EXPECT_FLOAT_EQ(g.scale, c.scale);
        EXPECT_EQ(g.workingWidth, c.workingW);
        EXPECT_EQ(g.workingHeight, c.workingH);
        EXPECT_EQ(g.largeOutput, c.large);
        // scaled() is expected true exactly when the scale is below 0.999, so full scale never
        // counts as scaled.
        EXPECT_EQ(g.scaled(), c.scale < 0.999f);
        EXPECT_FALSE(frameGeometry(c.w, c.h, c.option, false).largeOutput);
    }
}

// The expected height is 480 times height over width, truncated and raised to at least 16:
// 1080x1920 gives 853, 960x1 gives 16, an all-zero size gives 480 and a zero width alone gives
// 1080 times 480.
TEST(FrameGeometry, FieldHeightFollowsTheStoredViewportAspect) {
    const struct { int w, h, fh; } cases[] = {
        {1920, 1080, 270}, {1280, 720, 270}, {1024, 768, 360}, {1080, 1920, 853},
        {4000, 100, 16}, {0, 0, 480}, {0, 1080, 518400}, {960, 1, 16}, {3, 2, 320},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fieldHeight(c.w, c.h), c.fh) << c.w << "x" << c.h;
}

}  // namespace
}  // namespace fx
