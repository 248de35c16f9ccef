// ffgl-play in a real window under Xvfb on the software renderer, as its users drive it: OSC
// from another process, pointer and key events through the X server (xdotool), recordings and
// streams read back with FFmpeg, a camera played from a named pipe. Its pictures are held to
// ffgl-render's with the same settings and frame times.
#include "e2e/player_tool_run.h"
#include "player/image_io.h"
#include "tools/play/parameter_panel.h"

#include <gtest/gtest.h>
#include <lo/lo.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <variant>

extern char** environ;

using namespace fx::player;
namespace layout = fx::tools::panel_layout;

namespace {

const std::string kModule = FX_MODULE_PATH;
const std::string kPlay = FX_PLAY_TOOL;
// Small pictures keep the software renderer's frames short.
const std::string kSize = "96x54";

std::filesystem::path scratchDirectory(const std::string& name) {
    const std::filesystem::path directory =
        std::filesystem::temp_directory_path() / ("play_tool_" + name + "_" + std::to_string(getpid()));
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
    return directory;
}

// A UDP port nobody listens on now.
int freeUdpPort() {
    const int socketId = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(socketId, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(socketId, reinterpret_cast<sockaddr*>(&address), &length);
    close(socketId);
    return ntohs(address.sin_port);
}

// ffgl-play started in the background; its standard error is read line by line, so a test can
// wait for what the player says (it is listening, a frame is saved) before acting.
class RunningPlay {
public:
    explicit RunningPlay(const std::vector<std::string>& arguments) {
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::vector<std::string> all = {kPlay, kModule};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& argument : all) argv.push_back(argument.data());
        argv.push_back(nullptr);
        EXPECT_EQ(posix_spawn(&pid_, kPlay.c_str(), &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        stream_ = fdopen(fds[0], "r");
    }
    ~RunningPlay() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (stream_) fclose(stream_);
    }

    // Reads until a line holds `text`; false if the player ends first.
    bool waitFor(const std::string& text) {
        char line[4096];
        while (fgets(line, sizeof line, stream_)) {
            output_ += line;
            if (std::string(line).find(text) != std::string::npos) return true;
        }
        return false;
    }

    // Its exit code once it ends by itself.
    int finish() {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, stream_)) > 0;) output_.append(buffer, n);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    const std::string& output() const { return output_; }

private:
    pid_t pid_ = -1;
    FILE* stream_ = nullptr;
    std::string output_;
};

// One OSC bundle to the player on this machine: its messages act on the same frame.
struct Osc {
    std::string address;
    std::variant<float, std::string> value;
};

void sendBundle(int port, const std::vector<Osc>& messages) {
    lo_address target = lo_address_new("127.0.0.1", std::to_string(port).c_str());
    lo_bundle bundle = lo_bundle_new(LO_TT_IMMEDIATE);
    for (const Osc& osc : messages) {
        lo_message message = lo_message_new();
        if (std::holds_alternative<float>(osc.value)) lo_message_add_float(message, std::get<float>(osc.value));
        else if (!std::get<std::string>(osc.value).empty())
            lo_message_add_string(message, std::get<std::string>(osc.value).c_str());
        lo_bundle_add_message(bundle, osc.address.c_str(), message);
    }
    EXPECT_GT(lo_send_bundle(target, bundle), 0) << lo_address_errstr(target);
    lo_bundle_free_recursive(bundle);
    lo_address_free(target);
}

Image readPicture(const std::filesystem::path& path) {
    Image image;
    std::string error;
    EXPECT_TRUE(readPng(path.string(), image, error)) << error;
    return image;
}

int largestDifference(const Image& a, const Image& b) {
    if (a.width != b.width || a.height != b.height) return 256;
    int largest = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i) largest = std::max(largest, std::abs(int(a.rgba[i]) - int(b.rgba[i])));
    return largest;
}

// ffgl-render's frames of the moving demo at the same size and frame times, as PNGs 0001, 0002, ...
std::filesystem::path renderDemo(const std::filesystem::path& directory, int frames, const std::string& settings) {
    const ToolRun run = runRenderTool(kModule + " --demo " + directory.string() + " --size " + kSize + " --frames " +
                                      std::to_string(frames) + " -o " + (directory / "%04d.png").string() +
                                      " --quiet " + settings);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    return directory;
}

int probedFrames(const std::string& input) {
    const ToolRun run = runCommand(std::string(FX_FFPROBE) + " -v error -select_streams v:0 -count_frames " +
                                   "-show_entries stream=nb_read_frames -of default=nw=1:nk=1 " + input);
    return std::atoi(run.output.c_str());
}

std::string xdotool(const std::string& arguments) {
    const ToolRun run = runCommand(std::string(FX_XDOTOOL) + " " + arguments);
    EXPECT_EQ(run.exitCode, 0) << arguments << ": " << run.output;
    return run.output;
}

TEST(PlayTool, OscSetsTheNextFrameAndRefusesBadNamesAndValues) {
    const std::filesystem::path directory = scratchDirectory("osc");
    const int port = freeUdpPort();
    RunningPlay play({"--size", kSize, "--paused", "--every-frame", "--osc", std::to_string(port), "--frames", "2",
                      "--screenshot-after", "1", (directory / "1.png").string(), "--screenshot-after", "2",
                      (directory / "2.png").string()});
    ASSERT_TRUE(play.waitFor("OSC on UDP port")) << play.output();
    // Names as --set takes them; a misspelt name and a value out of range change nothing.
    sendBundle(port, {{"/param/levels", 6.0f},
                      {"/param/hue shift", std::string("0.5")},
                      {"/param/levelz", 3.0f},
                      {"/param/Mix", 2.0f},
                      {"/step", std::string()}});
    ASSERT_TRUE(play.waitFor("saved frame 1")) << play.output();
    sendBundle(port, {{"/param/Levels", 3.0f}, {"/play", std::string()}});
    ASSERT_EQ(play.finish(), 0) << play.output();
    EXPECT_NE(play.output().find("unknown parameter 'levelz'"), std::string::npos) << play.output();
    EXPECT_NE(play.output().find("Mix takes values from 0 to 1, got 2"), std::string::npos) << play.output();

    // Levels 6 on the first frame and 3 on the next: ffgl-render's ramp over two frames.
    const std::filesystem::path render = renderDemo(directory / "render", 2, "--set Levels=6:3 --set \"Hue Shift=0.5\"");
    for (const char* frame : {"1", "2"})
        EXPECT_LE(largestDifference(readPicture(directory / (std::string(frame) + ".png")),
                                    readPicture(render / ("000" + std::string(frame) + ".png"))),
                  2)
            << "frame " << frame;
    std::filesystem::remove_all(directory);
}

// The centre of the control on the panel's row `row`, `fraction` of the way along it (beyond 1: past its end).
std::string controlAt(int row, double fraction) {
    const double x = layout::kLeft + layout::kControlLeft + fraction * layout::kControlWidth;
    const double y = layout::kTop + layout::kFirstRow + row * layout::kRowHeight + layout::kControlHeight / 2;
    return std::to_string(int(x)) + " " + std::to_string(int(y));
}

TEST(PlayTool, PanelDragAndPickShowInTheNextFrameAndSaveAsAPreset) {
    const std::filesystem::path directory = scratchDirectory("panel");
    // S saves beside the preset the window started with, under the next free name.
    const std::filesystem::path started = directory / "look.preset", saved = directory / "look-2.preset";
    std::ofstream(started) << "Scope=Person\n";
    RunningPlay play({"--size", kSize, "--paused", "--every-frame", "--frames", "4", "--preset", started.string(),
                      "--screenshot-after", "4", (directory / "4.png").string()});
    const std::string windows = xdotool("search --sync --onlyvisible --name '^ffgl-play'");
    const std::string id = windows.substr(0, windows.find('\n'));
    // The panel lists every parameter in the plug-in's order: Levels is row 0, Debris 11, Material 14.
    const int levels = 0, debris = 11, material = 14, sparks = 9;
    auto drag = [&](int row) {
        xdotool("mousemove --window " + id + " " + controlAt(row, 0.1) + " mousedown 1 mousemove --window " + id + " " +
                controlAt(row, 1.2) + " mouseup 1");
    };
    drag(levels);
    drag(debris);
    xdotool("mousemove --window " + id + " " + controlAt(material, 0.3) + " click 1");
    // The open list starts a window padding below the control, one line per option.
    const int optionY = int(layout::kTop + layout::kFirstRow + material * layout::kRowHeight + layout::kControlHeight +
                            8 + sparks * layout::kOptionHeight + layout::kOptionHeight / 2);
    const int optionX = int(layout::kLeft + layout::kControlLeft + 40);
    xdotool("mousemove --window " + id + " " + std::to_string(optionX) + " " + std::to_string(optionY) + " click 1");
    // Through the X server's input queue like the pointer's events, so it comes after them (an
    // event sent to the window directly can overtake them); it goes to the window under the pointer.
    xdotool("key s key space");
    ASSERT_EQ(play.finish(), 0) << play.output();

    const std::string look = "--set Levels=8 --set Debris=1 --set Scope=Person ";
    const Image shown = readPicture(directory / "4.png");
    EXPECT_LE(largestDifference(shown, readPicture(renderDemo(directory / "sparks", 4, look + "--set Material=Sparks") /
                                                   "0004.png")),
              2);
    // Without the pick the picture differs: the Material chosen in the panel is what shows.
    EXPECT_GT(largestDifference(shown, readPicture(renderDemo(directory / "none", 4, look) / "0004.png")), 2);
    // The saved look names its writer and gives ffgl-render the same picture.
    std::ifstream savedFile(saved);
    std::string header;
    ASSERT_TRUE(std::getline(savedFile, header)) << play.output();
    EXPECT_NE(header.find("written by ffgl-play"), std::string::npos) << header;
    EXPECT_LE(largestDifference(shown, readPicture(renderDemo(directory / "preset", 4, "--preset " + saved.string()) /
                                                   "0004.png")),
              2);
    std::filesystem::remove_all(directory);
}

TEST(PlayTool, KeysTypedIntoThePresetFieldAreNotCommands) {
    const std::filesystem::path directory = scratchDirectory("typing");
    const std::filesystem::path started = directory / "look.preset";
    std::ofstream(started) << "Levels=4\n";
    RunningPlay play({"--size", kSize, "--paused", "--frames", "1", "--preset", started.string()});
    const std::string windows = xdotool("search --sync --onlyvisible --name '^ffgl-play'");
    const std::string id = windows.substr(0, windows.find('\n'));
    const int fieldX = int(layout::kLeft + layout::kRowsLeft + 100);
    const int fieldY = int(layout::kTop + layout::kPresetTop + layout::kControlHeight / 2);
    // As commands, S saves, R records and . steps; clicking the picture leaves the field.
    xdotool("mousemove --window " + id + " " + std::to_string(fieldX) + " " + std::to_string(fieldY) +
            " click 1 type sr.");
    xdotool("mousemove --window " + id + " 900 400 click 1 key space");
    ASSERT_EQ(play.finish(), 0) << play.output();
    EXPECT_EQ(play.output().find("saved the look"), std::string::npos) << play.output();
    EXPECT_EQ(play.output().find("recording"), std::string::npos) << play.output();
    std::filesystem::remove_all(directory);
}

TEST(PlayTool, RecordingsAndStreamsHoldEveryFrame) {
    const std::filesystem::path directory = scratchDirectory("record");
    const std::filesystem::path clip = directory / "clip.mp4", recorded = directory / "recorded.mp4";
    ASSERT_EQ(runCommand(std::string(FX_FFMPEG) + " -v error -f lavfi -i testsrc2=size=64x36:rate=30 -frames:v 12 " +
                         "-pix_fmt yuv420p " + clip.string())
                  .exitCode,
              0);
    const ToolRun record =
        runCommand(kPlay + " " + kModule + " -i " + clip.string() + " --once --hide-panel --record " + recorded.string());
    ASSERT_EQ(record.exitCode, 0) << record.output;
    EXPECT_EQ(probedFrames(recorded.string()), 12);
    // As ffgl-render: never over an existing file without -y.
    const ToolRun again =
        runCommand(kPlay + " " + kModule + " -i " + clip.string() + " --once --record " + recorded.string());
    EXPECT_EQ(again.exitCode, 2) << again.output;
    EXPECT_NE(again.output.find("-y"), std::string::npos) << again.output;

    const ToolRun stream = runCommand("(" + kPlay + " " + kModule + " --size 64x36 --frames 5 --hide-panel -o - --format nut > " +
                                      (directory / "stream.nut").string() + ")");
    ASSERT_EQ(stream.exitCode, 0) << stream.output;
    EXPECT_EQ(probedFrames((directory / "stream.nut").string()), 5);
    std::filesystem::remove_all(directory);
}

TEST(PlayTool, CameraThatStopsLeavesAPlayableRecording) {
    // A named pipe stands in for the camera: a live stream, read as it comes, then gone.
    const std::filesystem::path directory = scratchDirectory("camera");
    const std::filesystem::path camera = directory / "video0", recorded = directory / "camera.mkv";
    ASSERT_EQ(mkfifo(camera.c_str(), 0600), 0);
    const ToolRun run = runCommand(std::string(FX_FFMPEG) + " -v error -f lavfi -i testsrc2=size=64x36:rate=30 " +
                                   "-frames:v 8 -f nut -y " + camera.string() + " & " + kPlay + " " + kModule + " -i " +
                                   camera.string() + " --once --hide-panel --record " + recorded.string());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("the camera video0 stopped"), std::string::npos) << run.output;
    EXPECT_EQ(probedFrames(recorded.string()), 8);
    std::filesystem::remove_all(directory);
}

TEST(PlayTool, SequenceOfMixedSizesIsFittedIntoTheSizeGiven) {
    // As ffgl-render reads photo folders: refused before a window opens without --size, each
    // picture fitted into it with one (a picture left at its own size would stop the run).
    const std::filesystem::path directory = scratchDirectory("mixed");
    std::string error;
    ASSERT_TRUE(writePng((directory / "0001.png").string(), Image(64, 36), error)) << error;
    ASSERT_TRUE(writePng((directory / "0002.png").string(), Image(36, 36), error)) << error;
    const std::string input = kPlay + " " + kModule + " -i " + (directory / "%04d.png").string();
    const ToolRun refused = runCommand(input);
    EXPECT_EQ(refused.exitCode, 2) << refused.output;
    EXPECT_NE(refused.output.find("give --size"), std::string::npos) << refused.output;
    const std::filesystem::path shot = directory / "shot.png";
    const ToolRun played =
        runCommand(input + " --size 64x36 --once --every-frame --hide-panel --screenshot-after 2 " + shot.string());
    ASSERT_EQ(played.exitCode, 0) << played.output;
    const Image second = readPicture(shot);
    EXPECT_EQ(second.width, 64);
    EXPECT_EQ(second.height, 36);
    std::filesystem::remove_all(directory);
}

TEST(PlayTool, RefusesWhatItCannotPlayBeforeOpeningAWindow) {
    const struct {
        std::string arguments, message;
    } cases[] = {
        {std::string(FX_FIXTURE_SOURCE_MODULE_PATH), "is not an FFGL 2 effect"},
        {kModule + " --set Levelz=3", "unknown parameter 'Levelz'"},
        {kModule + " --record out.png", "--record writes a video file"},
        {kModule + " -i /nonexistent/clip.mp4", "cannot read '/nonexistent/clip.mp4'"},
        {kModule + " -i /tmp --fps 2", "-i '/tmp' is a folder"},
    };
    for (const auto& c : cases) {
        const ToolRun run = runCommand(kPlay + " " + c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.arguments << ": " << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.arguments << ": " << run.output;
    }
}

}  // namespace
