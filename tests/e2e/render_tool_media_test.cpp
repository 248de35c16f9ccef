// ffgl-render on clips and sequences made in the test: what it keeps of frame count, size,
// rate and alpha, the host time and ramps it sends, its contact sheets and its progress lines.
// Inputs come from FFmpeg's synthetic sources or from PNGs written here; outputs are checked
// with ffprobe and PNG reads, apart from the tool's own decoder where that matters.
#include "e2e/player_tool_run.h"
#include "player/image_io.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/inotify.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

using namespace fx::player;

namespace {

const std::string kFixture = FX_FIXTURE_MODULE_PATH;

// Named after the process too: other checkouts may run the same tests at the same time.
std::filesystem::path scratchDirectory(const std::string& name) {
    const std::filesystem::path directory =
        std::filesystem::temp_directory_path() / ("render_tool_media_" + name + "_" + std::to_string(getpid()));
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
    return directory;
}

// `frames` frames of FFmpeg's moving test card.
void makeClip(const std::filesystem::path& path, const std::string& size, const std::string& rate, int frames) {
    const ToolRun run = runCommand(std::string(FX_FFMPEG) + " -v error -y -f lavfi -i testsrc2=size=" + size +
                                   ":rate=" + rate + " -frames:v " + std::to_string(frames) +
                                   " -pix_fmt yuv420p " + path.string());
    ASSERT_EQ(run.exitCode, 0) << run.output;
}

// The first video stream as ffprobe reports it, counting the frames it decodes.
std::map<std::string, std::string> probe(const std::filesystem::path& path) {
    const ToolRun run = runCommand(std::string(FX_FFPROBE) +
                                   " -v error -select_streams v:0 -count_frames -show_entries "
                                   "stream=codec_name,profile,pix_fmt,width,height,r_frame_rate,nb_read_frames "
                                   "-of default=noprint_wrappers=1 " + path.string());
    std::map<std::string, std::string> fields;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);)
        if (const size_t equals = line.find('='); equals != std::string::npos)
            fields[line.substr(0, equals)] = line.substr(equals + 1);
    return fields;
}

Image readBack(const std::filesystem::path& path) {
    Image image;
    std::string error;
    EXPECT_TRUE(readPng(path.string(), image, error)) << error;
    return image;
}

// Vertical stripes of alpha 0, 128 and 255, four pixels wide, so block codecs hold them exactly.
Image alphaStripes(int width, int height) {
    Image image(width, height);
    const uint8_t alphas[] = {0, 128, 255};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = image.pixel(x, y);
            p[0] = 200, p[1] = uint8_t(4 * y), p[2] = 60, p[3] = alphas[(x / 4) % 3];
        }
    return image;
}

void writeSequence(const std::filesystem::path& directory, const Image& picture, int frames) {
    std::string error;
    for (int i = 1; i <= frames; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%04d.png", i);
        ASSERT_TRUE(writePng((directory / name).string(), picture, error)) << error;
    }
}

TEST(RenderToolMedia, KeepsFrameCountSizeAndRateOfAClip) {
    struct Case {
        const char* rate;
        const char* output;
        const char* options;
        const char* codec;  // empty for the PNG sequence
    };
    const Case cases[] = {
        {"12", "out.mp4", "", "h264"},
        {"30000/1001", "out.mp4", "", "h264"},
        {"25", "out.mov", " --codec hap", "hap"},
        {"12", "seq/%04d.png", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rate) + " " + c.output + c.options);
        const std::filesystem::path directory = scratchDirectory("clip");
        std::filesystem::create_directories(directory / "seq");
        makeClip(directory / "in.mp4", "64x48", c.rate, 10);
        const ToolRun run = runRenderTool(kFixture + " -i " + (directory / "in.mp4").string() + " -o " +
                                          (directory / c.output).string() + c.options + " --quiet");
        ASSERT_EQ(run.exitCode, 0) << run.output;
        if (*c.codec) {
            const auto fields = probe(directory / c.output);
            EXPECT_EQ(fields.at("codec_name"), c.codec);
            if (fields.at("codec_name") == "h264") {
                EXPECT_EQ(fields.at("pix_fmt"), "yuv420p");
            }
            EXPECT_EQ(fields.at("width"), "64");
            EXPECT_EQ(fields.at("height"), "48");
            const std::string rate = c.rate;
            EXPECT_EQ(fields.at("r_frame_rate"), rate.find('/') == std::string::npos ? rate + "/1" : rate);
            EXPECT_EQ(fields.at("nb_read_frames"), "10");
        } else {
            EXPECT_EQ(readBack(directory / "seq" / "0010.png").width, 64);
            EXPECT_EQ(readBack(directory / "seq" / "0001.png").height, 48);
            EXPECT_FALSE(std::filesystem::exists(directory / "seq" / "0011.png"));
            EXPECT_FALSE(std::filesystem::exists(directory / "seq" / "0000.png"));
        }
    }
}

TEST(RenderToolMedia, AlphaSurvivesSequencesAndAlphaCodecs) {
    struct Case {
        const char* output;
        const char* codecOption;
        const char* codecName;
        int tolerance;  // in 1/255 steps, for the codec's own rounding
    };
    const Case cases[] = {
        {"out/%04d.png", "", "", 0},
        {"out.mov", "", "prores", 1},
        {"out.mov", " --codec hap-alpha", "hap", 0},
    };
    const Image picture = alphaStripes(24, 8);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.output) + c.codecOption);
        const std::filesystem::path directory = scratchDirectory("alpha");
        std::filesystem::create_directories(directory / "in");
        std::filesystem::create_directories(directory / "out");
        std::filesystem::create_directories(directory / "back");
        writeSequence(directory / "in", picture, 3);
        ToolRun run = runRenderTool(kFixture + " -i " + (directory / "in/%04d.png").string() + " -o " +
                                    (directory / c.output).string() + c.codecOption + " --quiet");
        ASSERT_EQ(run.exitCode, 0) << run.output;
        std::string sequence = (directory / "out/%04d.png").string();
        if (*c.codecName) {
            const auto fields = probe(directory / c.output);
            EXPECT_EQ(fields.at("codec_name"), c.codecName);
            EXPECT_EQ(fields.at("nb_read_frames"), "3");
            // Back to pictures through the tool's own decoder.
            sequence = (directory / "back/%04d.png").string();
            run = runRenderTool(kFixture + " -i " + (directory / c.output).string() + " -o " + sequence + " --quiet");
            ASSERT_EQ(run.exitCode, 0) << run.output;
        }
        for (const char* frame : {"0001.png", "0003.png"}) {
            const Image result = readBack(std::filesystem::path(sequence).parent_path() / frame);
            ASSERT_EQ(result.rgba.size(), picture.rgba.size());
            int worst = 0;
            for (size_t i = 3; i < picture.rgba.size(); i += 4)
                worst = std::max(worst, std::abs(int(result.rgba[i]) - int(picture.rgba[i])));
            EXPECT_LE(worst, c.tolerance) << frame;
        }
    }
}

// The fixture's "Time" mode clears to grey = fraction of the host time, so each frame shows the
// time it was sent; "Level" mode shows the Level parameter.
int greyOf(const std::filesystem::path& picture) { return readBack(picture).pixel(0, 0)[0]; }

TEST(RenderToolMedia, HostTimeFollowsTheClipsFrameTimes) {
    const std::filesystem::path directory = scratchDirectory("time");
    std::filesystem::create_directories(directory / "out");
    makeClip(directory / "in.mp4", "16x16", "4", 4);
    // The clip's 4 fps decide the times. --frames stops after the first three.
    const ToolRun run = runRenderTool(kFixture + " -i " + (directory / "in.mp4").string() + " -o " +
                                      (directory / "out/%02d.png").string() + " --set Mode=Time --frames 3 --quiet");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const int expected[] = {0, 64, 128};
    for (int frame = 1; frame <= 3; ++frame)
        EXPECT_NEAR(greyOf(directory / "out" / ("0" + std::to_string(frame) + ".png")), expected[frame - 1], 1)
            << frame;
    EXPECT_FALSE(std::filesystem::exists(directory / "out" / "04.png"));
}

TEST(RenderToolMedia, RampsReachTheirEndValueOnTheLastFrame) {
    const std::filesystem::path directory = scratchDirectory("ramp");
    std::filesystem::create_directories(directory / "out");
    std::string error;
    ASSERT_TRUE(writePng((directory / "in.png").string(), alphaStripes(8, 4), error)) << error;
    const ToolRun run = runRenderTool(kFixture + " -i " + (directory / "in.png").string() + " -o " +
                                      (directory / "out/%d.png").string() +
                                      " --frames 5 --set Mode=Level --set Level=0.2:1 --quiet");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const int expected[] = {51, 102, 153, 204, 255};
    for (int frame = 1; frame <= 5; ++frame)
        EXPECT_EQ(greyOf(directory / "out" / (std::to_string(frame) + ".png")), expected[frame - 1]) << frame;
    EXPECT_FALSE(std::filesystem::exists(directory / "out" / "6.png"));
}

TEST(RenderToolMedia, ContactSheetShowsEvenlySpacedFramesInTheAskedGrid) {
    const std::filesystem::path directory = scratchDirectory("sheet");
    std::string error;
    ASSERT_TRUE(writePng((directory / "in.png").string(), alphaStripes(40, 20), error)) << error;
    // 10 frames at 10 fps into 3 x 2 cells: frames 0, 2, 4, 5, 7 and 9, greys 0.0 to 0.9.
    const ToolRun run = runRenderTool(kFixture + " -i " + (directory / "in.png").string() + " -o " +
                                      (directory / "last.png").string() +
                                      " --frames 10 --fps 10 --set Mode=Time --sheet 3x2 " +
                                      (directory / "sheet.png").string() + " --quiet");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Image sheet = readBack(directory / "sheet.png");
    // Cells of 40 x 20 with a label strip of 7 below each, in gutters of 4 around them.
    const int gap = 4, cellHeight = 20 + 7;
    ASSERT_EQ(sheet.width, 3 * 40 + 4 * gap);
    ASSERT_EQ(sheet.height, 2 * cellHeight + 3 * gap);
    const int frames[] = {0, 2, 4, 5, 7, 9};
    for (int cell = 0; cell < 6; ++cell) {
        const uint8_t* centre = sheet.pixel(gap + (cell % 3) * (40 + gap) + 20, gap + (cell / 3) * (cellHeight + gap) + 10);
        EXPECT_NEAR(centre[0], frames[cell] * 255 / 10, 1) << "cell " << cell;
        EXPECT_EQ(centre[3], 255);
    }
    const uint8_t* gutter = sheet.pixel(gap + 40 + gap / 2, 10);
    EXPECT_EQ(std::vector<int>(gutter, gutter + 4), (std::vector<int>{32, 32, 32, 255})) << "opaque gutters";
    EXPECT_NEAR(greyOf(directory / "last.png"), 229.5, 0.5) << "a single picture holds the last frame";
}

TEST(RenderToolMedia, ProgressAndASummaryGoToStderrUnlessQuiet) {
    const std::filesystem::path directory = scratchDirectory("progress");
    std::filesystem::create_directories(directory / "out");
    std::string error;
    ASSERT_TRUE(writePng((directory / "in.png").string(), alphaStripes(8, 4), error)) << error;
    const std::string render =
        kFixture + " -i " + (directory / "in.png").string() + " -o " + (directory / "out/%d.png").string() + " -y";
    struct Case {
        const char* options;
        bool progress;
    };
    const Case cases[] = {{" --frames 3", true}, {" --frames 3 --quiet", false}, {"", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        // A render prints nothing on standard output; standard error is a pipe here, not a terminal.
        const ToolRun run = runRenderTool(render + c.options);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        if (c.progress) {
            EXPECT_EQ(run.output.find('\r'), std::string::npos) << "plain lines off a terminal";
            const std::string frames = c.options[0] ? "3 frames in " : "1 frame in ";
            EXPECT_NE(run.output.find(frames), std::string::npos) << run.output;
            EXPECT_NE(run.output.find("wrote " + (directory / "out/%d.png").string() + "\n"), std::string::npos)
                << run.output;
            EXPECT_NE(run.output.find("decoding"), std::string::npos) << run.output;
            EXPECT_NE(run.output.find("effect"), std::string::npos) << run.output;
            EXPECT_NE(run.output.find("encoding"), std::string::npos) << run.output;
        } else {
            EXPECT_EQ(run.output, "");
        }
    }
}

// A sheet that cannot be written at the end costs the user the sheet, not the render: the clip
// is delivered, the summary names only it, and the run says why the sheet is missing and exits 1. The render reads a stream the test holds
// open, so the sheet's path can be blocked (a folder of that name) while it works.
TEST(RenderToolMedia, ALateSheetFailureStillDeliversTheRender) {
    const std::filesystem::path directory = scratchDirectory("late_sheet");
    makeClip(directory / "in.mkv", "64x36", "10", 20);
    const std::string out = (directory / "out.mp4").string(), sheet = (directory / "sheet.png").string();
    const int watch = inotify_init();
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, directory.c_str(), IN_CREATE), 0);
    int inputPipe[2], errorPipe[2];
    ASSERT_EQ(pipe(inputPipe), 0);
    ASSERT_EQ(pipe(errorPipe), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(inputPipe[0], STDIN_FILENO);
        dup2(errorPipe[1], STDERR_FILENO);
        for (int fd : {inputPipe[0], inputPipe[1], errorPipe[0], errorPipe[1], watch}) close(fd);
        execl(FX_RENDER_TOOL, FX_RENDER_TOOL, FX_FIXTURE_MODULE_PATH, "-i", "-", "-o", out.c_str(), "--frames", "100",
              "--sheet", "2x1", sheet.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(inputPipe[0]);
    close(errorPipe[1]);
    // The whole clip, well within a pipe's buffer; the tool waits for more until the pipe closes.
    std::ifstream clip(directory / "in.mkv", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(clip)), {});
    ASSERT_EQ(write(inputPipe[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    // The render's temporary file appears once every output passed its checks.
    bool rendering = false;
    alignas(inotify_event) char events[4096];
    while (!rendering) {
        const ssize_t size = read(watch, events, sizeof events);
        ASSERT_GT(size, 0);
        for (ssize_t at = 0; at < size;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            rendering = rendering || (event->len && std::string(event->name).rfind("out.mp4.", 0) == 0);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    close(watch);
    std::filesystem::create_directory(sheet);
    close(inputPipe[1]);
    FILE* stderrOfChild = fdopen(errorPipe[0], "r");
    std::string output;
    char line[512];
    while (std::fgets(line, sizeof line, stderrOfChild)) output += line;
    std::fclose(stderrOfChild);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << output;
    EXPECT_NE(output.find("20 frames in "), std::string::npos) << output;
    EXPECT_NE(output.find("; wrote " + out + "\nffgl-render: cannot write '" + sheet +
                          "': Is a directory; the render itself is written\n"),
              std::string::npos)
        << "the summary names only what was written, the failure once with its reason: " << output;
    EXPECT_EQ(probe(out).at("nb_read_frames"), "20");
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        EXPECT_EQ(entry.path().string().find(".partial"), std::string::npos) << entry.path();
}

}  // namespace

namespace {

// Ctrl-C or a polite kill in the middle of a render: the frames already written go again, and
// the exit status says which signal ended it, as shells expect.
TEST(RenderToolMedia, AnInterruptedRenderLeavesNoOutput) {
    const std::filesystem::path directory = scratchDirectory("interrupt");
    std::filesystem::create_directories(directory / "out");
    std::string error;
    ASSERT_TRUE(writePng((directory / "in.png").string(), alphaStripes(32, 16), error)) << error;
    const std::string in = (directory / "in.png").string(), out = (directory / "out/%d.png").string();
    for (const int signalNumber : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signalNumber == SIGINT ? "SIGINT" : "SIGTERM");
        int errorPipe[2];
        ASSERT_EQ(pipe(errorPipe), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            dup2(errorPipe[1], STDERR_FILENO);
            close(errorPipe[0]);
            close(errorPipe[1]);
            execl(FX_RENDER_TOOL, FX_RENDER_TOOL, FX_FIXTURE_MODULE_PATH, "-i", in.c_str(), "-o", out.c_str(),
                  "--frames", "1000000", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(errorPipe[1]);
        FILE* stderrOfChild = fdopen(errorPipe[0], "r");
        // The first progress line (after a second of work) shows that frames are being written.
        char line[512] = {};
        const bool working = std::fgets(line, sizeof line, stderrOfChild) != nullptr;
        kill(child, signalNumber);
        std::string rest;
        while (std::fgets(line, sizeof line, stderrOfChild)) rest += line;
        std::fclose(stderrOfChild);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(working) << "no progress line";
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 128 + signalNumber);
        EXPECT_NE(rest.find("ffgl-render: interrupted at frame "), std::string::npos) << rest;
        EXPECT_NE(rest.find(" of 1000000; nothing written"), std::string::npos) << rest;
        EXPECT_TRUE(std::filesystem::is_empty(directory / "out"));
    }
}

}  // namespace
