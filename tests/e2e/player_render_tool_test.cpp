// ffgl-render refuses bad input with a clear message and a distinct exit code.
#include "e2e/player_tool_run.h"
#include "player/image_io.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// Each bad command line goes through runRenderTool, which runs the built tool with standard error
// merged in and libEGL loader lines dropped; a case passes when the exit code matches and its
// message appears anywhere in the output.
TEST(PlayerRenderTool, RefusesBadCommandLinesAndModules) {
    struct Case {
        const char* arguments;
        int exitCode;
        const char* message;
    };
    // m.so and in.png are never created by this test, so the messages in those rows must come from
    // checking the arguments alone. The last three rows reach the module itself: a missing path,
    // and a system math library that loads but exports no plugMain.
    const Case cases[] = {
        {"", 2, "usage: ffgl-render --info MODULE"},
        {"--quiet", 2, "ffgl-render: no module given"},
        {"--info", 2, "ffgl-render: --info needs a value"},
        {"m.so -i in.png", 2, "give -i INPUT and -o OUTPUT, --demo OUTDIR or --benchmark"},
        {"m.so --demo out --size 640", 2, "--size takes WxH, for example 640x360 (or 640x-1 to keep the aspect), got '640'"},
        {"m.so --demo out --frames 1.5", 2, "--frames takes a whole number of at least 1, got '1.5'"},
        {"m.so --demo out --fps 0", 2, "--fps takes a number above 0 (up to 1000), got '0'"},
        {"m.so --demo out extra", 2, "unexpected argument 'extra'"},
        {"m.so --demo out --perf-log", 2, "--perf-log needs --benchmark"},
        {"m.so --demo out --features", 2, "--features needs --benchmark"},
        {"m.so -i in.png -o out.png --scales", 2, "--scales needs --benchmark"},
        {"--info /nonexistent/Plugin.so", 2, "ffgl-render: cannot load '/nonexistent/Plugin.so': no such file"},
        {"--info /lib/x86_64-linux-gnu/libm.so.6", 2, "is not an FFGL plug-in: it exports no plugMain"},
        {"/nonexistent/Plugin.so -i in.png -o out.png", 2, "no such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ToolRun run = runRenderTool(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        // A substring search, so the message may follow a prefix such as the tool's name or be
        // followed by more detail.
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    }
}

}  // namespace

namespace {

// Every failure names its problem on one line, exits with 2 for what is known before the first
// frame and 1 while rendering, and leaves no output file behind, not even a partial one.
TEST(PlayerRenderTool, EveryErrorIsOneActionableLineAndLeavesNoOutput) {
    // Named after the process: other checkouts may run the same tests at the same time.
    const std::filesystem::path directory =
        std::filesystem::temp_directory_path() / ("player_render_tool_errors_" + std::to_string(getpid()));
    // Cleared first so that files from an earlier run under the same process id cannot leave the
    // out folder non-empty, which the check after every case relies on.
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory / "in");
    std::filesystem::create_directories(directory / "out");
    std::string error;
    // An even 6x4 picture; odd.png at 7x5 is the one made to fail the even-size check for .mp4
    // output.
    const fx::player::Image picture(6, 4);
    ASSERT_TRUE(fx::player::writePng((directory / "in.png").string(), picture, error)) << error;
    ASSERT_TRUE(fx::player::writePng((directory / "odd.png").string(), fx::player::Image(7, 5), error)) << error;
    // in/1.png to in/3.png feed the %d sequence pattern, so the sequence case reads two good
    // frames before the cut one.
    ASSERT_TRUE(fx::player::writePng((directory / "in" / "1.png").string(), picture, error)) << error;
    ASSERT_TRUE(fx::player::writePng((directory / "in" / "2.png").string(), picture, error)) << error;
    // A picture whose header reads but whose pixels stop short: found only when it is decoded.
    ASSERT_TRUE(fx::player::writePng((directory / "in" / "3.png").string(), picture, error)) << error;
    // 40 bytes keeps only the start of what writePng wrote; the sequence case expects exit code 1
    // from this file because the failure comes while rendering.
    std::filesystem::resize_file(directory / "in" / "3.png", 40);
    // A text file with an .mp4 name, which must be refused the same way as a missing input.
    std::ofstream(directory / "garbage.mp4") << "not a video";

    const std::string fixture = FX_FIXTURE_MODULE_PATH;
    const std::string in = " -i " + (directory / "in.png").string();
    const std::string out = (directory / "out").string();
    struct Case {
        std::string arguments;
        int exitCode;
        const char* message;
    };
    const Case cases[] = {
        {fixture + in + " -o " + out + "/a.png --bogus", 2, "unknown option '--bogus' (see --help)"},
        {fixture + in + " -o " + out + "/a.png --set Gain=1", 2, "--set Gain=1: unknown parameter 'Gain'; the module has: Mode, Level"},
        {fixture + in + " -o " + out + "/a.png --set Level=2", 2, "Level takes values from 0 to 1, got 2"},
        {fixture + in + " -o " + out + "/a.png --set Level=0:1.5", 2, "Level takes values from 0 to 1, got 1.5"},
        {fixture + in + " -o " + out + "/a.png --set Mode=Fast", 2, "'Fast' is not an option of Mode; choose one of"},
        {fixture + in + " -o " + out + "/a.gif", 2, "cannot tell the format of"},
        {fixture + in + " -o " + out + "/%d%d.png", 2, "is not a sequence pattern"},
        {fixture + in + " -o " + out + "/a.mp4 --codec hap", 2, "--codec hap does not go into .mp4; choose h264"},
        {fixture + in + " -o " + out + "/a.png --sheet 0x2 " + out + "/s.png", 2, "--sheet takes COLSxROWS"},
        {fixture + " -i " + (directory / "missing.mp4").string() + " -o " + out + "/a.mp4", 2, "cannot read '"},
        {fixture + " -i " + (directory / "missing.png").string() + " -o " + out + "/a.png", 2, "cannot read '"},
        {fixture + " -i " + (directory / "garbage.mp4").string() + " -o " + out + "/a.mp4", 2, "cannot read '"},
        {fixture + in + " -o " + (directory / "nowhere" / "a.mp4").string(), 2, "there is no folder"},
        {fixture + in + " -o " + (directory / "nowhere" / "a.png").string(), 2, "there is no folder"},
        {fixture + " -i " + (directory / "odd.png").string() + " -o " + out + "/a.mp4", 2,
         "needs a width and height divisible by 2, the render is 7x5"},
        // Fails on the third picture, after two frames were written: they must go again.
        {fixture + " -i " + (directory / "in" / "%d.png").string() + " -o " + out + "/%d.png --sheet 2x1 " + out +
             "/sheet.png",
         1, "is not a readable PNG"},
        {std::string(FX_FIXTURE_SOURCE_MODULE_PATH) + in + " -o " + out + "/a.png", 2, "is not an FFGL 2 effect (it reports a source"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        // --quiet is added to every case, and the checks below take the error from the last line
        // of output.
        const ToolRun run = runRenderTool(c.arguments + " --quiet");
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        // Searching back from size() - 2 skips the final newline and finds the one before the last
        // line: for "a\nffgl-render: x\n" (17 characters) it finds index 1, so substr(2) is the
        // last line. With a single line rfind gives npos, and npos + 1 wraps to 0, so the whole
        // output is taken.
        const std::string lastLine = run.output.substr(run.output.rfind('\n', run.output.size() - 2) + 1);
        // rfind with position 0 is a starts-with test: the last line must begin with the tool's
        // prefix.
        EXPECT_EQ(lastLine.rfind("ffgl-render: ", 0), 0u) << run.output;
        EXPECT_NE(lastLine.find(c.message), std::string::npos) << run.output;
        // Checked after every case, so a file left by one case, such as frames written before the
        // cut picture, fails this case and every later one.
        EXPECT_TRUE(std::filesystem::is_empty(directory / "out")) << "output left behind";
        // Covers the two cases whose output folder does not exist: the tool must refuse rather
        // than create it.
        EXPECT_FALSE(std::filesystem::exists(directory / "nowhere"));
    }
}

// Both spellings of help must exit 0 with output starting at the usage line, and --version must
// exit 0 with output starting with the tool name and a space.
TEST(PlayerRenderTool, HelpAndVersionGoToStandardOutput) {
    for (const char* option : {"--help", "-h"}) {
        const ToolRun run = runRenderTool(std::string(option) + " 2>/dev/null");
        EXPECT_EQ(run.exitCode, 0);
        // The expected prefix ends in a newline, so the usage line must be the whole first line,
        // not just its start.
        EXPECT_EQ(run.output.rfind("usage: ffgl-render --info MODULE\n", 0), 0u) << run.output;
    }
    const ToolRun version = runRenderTool("--version 2>/dev/null");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.output.rfind("ffgl-render ", 0), 0u) << version.output;
}

}  // namespace
