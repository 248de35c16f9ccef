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

// Put between the tool and each case's own arguments, so every command line loads the fixture
// module first; an empty command skips it so that the bare tool prints its usage.
const std::string kFixture = FX_FIXTURE_MODULE_PATH;

// Replaces every occurrence of from, resuming the search after the inserted text, so a replacement
// that itself contains from is not replaced again: replaced("{D}/a {D}/b", "{D}", "/t") gives
// "/t/a /t/b".
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The first line after the progress lines that a render of more than a second prints.
std::string firstLine(const std::string& text) {
    // rfind with position 0 only matches at the start, so this skips lines that begin with "frame
    // ". Text with nothing else gives "", which the piped case expects, since find("") on any
    // string returns 0.
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("frame ", 0) != 0) return line;
    return "";
}

// Reads the whole file as bytes; a file that cannot be opened yields an empty string, because the
// stream's buffer is at its end at once.
std::string contents(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// ffprobe's stream fields, "v:codec_name" for the first video stream, "a:..." for the audio.
std::map<std::string, std::string> probe(const fs::path& path) {
    // Two ffprobe runs, one per stream kind, gather into one map whose keys carry the kind:
    // "v:width", "a:codec_name". A file with no audio stream contributes no "a:" keys.
    std::map<std::string, std::string> fields;
    for (const char* stream : {"v", "a"}) {
        // -count_packets makes ffprobe read the stream and report nb_read_packets. The path is
        // single-quoted for the shell that runCommand hands the line to.
        const ToolRun run = runCommand(std::string(FX_FFPROBE) + " -v error -select_streams " + stream +
                                       ":0 -count_packets -show_entries stream=codec_name,pix_fmt,width,height,"
                                       "r_frame_rate,duration,nb_read_packets:stream_tags=alpha_mode -of default=noprint_wrappers=1 '" +
                                       path.string() + "'");
        // Lines without '=' are skipped. A tag line such as "TAG:alpha_mode=1" loses its prefix
        // and is stored as "v:alpha_mode".
        std::istringstream lines(run.output);
        for (std::string line; std::getline(lines, line);)
            if (const size_t equals = line.find('='); equals != std::string::npos)
                fields[std::string(stream) + ":" + replaced(line.substr(0, equals), "TAG:", "")] = line.substr(equals + 1);
    }
    return fields;
}

// A stream that ffprobe does not report counts as 0 packets; the "-an" case relies on this to
// check that no audio was written.
int packetsOf(const fs::path& path, const char* stream) {
    const auto fields = probe(path);
    const auto found = fields.find(std::string(stream) + ":nb_read_packets");
    return found == fields.end() ? 0 : std::stoi(found->second);
}

// operator[] inserts an empty value for a missing stream, and std::stod throws
// std::invalid_argument on it, which ends the check with an exception rather than a number.
double durationOf(const fs::path& path, const char* stream) { return std::stod(probe(path)[std::string(stream) + ":duration"]); }

// Red 250 at full alpha. The mixed-size case finds this red in the middle of its fitted output.
Image opaque(int width, int height) {
    Image image(width, height);
    for (size_t i = 0; i < image.rgba.size(); i += 4) image.rgba[i] = 250, image.rgba[i + 3] = 255;
    return image;
}

// Alpha switches every four columns: x 0–3 transparent, 4–7 opaque, 8–11 transparent, and so on.
Image stripes(int width, int height) {
    Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = image.pixel(x, y);
            p[0] = 200, p[1] = 90, p[2] = 40, p[3] = (x / 4) % 2 ? 255 : 0;
        }
    return image;
}

// The fixture builds one shared folder of inputs before the table runs, and the cases write their
// outputs next to those inputs.
class RenderToolCases : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id keeps two runs of the suite on one machine out of each other's folders.
        directory_ = fs::temp_directory_path() / ("render_tool_cases_" + std::to_string(getpid()));
        // Clears whatever an earlier process with the same id left, so "exists" and "absent"
        // checks start from known contents.
        fs::remove_all(directory_);
        fs::create_directories(directory_ / "seq");
        // A 64x36 test card at 10 fps; each command adds a sound source and a length. Two seconds
        // give the 20 video packets that the first case checks are still in clip.mp4.
        const std::string ffmpeg = std::string(FX_FFMPEG) + " -v error -y -f lavfi -i testsrc2=size=64x36:rate=10 ";
        // Two seconds with AAC sound, the same with PCM sound (which .mp4 cannot take), and a
        // stream-friendly copy for standard input. A variable-rate clip as phones make them:
        // 4 s of sound, and 20 frames at 10 fps with none from 1 s to 3 s. An AVI whose sound
        // runs 6 s after 1 s of picture.
        const std::string second15 =
            std::string(FX_FFMPEG) + " -v error -y -f lavfi -i testsrc2=size=64x36:rate=15:duration=1 ";
        // vfr.mp4 drops frames between 1 s and 2.95 s, and the tool is expected to fill that gap
        // back to 40 frames over 4 s. long_sound.avi holds 15 frames (1 s at 15 fps) against 6 s
        // of sound, so the picture is held out to 90 frames.
        for (const std::string& command :
             {ffmpeg + "-f lavfi -i sine=sample_rate=48000 -t 2 -pix_fmt yuv420p -c:a aac " + at("clip.mp4"),
              ffmpeg + "-f lavfi -i sine=sample_rate=44100 -t 2 -c:v ffv1 -c:a pcm_s16le " + at("pcm.mkv"),
              ffmpeg + "-f lavfi -i sine=sample_rate=48000 -t 4 -vf \"select='not(between(t,1,2.95))'\" "
                       "-fps_mode vfr -pix_fmt yuv420p -c:a aac " + at("vfr.mp4"),
              second15 + "-f lavfi -i sine=sample_rate=44100:duration=6 -c:v ffv1 -c:a pcm_s16le " +
                  at("long_sound.avi")}) {
            // An ASSERT failure returns from the setup at this point, so none of the later inputs
            // get made.
            const ToolRun run = runCommand(command);
            ASSERT_EQ(run.exitCode, 0) << run.output;
        }
        std::string error;
        ASSERT_TRUE(writePng(at("still.png"), stripes(64, 36), error)) << error;
        // The sequence starts at 5, so "%04d.png" finds 3 frames, --start-number 6 finds 2, and 9
        // finds none. Output numbered from 1 meets 0005.png on the fifth of six frames.
        for (const char* name : {"seq/0005.png", "seq/0006.png", "seq/0007.png"})
            ASSERT_TRUE(writePng(at(name), stripes(64, 36), error)) << error;
        // Photos of two sizes; a folder no one but root writes into, and a picture only root reads.
        fs::create_directories(directory_ / "mixed");
        // Both sizes share opaque's colour, so the fitted output shows only where the narrower
        // picture lies.
        ASSERT_TRUE(writePng(at("mixed/0001.png"), opaque(64, 36), error)) << error;
        // 30x40 differs from the first picture's 64x36, which the sequence check must refuse
        // without --size.
        ASSERT_TRUE(writePng(at("mixed/0002.png"), opaque(30, 40), error)) << error;
        fs::create_directories(directory_ / "locked");
        // Read and enter bits only, for everyone: root ignores them, so the cases that need the
        // refusal run as the unprivileged user.
        fs::permissions(directory_ / "locked", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                                   fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
        ASSERT_TRUE(writePng(at("secret.png"), opaque(8, 8), error)) << error;
        // No permission bits at all, so only root can read the picture; the unprivileged run must
        // get "Permission denied".
        fs::permissions(at("secret.png"), fs::perms::none);
        fs::create_directories(directory_ / "piped");
        // A symlink and a hard link both name clip.mp4's data, so writing to either would destroy
        // the input and must be refused as "an input of this run".
        fs::create_symlink(at("clip.mp4"), at("link.mp4"));
        fs::create_hard_link(at("clip.mp4"), at("hard.mp4"));
        // A file that is not the tool's: without -y it must survive byte for byte.
        std::ofstream(at("kept.mp4")) << "keep me";
        // A comment line, a blank line and spaces around '=' are accepted. The case that loads it
        // also sets Level=0.5, and the saved preset must hold that value over the file's 0.25.
        std::ofstream(at("look.preset")) << "# a look\nMode=Level\n\n  Level = 0.25\n";
        std::ofstream(at("bad.preset")) << "Mode=Level\nGain=1\n";
        // Trailing '#' comments after both values; Level 0.25 gives red 64 (0.25 × 255 = 63.75).
        std::ofstream(at("commented.preset")) << "Mode=Level  # grey from Level\nLevel=0.25\t# a quarter\n";
        // "nan" must be refused as not a number rather than taken as a float.
        std::ofstream(at("nan.preset")) << "Level=nan\n";
        // Plain text under a video extension; opening it yields FFmpeg's "Invalid data" message.
        std::ofstream(at("broken.mp4")) << "not a video";
        // A .partial file that the tool did not make must still exist after a successful run in
        // this folder.
        std::ofstream(at("other.partial")) << "not ours";
        // A temporary name as a run that was killed would leave it; after fresh.png is rendered,
        // the case expects this file to be gone.
        std::ofstream(PendingFiles::temporaryName(at("fresh.png"), 999999999)) << "left by a killed run";
    }
    // Removes the whole shared folder, outputs included, once the suite is over.
    static void TearDownTestSuite() { fs::remove_all(directory_); }

    // Absolute path of a name inside the shared folder.
    static std::string at(const std::string& name) { return (directory_ / name).string(); }

    // Static, so the setup, the teardown and every case see the same folder.
    static fs::path directory_;
};

fs::path RenderToolCases::directory_;

// Root writes and reads everywhere: "{U}" at the start of a command runs it as the unprivileged
// user "nobody" (a run that is not root's is unprivileged already).
std::string asUnprivileged(const std::string& command) {
    if (command.rfind("{U}", 0) != 0) return "";
    return geteuid() == 0 ? "runuser -u nobody -- " : " ";
}

// One row of the table: a command line and what must hold after it.
struct Case {
    std::string command;             // arguments after the tool, "{D}" for the folder, "{U}" above
    // 2 for refusals before any work, 0 for completed renders.
    int exitCode;
    std::string firstLine;           // what the first line of standard error holds
    std::vector<std::string> exist = {};   // files that exist afterwards
    std::vector<std::string> absent = {};  // and files that do not
    // Runs last, with the shared folder, for checks on the contents of outputs.
    std::function<void(const fs::path&)> check = nullptr;
};

// Runs every row in order in one shared folder. Later rows can see files written by earlier ones,
// such as kept.mp4 replaced with -y after being refused without it.
TEST_F(RenderToolCases, CommandLinesExitStatusesMessagesAndFiles) {
    // Leading spaces let these join "{U}" and the following options directly.
    const std::string clip = " -i {D}/clip.mp4", still = " -i {D}/still.png";
    // Rows with an empty exist list check no files at all; the absent list is what proves that a
    // refused run wrote nothing.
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
             // "-1" keeps the aspect ratio: 36 × 160 / 64 = 90.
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
             // Level 0.5 is 127.5 of 255, which the PNG stores as 128.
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
             // Copied AAC at 48000 Hz in 1024-sample packets: one second is 46.9 packets, so 47 ±
             // 2 allows for the cut at the edges.
             const auto fields = probe(d / "section.mkv");
             EXPECT_EQ(fields.at("a:codec_name"), "aac") << "copied";
             EXPECT_NEAR(std::stoi(fields.at("a:nb_read_packets")), 47, 2) << "one second of 1024-sample packets";
         }},
        {clip + " -o {D}/mute.mp4 -an --start 0:01", 0, "10 frames in ", {"mute.mp4"}, {},
         [](const fs::path& d) { EXPECT_EQ(packetsOf(d / "mute.mp4", "a"), 0); }},
        {" -i {D}/pcm.mkv -o {D}/encoded.mp4 --frames 5", 0, "5 frames in ", {"encoded.mp4"}, {},
         [](const fs::path& d) {
             // PCM cannot go into .mp4, so the sound must have been re-encoded to AAC. Five frames
             // at 10 fps is 0.5 s, and 44100 / 1024 × 0.5 ≈ 21.5 packets.
             EXPECT_EQ(probe(d / "encoded.mp4")["a:codec_name"], "aac");
             EXPECT_NEAR(packetsOf(d / "encoded.mp4", "a"), 22, 2) << "half a second of sound";
         }},
        {still + " -o {D}/alpha.webm --frames 3 --crf 40", 0, "3 frames in ", {"alpha.webm"}, {},
         [](const fs::path& d) {
             // The still's transparent stripes must reach a VP9 stream whose alpha_mode tag is
             // "1".
             const auto fields = probe(d / "alpha.webm");
             EXPECT_EQ(fields.at("v:codec_name"), "vp9");
             EXPECT_EQ(fields.at("v:alpha_mode"), "1");
         }},
        {still + " -o {D}/lossless.mkv --codec ffv1 --frames 2", 0, "2 frames in ", {"lossless.mkv"}, {},
         [](const fs::path& d) { EXPECT_EQ(probe(d / "lossless.mkv")["v:pix_fmt"], "bgra"); }},
        // Pipes: standard output carries only the stream.
        {clip + " -o - --format nut --frames 4 > {D}/piped.nut", 0, "4 frames in ", {"piped.nut"}, {},
         [](const fs::path& d) {
             // Standard output was redirected into the file, so a parsable stream there shows that
             // nothing else was printed on it. Audio packets show that sound went into the pipe as
             // well.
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
        // Time lines: a variable-rate clip made constant-rate at its frame rate, its gap filled by
        // the picture before it; sound that outlasts the picture, which holds.
        {" -i {D}/vfr.mp4 -o {D}/vfr_out.mp4", 0, "40 frames in ", {"vfr_out.mp4"}, {},
         [](const fs::path& d) {
             // 4 s at the clip's 10 fps is 40 frames, the gap included. The sound keeps its 4 s
             // within 0.03 s.
             const auto fields = probe(d / "vfr_out.mp4");
             EXPECT_EQ(fields.at("v:r_frame_rate"), "10/1");
             EXPECT_EQ(fields.at("v:nb_read_packets"), "40");
             EXPECT_NEAR(std::stod(fields.at("v:duration")), 4.0, 0.01);
             EXPECT_NEAR(std::stod(fields.at("a:duration")), 4.0, 0.03);
         }},
        {" -i {D}/long_sound.avi -o {D}/long_sound.mp4", 0, "90 frames in ", {"long_sound.mp4"}, {},
         [](const fs::path& d) {
             // 90 frames at 15 fps: the last picture is held for the full 6 s of sound.
             EXPECT_NEAR(durationOf(d / "long_sound.mp4", "v"), 6.0, 0.01);
             EXPECT_NEAR(durationOf(d / "long_sound.mp4", "a"), 6.0, 0.03);
         }},
        {" -i {D}/long_sound.avi -o {D}/short_mute.mp4 -an", 0, "15 frames in ", {"short_mute.mp4"}},
        {" -i {D}/vfr.mp4 -o {D}/vfr_section.mp4 --start 0.5 --duration 1", 0, "10 frames in ", {"vfr_section.mp4"}, {},
         [](const fs::path& d) { EXPECT_NEAR(durationOf(d / "vfr_section.mp4", "a"), 1.0, 0.03); }},
        // Every output folder is tried before the first frame.
        {"{U} -i {D}/seq/%04d.png -o {D}/locked/%04d.png", 2,
         "-o '{D}/locked/%04d.png': cannot write into the folder '{D}/locked' (Permission denied)", {},
         {"locked/0001.png"}},
        {"{U}" + still + " -o {D}/open.png --sheet 2x1 {D}/locked/sheet.png --save-preset {D}/locked/p.preset", 2,
         "--sheet '{D}/locked/sheet.png': cannot write into the folder '{D}/locked' (Permission denied)", {},
         {"open.png"}},
        {"{U}" + still + " -o {D}/open.png --save-preset {D}/locked/p.preset", 2,
         "--save-preset '{D}/locked/p.preset': cannot write into the folder"},
        // Pictures of several sizes: refused before the first frame without --size, fitted with it.
        {" -i {D}/mixed/%04d.png -o {D}/mixed_out%d.png", 2,
         "'{D}/mixed/0002.png' is 30x40, the sequence starts at 64x36; give --size to fit every picture into one size "
         "(aspect kept, on transparency), for example --size 64x36", {}, {"mixed_out1.png"}},
        {" -i {D}/mixed/%04d.png -o {D}/mixed_out%d.png --size 64x-1", 0, "2 frames in ", {"mixed_out2.png"}, {},
         [](const fs::path& d) {
             // With --size 64x-1, the 30x40 picture scaled to 36 rows is 27 columns wide, so
             // column 2 is left transparent while the centre column 32 carries opaque's red 250.
             Image second;
             std::string error;
             ASSERT_TRUE(readPng((d / "mixed_out2.png").string(), second, error)) << error;
             ASSERT_EQ(second.width, 64);
             ASSERT_EQ(second.height, 36);
             EXPECT_EQ(second.pixel(2, 18)[3], 0) << "transparent beside the narrower picture";
             EXPECT_EQ(second.pixel(32, 18)[3], 255);
             EXPECT_EQ(second.pixel(32, 18)[0], 250);
         }},
        // Messages that say what is so.
        {still + " -o {D}/x.png --size 20000x20000", 2, "--size 20000x20000 is above this driver's limit of "},
        {still + " -o {D}/x.mp4 --size 16384x-1", 2, "-o '{D}/x.mp4': H.264 takes frames of up to 139264 macroblocks"},
        {" -i {D}/broken.mp4 -o {D}/x.mp4", 2, "cannot read '{D}/broken.mp4': Invalid data found when processing input"},
        {" -i {D}/seq -o {D}/x.mp4 --fps 2", 2, "-i '{D}/seq' is a folder; give its pictures as a sequence such as '{D}/seq/%04d.png'"},
        {" -i {D}/nothere.mp4 -o {D}/x.mp4 --fps 2", 2, "cannot read '{D}/nothere.mp4': No such file or directory"},
        {" -i {D}/nothere.png -o {D}/x.png", 2, "cannot read '{D}/nothere.png': No such file or directory"},
        {"{U} -i {D}/secret.png -o {D}/x.png", 2, "cannot read '{D}/secret.png': Permission denied"},
        {still + " -o {D}/x.png --set Level=nan", 2, "--set Level=nan: 'nan' is not a number (for Level)"},
        {still + " -o {D}/x.png --preset {D}/nan.preset", 2, "--preset '{D}/nan.preset' line 1: 'nan' is not a number"},
        // Friction.
        {still + " -o {D}/commented.png --preset {D}/commented.preset", 0, "1 frame in ", {"commented.png"}, {},
         [](const fs::path& d) {
             // Proves that the '#' comments were stripped: 0.25 × 255 rounds to 64.
             Image picture;
             std::string error;
             ASSERT_TRUE(readPng((d / "commented.png").string(), picture, error)) << error;
             EXPECT_EQ(picture.pixel(0, 0)[0], 64);
         }},
        {still + " -o {D}/upper.mov --codec ProRes --size 32X18 --gl Auto", 0, "1 frame in ", {"upper.mov"}, {},
         [](const fs::path& d) { EXPECT_EQ(probe(d / "upper.mov")["v:width"], "32"); }},
        {clip + " -o - --format NUT --frames 2 > {D}/upper.nut", 0, "2 frames in ", {"upper.nut"}},
        // Standard error into a reader that stops after a byte: the run ends as at a signal, with
        // nothing left behind (its status goes to a file; the pipe's is the reader's).
        {still + " -o {D}/piped/%d.png --frames 1000000; echo $? > {D}/piped.status) 2>&1 | (head -c 1 > /dev/null", 0,
         "", {}, {"piped/1.png"},
         [](const fs::path& d) {
             // The wrapping parentheses close before "2>&1 | (head", so the line becomes "(tool …;
             // echo $? > status) 2>&1 | (head -c 1 > /dev/null)". 141 is 128 + 13 for SIGPIPE,
             // while the table's exit code 0 is head's.
             EXPECT_EQ(contents(d / "piped.status"), "141\n");
             EXPECT_TRUE(fs::is_empty(d / "piped"));
         }},
        {clip + " -o {D}/past.mp4 --start 1.5 --duration 2", 0,
         "note: '{D}/clip.mp4' lasts 2.00 s, so the section ends there, after 0.50 s instead of 2.00 s", {"past.mp4"}, {},
         [](const fs::path& d) { EXPECT_EQ(packetsOf(d / "past.mp4", "v"), 5); }},
        {clip + " -o {D}/x.mp4 --start 5", 2, "cannot read '{D}/clip.mp4': the section starts at 5.00 s, after its end (it lasts 2.00 s)"},
        {still + " -o {D}/still_section.png --start 1 --duration 1", 0, "1 frame in ", {"still_section.png"}},
        {still + " -o {D}/still_section.mp4 --start 1 --duration 1", 0, "30 frames in ", {"still_section.mp4"}},
        {" --info " + std::string(FX_MODULE_PATH) + " > {D}/info.txt", 0, "renderer: ", {}, {},
         [](const fs::path& d) {
             // Output is redirected into the file; the check looks for the placeholders printed
             // when the module gives no description or about text.
             EXPECT_NE(contents(d / "info.txt").find("\ndescription: (none given)\nabout: (none given)\n"), std::string::npos);
         }},
    };
    // The absolute folder that replaces "{D}" in both commands and expected messages.
    const std::string folder = directory_.string();
    for (const Case& c : cases) {
        const std::string user = asUnprivileged(c.command);
        // Removes the three characters of "{U}" only when the marker was found, then puts in the
        // folder.
        const std::string command = replaced(user.empty() ? c.command : c.command.substr(3), "{D}", folder);
        SCOPED_TRACE(command);
        // In a subshell, so a command's own redirections apply before its standard error is taken.
        const ToolRun run = runCommand("(" + user + FX_RENDER_TOOL + (c.command.empty() ? "" : " " + kFixture + command) + ")");
        const std::string output = withoutLoaderLines(run.output);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        // A substring match against the first line that is not progress, so expected text can be a
        // prefix or a middle part of the message.
        EXPECT_NE(firstLine(output).find(replaced(c.firstLine, "{D}", folder)), std::string::npos) << run.output;
        // A refusal must be exactly one line, its only newline at the very end. The bare-tool
        // usage is exempt because it prints several lines.
        if (c.exitCode != 0 && !c.command.empty()) {
            EXPECT_EQ(output.find('\n'), output.size() - 1) << "one line";
        }
        // Paths are relative to the shared folder and are checked after every row, whatever the
        // exit status.
        for (const std::string& name : c.exist) EXPECT_TRUE(fs::exists(directory_ / name)) << name;
        for (const std::string& name : c.absent) EXPECT_FALSE(fs::exists(directory_ / name)) << name;
        // Runs after the existence checks, so a check may assume its output file is present.
        if (c.check) c.check(directory_);
    }
    // Run once after the table: the renderer that --version names must be the software one that
    // the test suites select.
    const ToolRun version = runRenderTool("--version");
    EXPECT_NE(version.output.find("\nrenderer: " + fx::support::selectedRendererName()), std::string::npos)
        << "the test suites draw with the software renderer they select\n" << version.output;
}

}  // namespace
