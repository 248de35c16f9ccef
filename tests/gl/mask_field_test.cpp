// The mask field's passes on tiny fields against the CPU model: mask modes, both blur kernels,
// and the easing of the field over time.
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "field_pass_fixture.h"
#include "framework/fields/frame_interval.h"
#include "framework/fields/mask_field.h"
#include "framework/gpu/framework_program.h"
#include "shader_eval.h"

namespace fx::gltest {
namespace {

namespace model = reference::fields;

// Eight 2 x 2 blocks of an 8 x 4 picture, one per texel of a 4 x 2 field, so that the four mask
// taps of a texel land on the centres of its block's texels.
const std::array<RGBA, 8> kBlocks = {
    grey(41 / 255.0f),          // luma 0.161
    grey(20 / 255.0f),          // luma 0.078
    grey(31 / 255.0f),          // luma 0.122, inside the key's soft band
    RGBA{1, 1, 1, 0},           // transparent, whatever its colour channels say
    grey(1.0f, 0.5f),           // white, half covered
    grey(0.0f),                 // black
    grey(31 / 255.0f, 0.2f),    // dim and mostly transparent
    RGBA{1, 0, 0, 1},           // red: luma 0.299
};

Image blockPicture() {
    Image picture(8, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) picture.at(x, y) = kBlocks[(y / 2) * 4 + x / 2];
    return picture;
}

TEST_F(MaskFieldTest, MaskModesGiveTheCoverageOfEachSource) {
    constexpr float kModel = -1.0f;  // in the key's soft band: only the model says
    struct Case {
        const char* name;
        float mode;
        float lumaKey;
        std::array<float, 8> coverage;
    };
    const Case cases[] = {
        {"alpha", 0, 0.12f, {1, 1, 1, 0, 128 / 255.0f, 1, 0.2f, 1}},
        {"luma key 0.12", 1, 0.12f, {1, 0, kModel, 0, 1, 0, kModel, 1}},
        // Black sits in the middle of a key at 0: only the alpha test keeps transparency out.
        {"luma key 0", 1, 0.0f, {1, 1, 1, 0, 1, 0.5f, 1, 1}},
        {"full frame", 2, 0.12f, {1, 1, 1, 1, 1, 1, 1, 1}},
    };
    // Allocated larger than the picture: the taps must stay inside maxUV.
    const Image picture = blockPicture();
    const auto input = upload(picture, 12, 7);
    const reference::InputTexture modelInput = allocatedInput(picture, 12, 7);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(mask.makeTargets(4, 2));
        // The first frame after the targets are made is the blurred field as it is.
        mask.run(frameInput(*input), {c.mode, c.lumaKey, 1.0f}, quad);
        const Image field = readBack(mask.field());
        const Image expected = model::blurredField(modelInput, 4, 2, static_cast<int>(c.mode), c.lumaKey);
        expectImagesNear(field, expected, kHalfTolerance, "against the model");
        for (int i = 0; i < 8; ++i) {
            if (c.coverage[i] != kModel) {
                EXPECT_NEAR(field.at(i % 4, i / 4).r, c.coverage[i], 1e-3f) << "block " << i;
            }
        }
    }
    // Everything covered: both blurs of the coverage are 1 too.
    const Image full = readBack(mask.field());
    for (const RGBA& texel : full.pixels) {
        EXPECT_NEAR(texel.g, 1.0f, 1e-3f);
        EXPECT_NEAR(texel.b, 1.0f, 1e-3f);
    }
}

TEST_F(MaskFieldTest, BlurKernelsMatchTheModelUpToTheEdges) {
    // A 48 x 30 field: a block against the left edge, where clamping to the edge shows, a lone
    // texel for the small kernel's shape, and a bar reaching the bottom for the wide one.
    Image picture(96, 60);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 96; ++x) {
            const bool block = x < 10 && y >= 20 && y < 44;
            const bool dot = x >= 60 && x < 62 && y >= 40 && y < 42;
            const bool bar = x >= 40 && x < 46 && y < 30;
            picture.at(x, y) = block || dot || bar ? grey(0.8f) : grey(0.3f, 0.0f);
        }
    const auto input = upload(picture);
    ASSERT_TRUE(mask.makeTargets(48, 30));
    mask.run(frameInput(*input), {0.0f, 0.12f, 1.0f}, quad);

    const Image field = readBack(mask.field());
    const Image expected =
        model::blurredField(reference::InputTexture(reference::quantizeRGBA8(picture)), 48, 30, 0, 0.12f);
    expectImagesNear(field, expected, kHalfTolerance, "blurred field");
    // Both kernels are normalised: the lone texel's small blur peaks at 1 / 4.898^2.
    EXPECT_NEAR(field.at(30, 20).g, 1.0f / (4.898f * 4.898f), 2e-4f);
}

// The mask field's coverage at its centre texel after one frame of a uniform input.
float runUniformFrame(MaskField& mask, const player::HostTexture& input, float floor, ffglex::FFGLScreenQuad& quad) {
    mask.run(frameInput(input), {0.0f, 0.12f, floor}, quad);
    return readBack(mask.field()).at(2, 1).r;
}

TEST_F(MaskFieldTest, FieldSmoothingEasesSmallStepsAndTakesLargeOnesAtOnce) {
    const auto level = [](int alphaByte) { return upload(Image(8, 4, RGBA{0, 0, 0, alphaByte / 255.0f})); };
    const auto empty = level(0);
    const auto full = level(255);
    struct Case {
        const char* name;
        float edgeSmooth;
        int stepByte;
        std::vector<float> readings;  // frame by frame after the step
    };
    const Case cases[] = {
        // Floor 0.28: 0.754 of the step at once, then 28 % of what remains per frame.
        {"0 -> 0.2 at Edge_Smooth 0.8", 0.8f, 51, {0.151f, 0.165f, 0.175f, 0.182f}},
        // Even the least floor, 0.1, takes a step of 0.35 in one frame.
        {"0 -> 0.353 at Edge_Smooth 1", 1.0f, 90, {90 / 255.0f, 90 / 255.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float floor = smoothingFloor(c.edgeSmooth, FrameInterval::kDefault);
        ASSERT_TRUE(mask.makeTargets(4, 2));
        for (int frame = 0; frame < 3; ++frame) runUniformFrame(mask, *full, floor, quad);
        // Targets made anew: the two warm-up frames take the new field as it is.
        ASSERT_TRUE(mask.makeTargets(4, 2));
        EXPECT_NEAR(runUniformFrame(mask, *empty, floor, quad), 0.0f, 1e-6f) << "warm-up frame 1";
        EXPECT_NEAR(runUniformFrame(mask, *empty, floor, quad), 0.0f, 1e-6f) << "warm-up frame 2";
        const auto step = level(c.stepByte);
        for (size_t i = 0; i < c.readings.size(); ++i)
            EXPECT_NEAR(runUniformFrame(mask, *step, floor, quad), c.readings[i], 1e-3f) << "frame " << i + 1;
    }
}

// The half float toward zero from v, for values below the halves' largest.
float halfTowardZero(float v) {
    if (std::fabs(v) < std::ldexp(1.0f, -14))  // evenly spaced below, 2^-24 apart
        return std::ldexp(std::trunc(std::ldexp(v, 24)), -24);
    int exponent = 0;
    const float mantissa = std::frexp(v, &exponent);
    return std::ldexp(std::trunc(std::ldexp(mantissa, 11)), exponent - 11);
}

uint32_t bitsOf(float v) {
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

using BlurStorageTest = FieldPassTest;

// The bytes a blur's texel holds for v: seven bits of its half-float value a channel, each
// doubled, plus `dropped` (the bit a driver may write either way).
std::array<uint8_t, 4> storedBytes(float v, uint8_t dropped) {
    const uint32_t bits = bitsOf(halfTowardZero(v)) >> 13;
    std::array<uint8_t, 4> bytes{};
    for (int c = 0; c < 3; ++c) bytes[c] = static_cast<uint8_t>(((bits >> (7 * c)) & 0x7Fu) * 2u + dropped);
    bytes[3] = dropped;
    return bytes;
}

// What one blur stores and the next reads comes back bit for bit: each value at half-float
// precision, rounded toward zero. OpenGL lets a driver write either 8-bit value next to a
// colour (and dither), so the value must come back from both: as this driver writes it, and
// with every channel's low bit set and cleared.
// Values at the halves' edges, then a spread over [-0.6, 1.2] and across the exponents.
std::vector<float> halfFloatCases() {
    std::vector<float> values = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 1.0f / 3.0f, 0.999f, 1.0f - 1e-7f, 2.5f,
                                 std::ldexp(1.0f, -24), std::ldexp(3.0f, -24), std::ldexp(1.0f, -14),
                                 std::ldexp(1.0f, -14) * (1.0f - 1e-6f), 1e-7f, -1e-7f, 4.1e-5f};
    for (int k = 0; values.size() < 1024; ++k)
        values.push_back(k % 2 == 0 ? -0.6f + 0.00353f * static_cast<float>(k)
                                    : std::ldexp(1.37f + 0.0011f * static_cast<float>(k), -(k % 29)));
    return values;
}

TEST_F(BlurStorageTest, ValuesComeBackBitForBitWhicheverByteTheDriverWrites) {
    const std::vector<float> values = halfFloatCases();
    std::vector<Vec4> texels;
    for (float v : values) texels.push_back({v, 0.0f, 0.0f, 0.0f});

    const int width = static_cast<int>(values.size());
    DataTexture source;
    RenderTarget stored, readBackTarget;
    ffglex::FFGLShader store, read;
    ASSERT_TRUE(source.create(width, 1, texels, Filter::Nearest));
    ASSERT_TRUE(stored.create(width, 1, TargetFormat::RGBA8));
    ASSERT_TRUE(readBackTarget.create(width, 1, TargetFormat::RGBA32F));
    ASSERT_TRUE(buildFrameworkProgram(store, {kGlslVersionLine, shaders::half_floats, shaders::float_bits, R"(
uniform sampler2D values;
out vec4 stored;
void main() { stored = storedHalf( texelFetch( values, ivec2( gl_FragCoord.xy ), 0 ).r ); }
)"}));
    ASSERT_TRUE(buildFrameworkProgram(read, {kGlslVersionLine, shaders::half_floats, shaders::float_bits, R"(
uniform sampler2D stored;
out vec4 value;
void main() { value = vec4( fromStored( stored, ivec2( gl_FragCoord.xy ) ) ); }
)"}));
    const auto expectValuesBack = [&](const char* written) {
        PassScope(read, readBackTarget).texture(0, "stored", stored.texture()).draw(quad);
        const Image result = readBack(readBackTarget);
        for (int i = 0; i < width; ++i)
            EXPECT_EQ(bitsOf(result.at(i, 0).r), bitsOf(halfTowardZero(values[i])))
                << "value " << values[i] << " came back as " << result.at(i, 0).r << " from " << written;
    };
    PassScope(store, stored).texture(0, "values", source.name()).draw(quad);
    expectValuesBack("the driver's bytes");
    for (uint8_t dropped : {0, 1}) {
        std::vector<uint8_t> bytes;
        for (float v : values)
            for (uint8_t byte : storedBytes(v, dropped)) bytes.push_back(byte);
        {
            ffglex::Scoped2DTextureBinding binding(stored.texture());
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, 1, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        }
        expectValuesBack(dropped ? "odd bytes" : "even bytes");
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    store.FreeGLResources();
    read.FreeGLResources();
    source.release();
    stored.release();
    readBackTarget.release();
}

// The temporal fields ease toward a goal and write the eased value as an exact half, which every
// driver stores as it is (rounding down or up stores the same): the half toward zero, as the
// software renderer stores halves, unless that does not move, then the next one toward the goal.
// So an easing never passes its goal and never stalls short of it. Fading values are written
// toward zero, so they come to rest at exactly 0.
TEST_F(FieldPassTest, EasedValuesAreWrittenAsHalvesThatAlwaysMoveTowardTheGoal) {
    const std::vector<float> values = halfFloatCases();
    std::vector<Vec4> texels;
    for (size_t i = 0; i < values.size(); ++i) {
        const float last = halfTowardZero(values[i]), goal = halfTowardZero(values[(i * 7 + 3) % values.size()]);
        for (const float f : {0.026f, 0.3f, 0.99f}) texels.push_back({last + (goal - last) * f, last, goal, 0.0f});
    }
    const int width = static_cast<int>(texels.size());
    DataTexture source;
    RenderTarget result;
    ffglex::FFGLShader program;
    ASSERT_TRUE(source.create(width, 1, texels, Filter::Nearest));
    ASSERT_TRUE(result.create(width, 1, TargetFormat::RGBA32F));
    ASSERT_TRUE(buildFrameworkProgram(program, {kGlslVersionLine, shaders::half_floats, R"(
uniform sampler2D cases;
out vec4 written;
void main()
{
	vec4 c = texelFetch( cases, ivec2( gl_FragCoord.xy ), 0 );
	written = vec4( asHalfEased( c.x, c.y, c.z ), asHalfTowardZero( c.x ), 0.0, 0.0 );
}
)"}));
    PassScope(program, result).texture(0, "cases", source.name()).draw(quad);
    const Image written = readBack(result);
    for (int i = 0; i < width; ++i) {
        const Vec4& c = texels[static_cast<size_t>(i)];
        const float eased = written.at(i, 0).r, towardZero = halfTowardZero(c.x);
        SCOPED_TRACE(std::to_string(c.x) + " eased from " + std::to_string(c.y) + " toward " + std::to_string(c.z));
        EXPECT_EQ(bitsOf(written.at(i, 0).g), bitsOf(towardZero));
        EXPECT_EQ(bitsOf(halfTowardZero(eased)), bitsOf(eased)) << "a half";
        if (c.z == c.y) {
            EXPECT_EQ(eased, c.y);
            continue;
        }
        const float up = c.z > c.y ? 1.0f : -1.0f;  // toward the goal
        EXPECT_GT(up * (eased - c.y), 0.0f) << "moved: " << eased;
        EXPECT_LE(up * (eased - c.z), 0.0f) << "did not pass the goal: " << eased;
        if (up * (towardZero - c.y) > 0.0f) {
            EXPECT_EQ(eased, towardZero) << "rounded toward zero where that moves";
        }
    }
    program.FreeGLResources();
    source.release();
    result.release();
}

}  // namespace
}  // namespace fx::gltest
