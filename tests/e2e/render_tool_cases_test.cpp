// ffgl-render as its users run it: a table of command lines, each with the exit status, the
// first line it prints on standard error and the files that exist afterwards. Clips are made
// by FFmpeg here, tiny and short; "{D}" in a command stands for the test's folder.
#include "e2e/player_tool_run.h"
#include "player/image_io.h"
#include "player/pending_files.h"
#include "support/renderer_name.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <unistd.h>

using namespace fx::player;
namespace fs = std::filesystem;

namespace {

const std::string kFixture = FX_FIXTURE_MODULE_PATH;

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

std::string contents(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// ffprobe's stream fields, "v:codec_name" for the first video stream, "a:..." for the audio.
std::map<std::string, std::string> probe(const fs::path& path) {
    std::map<std::string, std::string> fields;
    for (const char* stream : {"v", "a"}) {
        const ToolRun run = runCommand(std::string(FX_FFPROBE) + " -v error -select_streams " + stream +
                                       ":0 -count_packets -show_entries stream=codec_name,pix_fmt,width,height,"
                                       "nb_read_packets:stream_tags=alpha_mode -of default=noprint_wrappers=1 '" +
                                       path.string() + "'");
        std::istringstream lines(run.output);
        for (std::string line; std::getline(lines, line);)
            if (const size_t equals = line.find('='); equals != std::string::npos)
                fields[std::string(stream) + ":" + replaced(line.substr(0, equals), "TAG:", "")] = line.substr(equals + 1);
    }
    return fields;
}

int packetsOf(const fs::path& path, const char* stream) {
    const auto fields = probe(path);
    const auto found = fields.find(std::string(stream) + ":nb_read_packets");
    return found == fields.end() ? 0 : std::stoi(found->second);
}

Image stripes(int width, int height) {
    Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = image.pixel(x, y);
            p[0] = 200, p[1] = 90, p[2] = 40, p[3] = (x / 4) % 2 ? 255 : 0;
        }
    return image;
}

class RenderToolCases : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        directory_ = fs::temp_directory_path() / ("render_tool_cases_" + std::to_string(getpid()));
        fs::remove_all(directory_);
        fs::create_directories(directory_ / "seq");
        const std::string ffmpeg = std::string(FX_FFMPEG) + " -v error -y -f lavfi -i testsrc2=size=64x36:rate=10 ";
        // Two seconds with AAC sound, the same with PCM sound (which .mp4 cannot take), and a
        // stream-friendly copy for standard input.
        for (const std::string& command :
             {ffmpeg + "-f lavfi -i sine=sample_rate=48000 -t 2 -pix_fmt yuv420p -c:a aac " + at("clip.mp4"),
              ffmpeg + "-f lavfi -i sine=sample_rate=44100 -t 2 -c:v ffv1 -c:a pcm_s16le " + at("pcm.mkv")}) {
            const ToolRun run = runCommand(command);
            ASSERT_EQ(run.exitCode, 0) << run.output;
        }
        std::string error;
        ASSERT_TRUE(writePng(at("still.png"), stripes(64, 36), error)) << error;
        for (const char* name : {"seq/0005.png", "seq/0006.png", "seq/0007.png"})
            ASSERT_TRUE(writePng(at(name), stripes(64, 36), error)) << error;
        fs::create_symlink(at("clip.mp4"), at("link.mp4"));
        fs::create_hard_link(at("clip.mp4"), at("hard.mp4"));
        std::ofstream(at("kept.mp4")) << "keep me";
        std::ofstream(at("look.preset")) << "# a look\nMode=Level\n\n  Level = 0.25\n";
        std::ofstream(at("bad.preset")) << "Mode=Level\nGain=1\n";
        std::ofstream(at("other.partial")) << "not ours";
        std::ofstream(PendingFiles::temporaryName(at("fresh.png"), 999999999)) << "left by a killed run";
    }
    static void TearDownTestSuite() { fs::remove_all(directory_); }

    static std::string at(const std::string& name) { return (directory_ / name).string(); }

    static fs::path directory_;
};

fs::path RenderToolCases::directory_;

struct Case {
    std::string command;             // arguments after the tool, "{D}" for the folder
    int exitCode;
    std::string firstLine;           // what the first line of standard error holds
    std::vector<std::string> exist = {};   // files that exist afterwards
    std::vector<std::string> absent = {};  // and files that do not
    std::function<void(const fs::path&)> check = nullptr;
};

TEST_F(RenderToolCases, CommandLinesExitStatusesMessagesAndFiles) {
    const std::string clip = " -i {D}/clip.mp4", still = " -i {D}/still.png";
    const Case cases[] = {
        // Never lose a file.
        {clip + " -o {D}/clip.mp4 -y", 2, "-o '{D}/clip.mp4' is an input of this run", {"clip.mp4"}, {},
         [](const fs::path& d) { EXPECT_EQ(packetsOf(d / "clip.mp4", "v"), 20); }},
        {clip + " -o {D}/seq/../clip.mp4 -y", 2, "is an input of this run"},
        {clip + " -o {D}/link.mp4 -y", 2, "-o '{D}/link.mp4' is an input of this run"},
        {clip + " -o {D}/hard.mp4 -y", 2, "-o '{D}/hard.mp4' is an input of this run"},
        {clip + " -o {D}/kept.mp4", 2, "-o '{D}/kept.mp4' exists; add -y to replace it", {"kept.mp4"}, {},
         [](const fs::path& d) { EXPECT_EQ(contents(d / "kept.mp4"), "keep me"); }},
        {clip + " -o {D}/kept.mp4 -n", 2, "exists; add -y to replace it"},
        {still + " -o {D}/a.png --sheet 2x1 {D}/still.png -y", 2, "--sheet '{D}/still.png' is an input", {}, {"a.png"}},
        {still + " -o {D}/b.png --sheet 2x1 {D}/b.png", 2, "is also another output of this run", {}, {"b.png"}},
        {still + " -o {D}/c.png --sheet 2x1 {D}/nodir/s.png", 2, "--sheet '{D}/nodir/s.png': there is no folder", {},
         {"c.png"}},
        {still + " -o {D}/seqout/%d.png", 2, "-o '{D}/seqout/%d.png': there is no folder '{D}/seqout'"},
        {still + " -o {D}/seq/%04d.png --frames 6", 2, "-o '{D}/seq/0005.png' exists; add -y", {}, {"seq/0001.png"}},
        {still + " -o {D}/seq/s%d.png --frames 3 --sheet 1x1 {D}/seq/s2.png", 2,
         "-o '{D}/seq/s%d.png' also writes '{D}/seq/s2.png', another output of this run", {}, {"seq/s1.png"}},
        {still + " -o {D}/fresh.png", 0, "1 frame in ", {"fresh.png", "other.partial"},
         {PendingFiles::temporaryName("fresh.png", 999999999)}},
        {clip + " -o {D}/kept.mp4 -y --frames 2", 0, "2 frames in ", {"kept.mp4"}, {},
         [](const fs::path& d) { EXPECT_EQ(probe(d / "kept.mp4")["v:codec_name"], "h264"); }},
        // One-line errors, 2 before any work.
        {"", 2, "usage: ffgl-render --info MODULE"},
        {still + " -o {D}/x.png --frames 0", 2, "--frames takes a whole number of at least 1, got '0'"},
        {still + " -o {D}/x.avi", 2, "cannot tell the format of '{D}/x.avi' from its extension"},
        {still + " -o {D}/x", 2, "cannot tell the format of '{D}/x' from its extension"},
        {still + " -o {D}/x.mov --codec h264", 2, "--codec h264 does not go into .mov; choose prores, hap, hap-alpha"},
        {still + " -o {D}/x.png --sheet 0x0 {D}/s.png", 2, "--sheet takes COLSxROWS (1 to 64 each)"},
        {still + " -o {D}/x.png --frame 2", 2, "unknown option '--frame' (see --help)"},
        {still + " -o {D}/x.mp4 --size 63x-1", 2, "needs a width and height divisible by 2, the render is 63x36"},
        {clip + " -o {D}/x.mp4 --fps 5", 2, "--fps applies to stills and sequences: a video keeps its own frame rate"},
        {still + " -o {D}/x.mp4 --crf 60", 2, "--crf takes 0 (best) to 51 for H.264, got 60"},
        {still + " -o {D}/x.mov --crf 20", 2, "--crf applies to H.264 and VP9 outputs"},
        {still + " -o - ", 2, "-o - writes a stream to standard output: add --format nut or --format matroska"},
        {still + " -o {D}/x.png --gl gpu", 2, "--gl takes auto or software, got 'gpu'"},
        {" -i {D}/missing.mp4 -o {D}/x.mp4", 2, "cannot read '{D}/missing.mp4'"},
        // Sizes, sequences and names.
        {still + " -o {D}/wide.mp4 --size 160x-1", 0, "1 frame in ", {"wide.mp4"}, {},
         [](const fs::path& d) {
             EXPECT_EQ(probe(d / "wide.mp4")["v:width"], "160");
             EXPECT_EQ(probe(d / "wide.mp4")["v:height"], "90");
         }},
        {still + " -o {D}/stretched.png --size 64x64", 0, "note: --size 64x64 stretches the input's 64x36 picture"},
        {" -i {D}/seq/%04d.png -o {D}/seq/out%d.png", 0, "3 frames in ", {"seq/out1.png", "seq/out3.png"},
         {"seq/out4.png"}},
        {" -i {D}/seq/%04d.png -o {D}/seq/from6_%d.png --start-number 6", 0, "2 frames in ", {"seq/from6_2.png"},
         {"seq/from6_3.png"}},
        {" -i {D}/seq/%04d.png -o {D}/x.png --start-number 9", 2, "cannot read '{D}/seq/%04d.png': no file"},
        {still + " -o {D}/named.png --set level=0.5 --set 'mode=lev'", 0, "1 frame in ", {"named.png"}, {},
         [](const fs::path& d) {
             Image picture;
             std::string error;
             ASSERT_TRUE(readPng((d / "named.png").string(), picture, error)) << error;
             EXPECT_EQ(picture.pixel(0, 0)[0], 128);
         }},
        {still + " -o {D}/x.png --set Levl=1", 2, "--set Levl=1: unknown parameter 'Levl' (did you mean Level?); the module has: Mode, Level"},
        {still + " -o {D}/x.png --set Mode=Copy:Time", 2, "--set Mode=Copy:Time: Mode is an option, and options cannot ramp: choose one of"},
        {still + " -o {D}/preset.png --preset {D}/look.preset --set Level=0.5 --save-preset {D}/saved.preset", 0,
         "1 frame in ", {"preset.png", "saved.preset"}, {},
         [](const fs::path& d) { EXPECT_NE(contents(d / "saved.preset").find("\nMode=Level\nLevel=0.5\n"), std::string::npos) << contents(d / "saved.preset"); }},
        {still + " -o {D}/x.png --preset {D}/bad.preset", 2,
         "--preset '{D}/bad.preset' line 2: unknown parameter 'Gain'"},
        // Sound, sections and formats.
        {clip + " -o {D}/section.mkv --start 0.5 --duration 1", 0, "10 frames in ", {"section.mkv"}, {},
         [](const fs::path& d) {
             const auto fields = probe(d / "section.mkv");
             EXPECT_EQ(fields.at("a:codec_name"), "aac") << "copied";
             EXPECT_NEAR(std::stoi(fields.at("a:nb_read_packets")), 47, 2) << "one second of 1024-sample packets";
         }},
        {clip + " -o {D}/mute.mp4 -an --start 0:01", 0, "10 frames in ", {"mute.mp4"}, {},
         [](const fs::path& d) { EXPECT_EQ(packetsOf(d / "mute.mp4", "a"), 0); }},
        {" -i {D}/pcm.mkv -o {D}/encoded.mp4 --frames 5", 0, "5 frames in ", {"encoded.mp4"}, {},
         [](const fs::path& d) {
             EXPECT_EQ(probe(d / "encoded.mp4")["a:codec_name"], "aac");
             EXPECT_NEAR(packetsOf(d / "encoded.mp4", "a"), 22, 2) << "half a second of sound";
         }},
        {still + " -o {D}/alpha.webm --frames 3 --crf 40", 0, "3 frames in ", {"alpha.webm"}, {},
         [](const fs::path& d) {
             const auto fields = probe(d / "alpha.webm");
             EXPECT_EQ(fields.at("v:codec_name"), "vp9");
             EXPECT_EQ(fields.at("v:alpha_mode"), "1");
         }},
        {still + " -o {D}/lossless.mkv --codec ffv1 --frames 2", 0, "2 frames in ", {"lossless.mkv"}, {},
         [](const fs::path& d) { EXPECT_EQ(probe(d / "lossless.mkv")["v:pix_fmt"], "bgra"); }},
        // Pipes: standard output carries only the stream.
        {clip + " -o - --format nut --frames 4 > {D}/piped.nut", 0, "4 frames in ", {"piped.nut"}, {},
         [](const fs::path& d) {
             EXPECT_EQ(packetsOf(d / "piped.nut", "v"), 4);
             EXPECT_GT(packetsOf(d / "piped.nut", "a"), 0);
         }},
        {" -i - -o {D}/from_stdin.mp4 < {D}/pcm.mkv", 0, "20 frames in ", {"from_stdin.mp4"}, {},
         [](const fs::path& d) { EXPECT_EQ(packetsOf(d / "from_stdin.mp4", "v"), 20); }},
        {" -i - -o {D}/x.mp4 --set Level=0:1 < {D}/pcm.mkv", 2,
         "a ramp needs the render's length, which a stream does not tell: add --frames N"},
        {" --demo {D}/demo --size 32x18 --frames 2 -o {D}/demo/%d.png", 0, "2 frames in ",
         {"demo/source.png", "demo/side_by_side.png", "demo/2.png"}},
        {" --demo {D}/demo --size 32x18", 2, "--demo '{D}/demo/source.png' exists; add -y"},
        {" --version", 0, "ffgl-render "},
    };
    const std::string folder = directory_.string();
    for (const Case& c : cases) {
        const std::string command = replaced(c.command, "{D}", folder);
        SCOPED_TRACE(command);
        // In a subshell, so a command's own redirections apply before its standard error is taken.
        const ToolRun run = runCommand("(" + std::string(FX_RENDER_TOOL) + (c.command.empty() ? "" : " " + kFixture + command) + ")");
        const std::string output = withoutLoaderLines(run.output);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        EXPECT_NE(firstLine(output).find(replaced(c.firstLine, "{D}", folder)), std::string::npos) << run.output;
        if (c.exitCode != 0 && !c.command.empty()) {
            EXPECT_EQ(output.find('\n'), output.size() - 1) << "one line";
        }
        for (const std::string& name : c.exist) EXPECT_TRUE(fs::exists(directory_ / name)) << name;
        for (const std::string& name : c.absent) EXPECT_FALSE(fs::exists(directory_ / name)) << name;
        if (c.check) c.check(directory_);
    }
    const ToolRun version = runRenderTool("--version");
    EXPECT_NE(version.output.find("\nrenderer: " + fx::support::selectedRendererName()), std::string::npos)
        << "the test suites draw with the software renderer they select\n" << version.output;
}

}  // namespace
