// ffgl-render's pieces that need no GL: times and sizes as typed, the order in which EGL
// displays are tried, and which temporary files a run may clean up.
#include "player/gl_device_order.h"
#include "player/pending_files.h"
#include "tools/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// A time is plain seconds, m:ss or h:mm:ss, with a fraction allowed only in the last field. A
// minute or second field of 60 is rejected, as are four fields, an exponent, a sign and an empty
// field.
TEST(RenderToolCommandLine, ReadsTimesAndSizesAsUsersTypeThem) {
    const std::pair<const char*, double> times[] = {
        {"90", 90.0}, {"1.5", 1.5}, {"1:30", 90.0}, {"01:30.250", 90.25}, {"1:00:05", 3605.0}, {"0:00.5", 0.5}};
    for (const auto& [text, seconds] : times) EXPECT_EQ(fx::tools::parseTime(text), seconds) << text;
    for (const char* bad : {"", "-1", "1:60", "1:2:3:4", "a", "1.5:00", "1e3", ":30", "1:"})
        EXPECT_FALSE(fx::tools::parseTime(bad)) << bad;

    struct Size {
        const char* text;
        int width, height;
    };
    // Sizes above a driver's limit are the driver's to refuse, with the limit in the message.
    for (const Size& size : {Size{"640x360", 640, 360}, Size{"640x-1", 640, -1}, Size{"-1x360", -1, 360},
                             Size{"640X360", 640, 360}, Size{"20000x20000", 20000, 20000}}) {
        int width = 0, height = 0;
        EXPECT_TRUE(fx::tools::parseSize(size.text, width, height)) << size.text;
        EXPECT_EQ(width, size.width);
        EXPECT_EQ(height, size.height);
    }
    int width = 0, height = 0;
    // Rejected here: a missing side, zero, -2, an oversized width, trailing text and an embedded
    // space. The outputs are not checked after a failure.
    for (const char* bad : {"640", "-1x-1", "0x360", "640x-2", "2000000x1", "640x360x", "x360", "640 x360"})
        EXPECT_FALSE(fx::tools::parseSize(bad, width, height)) << bad;
}

// Devices are tried by their index in the list, skipping one whose extensions name Mesa's software
// device, then surfaceless, then software. The Software renderer leaves only software.
TEST(RenderToolGpuChoice, HardwareDevicesFirstThenSurfacelessThenSoftware) {
    using fx::player::EglDisplayCandidate;
    using Kind = EglDisplayCandidate::Kind;
    const fx::player::EglDeviceInfo nvidia{"EGL_NV_device_cuda EGL_EXT_device_drm"};
    const fx::player::EglDeviceInfo software{"EGL_MESA_device_software"};
    const fx::player::EglDeviceInfo intel{"EGL_EXT_device_drm EGL_EXT_device_drm_render_node"};
    struct Case {
        const char* what;
        std::vector<fx::player::EglDeviceInfo> devices;
        fx::player::GLRenderer renderer;
        std::vector<EglDisplayCandidate> order;
    };
    const Case cases[] = {
        {"two GPUs and Mesa's software device",
         {nvidia, software, intel},
         fx::player::GLRenderer::Auto,
         {{Kind::Device, 0}, {Kind::Device, 2}, {Kind::Surfaceless}, {Kind::Software}}},
        {"no device enumeration", {}, fx::player::GLRenderer::Auto, {{Kind::Surfaceless}, {Kind::Software}}},
        {"only the software device", {software}, fx::player::GLRenderer::Auto, {{Kind::Surfaceless}, {Kind::Software}}},
        {"--gl software on a GPU machine", {nvidia, software}, fx::player::GLRenderer::Software, {{Kind::Software}}},
    };
    for (const Case& c : cases) EXPECT_EQ(fx::player::eglDisplayOrder(c.devices, c.renderer), c.order) << c.what;
    fx::player::GLRenderer renderer = fx::player::GLRenderer::Auto;
    // On success the parsed value is written to renderer; an unknown word such as "gpu" returns
    // false.
    EXPECT_TRUE(fx::player::parseGLRenderer("software", renderer));
    EXPECT_EQ(renderer, fx::player::GLRenderer::Software);
    EXPECT_FALSE(fx::player::parseGLRenderer("gpu", renderer));
}

// A run removes the temporary files of runs whose process is gone, and nothing else.
TEST(RenderToolPendingFiles, RemovesOnlyStaleTemporaryFilesOfOurs) {
    using fx::player::PendingFiles;
    // The directory is named after this process id, and remove_all clears what an earlier run with
    // that id left behind.
    const std::filesystem::path directory =
        std::filesystem::temp_directory_path() / ("render_tool_pending_" + std::to_string(getpid()));
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
    const std::string out = (directory / "out.mp4").string();
    // No process has an id above the kernel's largest (4194304 at most).
    const std::string stale = PendingFiles::temporaryName(out, 999999999);
    // The parent process is alive while the test runs, so this file belongs to a running writer.
    const std::string running = PendingFiles::temporaryName(out, getppid());
    // This name has no writer id in it, so it does not count as a temporary file of this tool.
    const std::string other = (directory / "out.mp4.partial").string();
    for (const std::string& path : {stale, running, other}) std::ofstream(path) << "x";
    // The writer id is the digits between "ffgl-render-" and ".partial". An empty or non-digit id
    // gives no writer.
    EXPECT_EQ(PendingFiles::writerOf("a.png.ffgl-render-12.partial"), 12);
    EXPECT_FALSE(PendingFiles::writerOf("a.png.ffgl-render-.partial"));
    EXPECT_FALSE(PendingFiles::writerOf("a.png.ffgl-render-12x.partial"));
    {
        PendingFiles files;
        // The reserved name carries this process's own id.
        const std::string temporary = files.reserve(out);
        EXPECT_EQ(temporary, PendingFiles::temporaryName(out, getpid()));
        EXPECT_EQ(files.reserve(out), temporary) << "one temporary name per output";
    }
    // Once the PendingFiles scope has ended, only the stale writer's file is gone.
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(running));
    EXPECT_TRUE(std::filesystem::exists(other));
    std::filesystem::remove_all(directory);
}

}  // namespace
