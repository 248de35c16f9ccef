// The host side end to end on a fixture module with known output: the driver's frame calls,
// picture orientation and alpha through texture, framebuffer and PNG, and ffgl-render's modes.
#include "e2e/player_tool_run.h"
#include "player/gl_context.h"
#include "player/host_contract.h"
#include "player/host_driver.h"
#include "player/host_gl.h"
#include "player/image_io.h"
#include "player/module.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>

using namespace fx::player;

namespace {

// Asymmetric in both directions, with opaque and fully transparent pixels, so any flip or
// alpha slip changes bytes while the straight/premultiplied round trip stays exact.
Image markerPicture(int width, int height) {
    // Only pixel (0, 0) is fully transparent, with zero colour; every other pixel is opaque. Both
    // kinds survive premultiplying and back exactly. Colours change with x and y, and the largest
    // size used, 7 by 4, stays within a byte (40·6 = 240, 200 − 10·9 = 110).
    Image image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = image.pixel(x, y);
            const bool transparent = x == 0 && y == 0;
            p[0] = transparent ? 0 : uint8_t(40 * x);
            p[1] = transparent ? 0 : uint8_t(30 * y);
            p[2] = transparent ? 0 : uint8_t(200 - 10 * (x + y));
            p[3] = transparent ? 0 : 255;
        }
    }
    return image;
}

// Removing leftovers first keeps the output of an earlier run from passing a later one.
std::filesystem::path scratchDirectory(const char* name) {
    const std::filesystem::path directory = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
    return directory;
}

TEST(PlayerRender, DriverCopiesThroughAFixtureModuleAndTheHostStateHolds) {
    std::string error;
    const auto module = PluginModule::load(FX_FIXTURE_MODULE_PATH, error);
    ASSERT_NE(module, nullptr) << error;
    const FFGLHost host(*module);
    ASSERT_TRUE(host.initialise());
    const auto context = HeadlessGLContext::create(error);
    ASSERT_NE(context, nullptr) << "no headless GL context: " << error;

    const Image picture = markerPicture(5, 3);
    // A larger hardware texture: only the picture's part may be read.
    const auto input = HostTexture::upload(picture, 8, 4);
    const auto output = HostFramebuffer::create(5, 3, error);
    ASSERT_NE(output, nullptr) << error;
    output->bind();
    // The contract is checked twice, after the frame and after the instance is gone. At both
    // points it must list no violations.
    const HostContract contract(output->id(), output->viewport());

    const FFInstanceID instance = host.instantiate(output->viewport());
    ASSERT_NE(instance, nullptr);
    EXPECT_TRUE(host.setBeatInfo(instance, 120.0f, 0.25f));
    EXPECT_TRUE(host.setTime(instance, 0.5));
    // Parameter 0 is set to 0 and read back as exactly 0 before the frame.
    EXPECT_TRUE(host.setParameter(instance, 0, 0.0f));
    EXPECT_EQ(host.parameter(instance, 0), 0.0f);
    ASSERT_TRUE(host.process(instance, {input->description()}, output->id()));
    EXPECT_EQ(contract.violations(), std::vector<std::string>{});
    // Byte-for-byte equality with the 5 by 3 picture. The output shows no padding from the 8 by 4
    // texture, no flip and no change to alpha.
    EXPECT_EQ(output->read().rgba, picture.rgba);

    EXPECT_TRUE(host.resize(instance, output->viewport()));
    // A frame with no input textures must fail.
    EXPECT_FALSE(host.process(instance, {}, output->id())) << "an effect needs its input";
    // Index 7 gives no value at all rather than a number.
    EXPECT_EQ(host.parameter(instance, 7), std::nullopt);
    EXPECT_TRUE(host.deinstantiate(instance));
    EXPECT_EQ(contract.violations(), std::vector<std::string>{});
    EXPECT_TRUE(host.deinitialise());
}

TEST(PlayerRender, ToolWritesThePictureItWasGivenTheRightWayUp) {
    const std::filesystem::path directory = scratchDirectory("player_render_test_copy");
    const std::string in = (directory / "in.png").string(), out = (directory / "out.png").string();
    std::string error;
    const Image picture = markerPicture(7, 4);
    ASSERT_TRUE(writePng(in, picture, error)) << error;

    // With --quiet, a successful run must print nothing.
    const ToolRun run = runRenderTool(std::string(FX_FIXTURE_MODULE_PATH) + " -i " + in + " -o " + out + " --quiet");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, "") << "no warnings expected";
    Image result;
    ASSERT_TRUE(readPng(out, result, error)) << error;
    EXPECT_EQ(result.width, 7);
    EXPECT_EQ(result.height, 4);
    EXPECT_EQ(result.rgba, picture.rgba);
}

TEST(PlayerRender, ToolSetsOptionsByLabelAndSendsTheTimeOfEachFrame) {
    const std::filesystem::path directory = scratchDirectory("player_render_test_time");
    const std::string in = (directory / "in.png").string(), out = (directory / "out.png").string();
    std::string error;
    ASSERT_TRUE(writePng(in, markerPicture(4, 4), error)) << error;

    // The fixture clears to grey = fraction of the host time; the 4th frame at 4 fps is at 0.75 s.
    const ToolRun run = runRenderTool(std::string(FX_FIXTURE_MODULE_PATH) + " -i " + in + " -o " + out +
                                      " --set Mode=Time --frames 4 --fps 4 --size 6x2");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    Image result;
    ASSERT_TRUE(readPng(out, result, error)) << error;
    ASSERT_EQ(result.width, 6);
    ASSERT_EQ(result.height, 2);
    // 0.75·255 = 191.25, which stores as 191 in every pixel. The 4 by 4 input is drawn at 6 by 2,
    // the size asked for.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(result.pixel(x, y)[0], 191) << x << "," << y;
}

TEST(PlayerRender, DemoWritesSourceResultAndSideBySide) {
    const std::filesystem::path directory = scratchDirectory("player_render_test_demo");
    const ToolRun run =
        runRenderTool(std::string(FX_FIXTURE_MODULE_PATH) + " --demo " + (directory / "out").string() + " --size 64x36");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    Image source, result, both;
    std::string error;
    ASSERT_TRUE(readPng((directory / "out" / "source.png").string(), source, error)) << error;
    ASSERT_TRUE(readPng((directory / "out" / "result.png").string(), result, error)) << error;
    ASSERT_TRUE(readPng((directory / "out" / "side_by_side.png").string(), both, error)) << error;
    EXPECT_EQ(source.width, 64);
    EXPECT_EQ(source.height, 36);
    // The fixture copies its input; premultiplying at alpha 128 and back costs at most 2 steps.
    ASSERT_EQ(result.rgba.size(), source.rgba.size());
    int largestDifference = 0;
    for (size_t i = 0; i < source.rgba.size(); ++i)
        largestDifference = std::max(largestDifference, std::abs(int(result.rgba[i]) - int(source.rgba[i])));
    EXPECT_LE(largestDifference, 2);
    // Twice the 64-pixel width at the same height: source and result next to each other.
    EXPECT_EQ(both.width, 128);
    EXPECT_EQ(both.height, 36);
    // The picture has a subject: some pixels opaque, some not.
    bool opaque = false, translucent = false;
    // Steps over the alpha bytes only. The conditional picks which flag the byte sets.
    for (size_t i = 3; i < source.rgba.size(); i += 4) (source.rgba[i] == 255 ? opaque : translucent) = true;
    EXPECT_TRUE(opaque && translucent);
}

}  // namespace

// Runs the built effect module rather than the fixture. Only the labels of the report are checked,
// never its numbers.
TEST(PlayerRender, BenchmarkReportsThePluginAgainstACopyAndAPosterPassOfTheSameSize) {
    const ToolRun run = runRenderTool(std::string(FX_MODULE_PATH) + " --benchmark --size 48x32 --frames 3");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // Labels after the first are sought with the newline before them, so each must start a line.
    for (const char* line : {"size: 48x32\n", "frames: 3 (median)\n", "plug-in: ", "\ncopy pass: ", "\nratio: ",
                             "\nposter pass: ", "\nposter ratio: "})
        EXPECT_NE(run.output.find(line), std::string::npos) << line << " missing in:\n" << run.output;
}

TEST(PlayerRender, BenchmarkTimesEveryFeatureAgainstTheDefaultFrame) {
    const ToolRun run = runRenderTool(std::string(FX_MODULE_PATH) + " --benchmark --features --size 48x32 --frames 1");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // Every row finds its parameters in the module (a renamed one would show "n/a").
    for (const char* label : {"default ", "Studio_3D, Volume_3D and the reveal at 0 ", "Studio_3D 1 ", "Volume_3D 1 ",
                              "reveal (Motion_Mode Motion, Motion 1) ", "Inertia 0 ", "edge smoothing (Scope Person) ",
                              "debris (Material Auto) ", "material switch (Leaf Paper to Sparks) "})
        EXPECT_NE(run.output.find(std::string("\n  ") + label), std::string::npos) << label << " missing in:\n"
                                                                                   << run.output;
    // No row may report "n/a" anywhere in the output.
    EXPECT_EQ(run.output.find("n/a"), std::string::npos) << run.output;
    // The two spaces on each side of "default" single out the row of the timing table from other
    // mentions of the word.
    for (const char* line : {"gl initialisation: ", "first frame: ", "  default  "})
        EXPECT_NE(run.output.find(line), std::string::npos) << line << " missing in:\n" << run.output;
}

TEST(PlayerRender, PassTimesShowWhereTheFrameGoes) {
    const ToolRun run =
        runRenderTool(std::string(FX_MODULE_PATH) + " --benchmark --pass-times --size 48x32 --frames 30");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // Through the host's log, under the plug-in's name.
    const std::regex line(R"(\[plug-in\] Zade Kestrovane: passes ms: stab [0-9.]+ fields [0-9.]+ hist [0-9.]+ pre [0-9.]+ state [0-9.]+)"
                          R"( main [0-9.]+ blit [0-9.]+ debris [0-9.]+\n)");
    EXPECT_TRUE(std::regex_search(run.output, line)) << run.output;
}
