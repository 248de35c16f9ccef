/*
 * Parses ffgl-play's arguments into PlayOptions in one pass, stopping at the first error, then
 * checks combinations that no single argument can reveal. valuesOf tells how many values each
 * argument takes, so the value is read before matching. --size window is handled first, shared
 * options go through readCommonOption, and the rest are matched here with ranges checked by
 * parseWhole or parseNumber. checkCombination also fills recordFormat and streamOutputFormat from
 * the paths and codec, so those are set only by a parse that reaches it. --help returns at once
 * and skips every later check.
 */
#include "tools/play/play_options.h"

#include "tools/command_line.h"

namespace fx::tools {

using namespace player;

const char* const kPlayUsage =
    "usage: ffgl-play MODULE [-i INPUT] [options]      (no -i: the built-in moving demo)\n"
    "       ffgl-play --help\n"
    "INPUT:  a video file (looped; --once plays it once), a .png still, a sequence such as frames/%04d.png,\n"
    "        - (a stream on stdin), or a camera such as /dev/video0 (or a named pipe carrying a stream)\n"
    "keys:   space pause   . one frame   Tab panel   B (held) the source   S save preset   L load preset\n"
    "        R record on/off   F full screen   Esc quit\n"
    "options: --set Name=value (repeatable)   --preset FILE\n"
    "         --size WxH (default: the input's; 640x360 for the demo; -1 on one side keeps the aspect)\n"
    "         --size window (the render follows the window's size)\n"
    "         --fps F (stills, sequences and the demo, default 30)   --start-number N\n"
    "         --once   --paused (wait before the first frame)   --frames N (quit after N frames)\n"
    "         --every-frame (never drop a frame to keep up; recordings never do)\n"
    "         --monitor N (start full screen on monitor N, from 0)   --fullscreen   --hide-panel\n"
    "         --osc PORT (OSC over UDP: /param/<name> <value>, /preset <path>, /play, /pause, /step)\n"
    "         --record FILE (.mp4, .mov, .mkv, .webm: what the window shows, from the first frame)\n"
    "         -o - --format nut|matroska (the same as a stream on stdout)\n"
    "         --codec NAME   --crf N   -an   -y (replace an existing --record file)\n"
    "         --screenshot-after N FILE.png (the effect's picture of frame N; repeatable)\n"
    "         --pass-times (the plug-in prints its pass timer's figures every 30 frames)\n"
    "         --verbose (the plug-in's log and FFmpeg's on stderr)\n";

namespace {

int valuesOf(const std::string& arg) {
    // Options here take one value, --screenshot-after takes two, and anything else takes none.
    // That includes unknown arguments, which then reach the final refusal.
    static const char* const one[] = {"--frames", "--fps", "--crf", "--start-number", "--monitor", "--osc", "--record"};
    if (takesCommonValue(arg)) return 1;
    for (const char* name : one)
        if (arg == name) return 1;
    return arg == "--screenshot-after" ? 2 : 0;
}

std::string checkCombination(PlayOptions& options) {
    // The module is checked first, since no other mistake matters without one.
    if (options.module.empty()) return "no module given";
    std::string error;
    if (!options.recordPath.empty()) {
        // "-" for --record is refused here with a pointer to the streaming form.
        if (options.recordPath == "-") return "--record writes a file; a stream goes to -o - --format nut";
        // The format comes from the record path and the codec. No stream format name is passed for
        // --record.
        options.recordFormat = outputFormatFor(options.recordPath, options.codec, "", error);
        if (!options.recordFormat) return error;
        if (!isVideo(*options.recordFormat)) return "--record writes a video file (.mp4, .mov, .mkv, .webm)";
    }
    if (!options.output.empty()) {
        if (options.output != "-") return "-o takes - (a stream on standard output); a file is --record FILE";
        // -o - takes its format from --format, kept in streamFormat.
        options.streamOutputFormat = outputFormatFor(options.output, options.codec, options.streamFormat, error);
        if (!options.streamOutputFormat) return error;
    }
    // A codec is refused unless frames are written somewhere.
    if (!options.codec.empty() && !options.writesFrames()) return "--codec needs --record FILE or -o -";
    // When both a recording and a stream exist, the recording's format decides the --crf check.
    const std::optional<OutputFormat> written = options.recordFormat ? options.recordFormat : options.streamOutputFormat;
    if (options.crf && (!written || !takesCrf(*written)))
        return "--crf applies to H.264 and VP9 outputs (.mp4, .mkv, .webm, -o -)";
    // A recording keeps one picture size, so --size window is refused when recording or streaming.
    if (options.sizeFollowsWindow && options.writesFrames())
        return "--size window changes the picture's size, which a recording cannot: give --size WxH";
    // The kind is only asked of a non-empty input. With no -i the demo plays, which is not a
    // video.
    const bool video = !options.input.empty() && inputKindOf(options.input) == InputKind::Video;
    if (options.fps && video) return videoRateRefusal(options.input, "stills, sequences and the demo");
    if (options.startNumber && (options.input.empty() || inputKindOf(options.input) != InputKind::Sequence))
        return "--start-number applies to a sequence input such as frames/%04d.png";
    // -1 on one side keeps the aspect; -1 on both leaves nothing to keep it from.
    if (options.width == -1 && options.height == -1) return "--size takes -1 on one side only";
    for (const PlayOptions::Screenshot& screenshot : options.screenshots)
        if (!hasExtension(screenshot.path, ".png"))
            return "--screenshot-after writes a .png picture, got '" + screenshot.path + "'";
    // Empty means every check passed, which parsePlayArguments reads as success.
    return "";
}

}  // namespace

bool parsePlayArguments(const std::vector<std::string>& args, PlayOptions& options, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const int values = valuesOf(arg);
        // A value must exist past the option. With "--frames" as the last argument, i + 1 equals
        // the size and it is refused. --screenshot-after needs i + 2 to be in range.
        if (values > 0 && i + values >= args.size()) {
            error = arg == "--screenshot-after" ? "--screenshot-after needs a frame and a file, for example "
                                                  "--screenshot-after 30 shot.png"
                                                : arg + " needs a value";
            return false;
        }
        // This is the first value. --screenshot-after's second value is taken when that option is
        // handled.
        const std::string value = values > 0 ? args[i + 1] : std::string();
        // Steps past the value, so it is not read as the next argument.
        i += values > 0 ? 1 : 0;
        // Refusals name the option, what it takes and the value given, for example "--osc takes a
        // UDP port from 1 to 65535, got '70000'".
        auto refuse = [&](const std::string& what) {
            error = arg + " takes " + what + ", got '" + value + "'";
            return false;
        };
        // The target is set only when parseWhole accepts the value within the given bounds.
        auto whole = [&](int lowest, int highest, std::optional<int>& target) {
            int number = 0;
            if (!parseWhole(value, lowest, highest, number)) return false;
            target = number;
            return true;
        };
        // "window" is taken before the common reader sees --size.
        if (arg == "--size" && value == "window") {
            options.sizeFollowsWindow = true;
            continue;
        }
        // The last argument is the wording used when a --size value is refused.
        switch (readCommonOption(arg, value, options, error,
                                 "WxH, for example 1280x720 (or 1280x-1 to keep the aspect), or window")) {
        case OptionRead::Refused: return false;
        case OptionRead::Read: continue;
        case OptionRead::NotCommon: break;
        }
        double number = 0.0;
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            // Returns at once: later arguments and the combination checks are skipped.
            return true;
        } else if (arg == "--once") {
            options.once = true;
        } else if (arg == "--paused") {
            options.paused = true;
        } else if (arg == "--every-frame") {
            options.everyFrame = true;
        } else if (arg == "--fullscreen") {
            options.fullScreen = true;
        } else if (arg == "--hide-panel") {
            options.hidePanel = true;
        } else if (arg == "--record") {
            options.recordPath = value;
        } else if (arg == "--frames") {
            if (!whole(1, 100000000, options.frames)) return refuse("a whole number of at least 1");
        } else if (arg == "--start-number") {
            if (!whole(0, 999999999, options.startNumber)) return refuse("a whole number of at least 0");
        } else if (arg == "--monitor") {
            if (!whole(0, 63, options.monitor)) return refuse("a monitor's number, from 0");
        } else if (arg == "--osc") {
            if (!whole(1, 65535, options.oscPort)) return refuse("a UDP port from 1 to 65535");
        } else if (arg == "--crf") {
            // 63 is allowed for any output here. Which outputs take a CRF at all is checked after
            // parsing.
            if (!whole(0, 63, options.crf)) return refuse("a whole number from 0 (best) to 51 (H.264) or 63 (VP9)");
        } else if (arg == "--fps") {
            // The accepted rate is above 0 and no more than 1000.
            if (!parseNumber(value, number) || number <= 0.0 || number > 1000.0)
                return refuse("a number above 0 (up to 1000)");
            options.fps = number;
        } else if (arg == "--screenshot-after") {
            std::optional<int> frame;
            if (!whole(1, 100000000, frame)) return refuse("a frame number of at least 1");
            // The second value is read with ++i. The length check above already ensured it exists.
            options.screenshots.push_back({*frame, args[++i]});
        } else {
            // Dash arguments get a pointer to --help. Anything else, including a second module
            // name or a lone "-", is unexpected.
            error = arg.size() > 1 && arg[0] == '-' ? "unknown option '" + arg + "' (see --help)"
                                                    : "unexpected argument '" + arg + "'";
            return false;
        }
    }
    // Combinations are checked only once every argument has been read.
    error = checkCombination(options);
    return error.empty();
}

}  // namespace fx::tools
