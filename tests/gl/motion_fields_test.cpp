// The full-resolution chain (edge smoothing, motion history) and the motion field on tiny
// pictures against the CPU model.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "field_pass_fixture.h"
#include "framework/fields/frame_interval.h"
#include "framework/fields/mask_field.h"
#include "framework/fields/motion_field.h"
#include "framework/fields/motion_history.h"
#include "framework/fields/smoothed_input.h"
#include "framework/gpu/framework_program.h"

namespace fx::gltest {
namespace {

namespace model = reference::fields;

Image row(const std::vector<RGBA>& pixels) {
    Image image(static_cast<int>(pixels.size()), 1);
    image.pixels = pixels;
    return image;
}

TEST_F(FieldPassTest, EdgeSmoothingFollowsDropsDampsFlickerAndKeepsAFadingColour) {
    const RGBA orange{0.8f, 0.4f, 0.2f, 1.0f};
    const RGBA faint{0.3f, 0.15f, 0.075f, 0.3f};  // straight (1, 0.5, 0.25)
    // Colour under an alpha this low is noise: the last clear colour is kept instead.
    const RGBA blueNoise{0.0f, 0.0f, 4 / 255.0f, 4 / 255.0f};
    const Image before = reference::quantizeRGBA8(row({orange, grey(1.0f), faint, faint}));
    const Image after = reference::quantizeRGBA8(row({RGBA{}, grey(1.0f, 0.95f), RGBA{}, blueNoise}));
    const auto first = upload(before);
    const auto second = upload(after);
    const float floor = smoothingFloor(1.0f, FrameInterval::kDefault);  // 0.1

    SmoothedInput smoothed;
    ASSERT_TRUE(smoothed.buildProgram());
    ASSERT_EQ(smoothed.prepare(4, 1), SmoothedInput::Targets::Remade);
    // Two warm-up frames, then the change.
    smoothed.run(frameInput(*first), floor, quad);
    smoothed.run(frameInput(*first), floor, quad);
    const Image expected = reference::quantizeRGBA8(model::edgeSmoothingPass(before, before, floor, false));
    expectImagesNear(readBack(smoothed.newest()), expected, kByteTolerance, "warm-up");
    smoothed.run(frameInput(*second), floor, quad);
    const Image result = readBack(smoothed.newest());
    expectImagesNear(result, reference::quantizeRGBA8(model::edgeSmoothingPass(after, expected, floor, true)),
                     kByteTolerance, "after the change");

    // A drop of the whole alpha is taken at once.
    EXPECT_EQ(result.at(0, 0).a, 0.0f);
    // A flicker of 0.05 moves only by the floor's share.
    EXPECT_NEAR(result.at(1, 0).a, 1.0f - floor * (1.0f - 242 / 255.0f), kByteTolerance);
    // Fading pixels keep their straight colour under the falling alpha.
    for (const int x : {2, 3}) {
        const RGBA fading = result.at(x, 0);
        ASSERT_GT(fading.a, 0.05f);
        EXPECT_LT(fading.a, 0.15f);
        EXPECT_NEAR(fading.r / fading.a, 1.0f, 0.05f) << "pixel " << x;
        EXPECT_NEAR(fading.g / fading.a, 0.5f, 0.05f) << "pixel " << x;
    }
}

// The motion field as the mask field's input pass draws it, beside the mask.
class MotionFieldTest : public MaskFieldTest {
protected:
    bool makeTargets(int width, int height) {
        return mask.makeTargets(width, height) && motion.makeTargets(width, height);
    }
    void run(const player::HostTexture& input, float sens, float decay) {
        mask.run(frameInput(input), {}, quad, &motion, {sens, decay});
    }

    MotionField motion;
};

TEST_F(MotionFieldTest, AStillPictureLetsTheTrailDecay) {
    // A 16 x 8 field over a 32 x 16 picture whose left half brightens once.
    Image dark(32, 16, grey(0.2f));
    Image bright = dark;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) bright.at(x, y) = grey(0.9f);
    dark = reference::quantizeRGBA8(dark);
    bright = reference::quantizeRGBA8(bright);
    // Allocated larger than the picture: the taps must stay inside maxUV.
    const auto darkInput = upload(dark, 40, 20);
    const auto brightInput = upload(bright, 40, 20);
    const float decay = decayFactor(0.92f, FrameInterval::kDefault);
    const float sens = 0.6f;

    ASSERT_TRUE(makeTargets(16, 8));
    Image expected(16, 8);
    const auto frame = [&](const player::HostTexture& input, const Image& picture, bool warm) {
        run(input, sens, decay);
        expected = model::quantizeHalf(
            model::motionFieldPass(allocatedInput(picture, 40, 20), expected, sens, decay, warm));
        return readBack(motion.field());
    };
    frame(*darkInput, dark, false);
    frame(*darkInput, dark, false);
    Image field = frame(*brightInput, bright, true);
    expectImagesNear(field, expected, kHalfTolerance, "the change");
    // The mask drawn beside it is the mask alone would be (no easing at the default floor).
    expectImagesNear(readBack(mask.field()), model::blurredField(allocatedInput(bright, 40, 20), 16, 8, 0, 0.12f),
                     kHalfTolerance, "the mask");
    EXPECT_EQ(field.at(1, 4).g, 1.0f) << "raw where the picture changed";
    EXPECT_EQ(field.at(12, 4).g, 0.0f) << "raw where it did not";
    for (int still = 1; still <= 6; ++still) {
        field = frame(*brightInput, bright, true);
        expectImagesNear(field, expected, kHalfTolerance, "still frame " + std::to_string(still));
        EXPECT_EQ(field.at(1, 4).g, 0.0f);
        // Deep inside the changed half the spread takes in as much as it gives.
        EXPECT_NEAR(field.at(1, 4).r, std::pow(decay, static_cast<float>(still)), kHalfTolerance);
    }
}

TEST_F(MotionFieldTest, SensitivitySetsTheThreshold) {
    struct Case {
        float sens;
        int stepBytes;  // luma change in 1/255
        float raw;      // negative: only the model says
    };
    const Case cases[] = {
        {0.0f, 35, 0.0f},   // 0.137, under the threshold 0.14
        {0.0f, 95, 1.0f},   // 0.373, past 2.5 * 0.14 + 0.02
        {0.0f, 60, -1.0f},  // in between
        {1.0f, 3, 0.0f},    // 0.0118, under 0.012
        {1.0f, 13, 1.0f},   // 0.051, past 2.5 * 0.012 + 0.02
        {1.0f, 6, -1.0f},
    };
    const Image base = reference::quantizeRGBA8(Image(8, 4, grey(100 / 255.0f)));
    const auto baseInput = upload(base);
    for (const Case& c : cases) {
        SCOPED_TRACE("Motion_Sens " + std::to_string(c.sens) + ", change " + std::to_string(c.stepBytes) + "/255");
        const Image changed = reference::quantizeRGBA8(Image(8, 4, grey((100 + c.stepBytes) / 255.0f)));
        const auto changedInput = upload(changed);
        ASSERT_TRUE(makeTargets(4, 2));
        run(*baseInput, c.sens, 0.9f);
        run(*baseInput, c.sens, 0.9f);
        const Image previous = readBack(motion.field());
        run(*changedInput, c.sens, 0.9f);
        const Image field = readBack(motion.field());
        const Image expected = model::quantizeHalf(
            model::motionFieldPass(reference::InputTexture(changed), previous, c.sens, 0.9f, true));
        expectImagesNear(field, expected, kHalfTolerance, "against the model");
        if (c.raw >= 0.0f)
            EXPECT_EQ(field.at(1, 1).g, c.raw);
        else
            EXPECT_TRUE(field.at(1, 1).g > 0.0f && field.at(1, 1).g < 1.0f) << field.at(1, 1).g;
    }
}

// The history over a smoothed input that copies the host's input (floor 1).
class MotionHistoryTest : public FieldPassTest {
protected:
    void SetUp() override {
        FieldPassTest::SetUp();
        ASSERT_TRUE(smoothed.buildProgram());
        ASSERT_EQ(smoothed.prepare(kSide, kSide), SmoothedInput::Targets::Remade);
        ASSERT_TRUE(history.buildProgram());
        ASSERT_TRUE(history.makeReady(kSide, kSide));
    }
    Image frame(const player::HostTexture& input) {
        smoothed.run(frameInput(input), 1.0f, quad);
        history.run(smoothed, kSens, kDecay, quad);
        return readBack(*history.field());
    }

    static constexpr int kSide = 9;
    static constexpr float kSens = 0.6f;  // threshold 0.074
    static constexpr float kDecay = 0.92f;
    SmoothedInput smoothed;
    MotionHistory history;
};

// A 9 x 9 picture with a side x side block at its centre.
Image withBlock(int side, RGBA block = grey(0.9f), RGBA background = grey(0.1f)) {
    Image picture(9, 9, background);
    const int first = 4 - side / 2;
    for (int y = first; y < first + side; ++y)
        for (int x = first; x < first + side; ++x) picture.at(x, y) = block;
    return reference::quantizeRGBA8(picture);
}

TEST_F(MotionHistoryTest, LoneChangesAreNoiseABlockCountsFullyAndItsTrailFades) {
    struct Case {
        const char* name;
        int side;
        RGBA block;
        RGBA background;
        float rawAtCentre;
    };
    const Case cases[] = {
        {"one texel", 1, grey(0.9f), grey(0.1f), 0.0f},
        {"3 x 3 block", 3, grey(0.9f), grey(0.1f), 1.0f},
        // Black on black: only the alpha changes, by 0.1, which counts 0.8 times.
        {"3 x 3 block losing alpha", 3, grey(0.0f, 0.9f), grey(0.0f), 1.0f},
        // Every read near the border falls outside the picture and must take the edge texel.
        {"whole picture", 9, grey(0.9f), grey(0.1f), 1.0f},
    };
    const float threshold = 0.14f - 0.11f * kSens;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image still = withBlock(0, c.block, c.background);
        const Image changed = withBlock(c.side, c.block, c.background);
        const auto stillInput = upload(still);
        const auto changedInput = upload(changed);
        history.restartWarmUp();
        smoothed.restartWarmUp();
        frame(*stillInput);
        Image result = frame(*stillInput);
        Image previous = still;
        // The change, then two frames of a still picture in which the trail spreads and fades.
        for (int f = 0; f < 3; ++f) {
            const Image expected =
                reference::quantizeRGBA8(model::motionHistoryPass(changed, previous, result, threshold, kDecay, true));
            result = frame(*changedInput);
            previous = changed;
            expectImagesNear(result, expected, kByteTolerance, "frame " + std::to_string(f));
            if (f > 0)
                continue;
            EXPECT_EQ(result.at(4, 4).g, c.rawAtCentre);
            if (c.side == 1) {
                for (const RGBA& texel : result.pixels) EXPECT_EQ(texel.g, 0.0f);
            } else {
                EXPECT_EQ(result.at(4, 5).g, 1.0f) << "six changed neighbours";
            }
        }
        if (c.rawAtCentre > 0.0f) {
            EXPECT_GT(result.at(4, 4).r, 0.2f) << "a trail remains";
        }
    }
}

TEST_F(MotionHistoryTest, TheFirstTwoFramesAfterSwitchingOnSeeNoMotion) {
    const auto still = upload(withBlock(0));
    const auto moved = upload(withBlock(3));
    const auto rawAtCentre = [&](const player::HostTexture& input) { return frame(input).at(4, 4).g; };
    // Every frame differs from the one before; only the third after each start counts it.
    EXPECT_EQ(rawAtCentre(*still), 0.0f);
    EXPECT_EQ(rawAtCentre(*moved), 0.0f);
    EXPECT_EQ(rawAtCentre(*still), 1.0f);
    // Switched on again with the smoothed input already warm: the history's own warm-up holds.
    history.restartWarmUp();
    EXPECT_EQ(rawAtCentre(*moved), 0.0f);
    EXPECT_EQ(rawAtCentre(*still), 0.0f);
    EXPECT_EQ(rawAtCentre(*moved), 1.0f);
    // Its targets made a frame after the start, which saw no motion without them: the third
    // frame still counts it.
    history.releaseTargets();
    history.restartWarmUp();
    history.waitForTargets();
    smoothed.run(frameInput(*still), 1.0f, quad);
    ASSERT_TRUE(history.makeReady(kSide, kSide));
    EXPECT_EQ(rawAtCentre(*moved), 0.0f);
    EXPECT_EQ(rawAtCentre(*still), 1.0f);
}

// How an 8-bit state is stored: as this driver writes it, or as a driver that takes the byte
// below (above) every value that is not a byte exactly, as OpenGL allows.
enum class Written { ByThisDriver, RoundedDown, RoundedUp };

// An 8-bit state that a pass reads as state() and draws into target(); store() then makes what
// it drew the state, as the chosen driver would have stored it. Other drivers are emulated by
// drawing into 32-bit floats, rounding those on the CPU and uploading the bytes.
class EightBitState {
public:
    EightBitState(Written written, int width, int height) : written(written), width(width), height(height) {}
    ~EightBitState() {
        for (RenderTarget& t : targets) t.release();
    }

    bool create(const std::vector<uint8_t>& bytes) {
        const bool made = targets[0].create(width, height, TargetFormat::RGBA8) &&
                          targets[1].create(width, height,
                                            written == Written::ByThisDriver ? TargetFormat::RGBA8 : TargetFormat::RGBA32F);
        if (made)
            upload(targets[0], bytes);
        return made;
    }
    GLuint state() const { return targets[current].texture(); }
    const RenderTarget& target() const { return targets[1 - current]; }

    void store() {
        if (written == Written::ByThisDriver) {
            current = 1 - current;
            return;
        }
        const Image drawn = readBack(targets[1]);
        std::vector<uint8_t> bytes;
        for (const RGBA& texel : drawn.pixels)
            for (int c = 0; c < 4; ++c) {
                const double scaled = std::clamp(static_cast<double>(texel[c]) * 255.0, 0.0, 255.0);
                bytes.push_back(static_cast<uint8_t>(written == Written::RoundedDown ? std::floor(scaled)
                                                                                       : std::ceil(scaled)));
            }
        upload(targets[0], bytes);
    }

    // The state's bytes, four a texel.
    std::vector<uint8_t> bytes() const {
        const Image state = readBack(targets[current]);
        std::vector<uint8_t> out;
        for (const RGBA& texel : state.pixels)
            for (int c = 0; c < 4; ++c) out.push_back(static_cast<uint8_t>(std::lround(texel[c] * 255.0f)));
        return out;
    }

private:
    void upload(const RenderTarget& target, const std::vector<uint8_t>& bytes) const {
        ffglex::Scoped2DTextureBinding binding(target.texture());
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    }

    const Written written;
    const int width, height;
    RenderTarget targets[2];
    int current = 0;
};

const struct {
    const char* what;
    Written written;
} kDrivers[] = {{"this driver", Written::ByThisDriver},
                {"a driver rounding down", Written::RoundedDown},
                {"a driver rounding up", Written::RoundedUp}};

// The key's eased alpha, at the slowest rate (Edge_Smooth 1 at 60 frames per second), from every
// start to every goal: whatever its past and whichever neighbouring byte the driver writes, each
// goal's texels all end on the same bytes, its alpha on the goal's (within the byte the driver
// writes for it). Low goals are below the alpha where the last clear colour is kept: once the
// alpha has arrived the input's colour shows, so a remembered colour does not stay.
TEST_F(FieldPassTest, EdgeSmoothingSettlesOnTheSameBytesWhateverItsPast) {
    const std::vector<int> goals = {0, 1, 3, 5, 6, 40, 128, 254, 255};
    const int width = 18, height = static_cast<int>(goals.size());
    Image picture(width, height);
    std::vector<uint8_t> start;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float goal = static_cast<float>(goals[static_cast<size_t>(y)]) / 255.0f;
            picture.at(x, y) = {goal, 0.5f * goal, 0.25f * goal, goal};
            const int alpha = 15 * x;
            for (const int byte : {alpha / 5, alpha * 9 / 10, alpha * 3 / 5, alpha}) start.push_back(static_cast<uint8_t>(byte));
        }
    const auto input = upload(reference::quantizeRGBA8(picture));
    const float floor = smoothingFloor(1.0f, FrameInterval::kDefault);
    ffglex::FFGLShader program;
    ASSERT_TRUE(buildFrameworkProgram(program, {kGlslVersionLine, shaders::picture_read, shaders::edge_smooth_fragment}));
    for (const auto& driver : kDrivers) {
        SCOPED_TRACE(driver.what);
        EightBitState state(driver.written, width, height);
        ASSERT_TRUE(state.create(start));
        for (int frame = 0; frame < 60; ++frame) {
            PassScope(program, state.target())
                .texture(0, "inputTexture", input->description().Handle)
                .set("maxUV", 1.0f, 1.0f)
                .texture(1, "prevTex", state.state())
                .set("amin", floor)
                .set("warm", 1.0f)
                .draw(quad);
            state.store();
        }
        const std::vector<uint8_t> bytes = state.bytes();
        for (int y = 0; y < height; ++y) {
            const size_t row = static_cast<size_t>(4 * width * y);
            const int alpha = bytes[row + 3];
            EXPECT_NEAR(alpha, goals[static_cast<size_t>(y)], driver.written == Written::ByThisDriver ? 0 : 1)
                << "goal " << goals[static_cast<size_t>(y)];
            for (int x = 1; x < width; ++x)
                for (size_t c = 0; c < 4; ++c)
                    EXPECT_EQ(bytes[row + 4 * static_cast<size_t>(x) + c], bytes[row + c])
                        << "goal " << goals[static_cast<size_t>(y)] << ", start " << 15 * x << ", channel " << c;
        }
    }
    program.FreeGLResources();
}

// A still picture under a trail of every strength: whichever neighbouring byte the driver writes,
// the trail ends at exactly 0 everywhere (Motion_Decay 0.92 at 60 frames per second; a byte of
// 6 or less would stay for good if the trail were rounded to the nearest byte).
TEST_F(FieldPassTest, MotionHistoryTrailsEndAtZeroWhicheverByteTheDriverWrites) {
    constexpr int kSide = 16;
    const auto still = upload(reference::quantizeRGBA8(Image(kSide, kSide, grey(0.4f))));
    std::vector<uint8_t> start;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            for (const int byte : {(37 * x + 91 * y) % 256, 0, 0, 255}) start.push_back(static_cast<uint8_t>(byte));
    ffglex::FFGLShader program;
    ASSERT_TRUE(buildFrameworkProgram(program, shaders::motion_history_fragment));
    for (const auto& driver : kDrivers) {
        SCOPED_TRACE(driver.what);
        EightBitState history(driver.written, kSide, kSide);
        ASSERT_TRUE(history.create(start));
        for (int frame = 0; frame < 80; ++frame) {
            PassScope(program, history.target())
                .texture(0, "curTex", still->description().Handle)
                .texture(1, "prevTex", still->description().Handle)
                .texture(2, "histTex", history.state())
                .set("thr", 0.074f)
                .set("decay", 0.92f)
                .set("warm", 1.0f)
                .draw(quad);
            history.store();
        }
        const std::vector<uint8_t> bytes = history.bytes();
        for (size_t i = 0; i < bytes.size(); i += 4) EXPECT_EQ(bytes[i], 0) << "texel " << i / 4;
    }
    program.FreeGLResources();
}

}  // namespace
}  // namespace fx::gltest
