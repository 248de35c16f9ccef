/*
 * Parses the ffgl-render command line into Options. Each argument is first sized by how many
 * values it takes, then offered to the shared option reader, and only if that declines is it
 * matched against the tool's own options, with each value checked for form and range as it is
 * read. After every argument is read, checkCombination tests how the options fit together; it can
 * also fill in options.outputFormat from the output path. --help returns at once, and --version
 * skips the combination check.
 */
#include "tools/command_line.h"

#include "player/sequence_pattern.h"
#include "tools/contact_sheet.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace fx::tools {

using namespace player;

const char* const kUsage =
    "usage: ffgl-render --info MODULE\n"
    "       ffgl-render MODULE -i INPUT -o OUTPUT [options]\n"
    "       ffgl-render MODULE --demo OUTDIR [-o OUTPUT] [options]\n"
    "       ffgl-render MODULE --benchmark [-i IN.png] [--features] [--scales] [options]\n"
    "                                            (the demo picture, 1920x1080 by default)\n"
    "       ffgl-render --help | --version\n"
    "INPUT:  a .png still, a sequence such as frames/%04d.png, a video file, or - (a stream on stdin)\n"
    "OUTPUT: out.png (the last frame), out/%04d.png, out.mp4 (H.264), out.mov (ProRes 4444 with alpha),\n"
    "        out.mkv (H.264, or FFV1 with alpha), out.webm (VP9 with alpha), or - with --format\n"
    "options: -y | --overwrite (replace existing outputs)   -n (never replace them: the default)\n"
    "         --set Name=value | Name=a:b (repeatable; a:b ramps from a to b over the render;\n"
    "                                      names and option labels in any case, or a unique start)\n"
    "         --preset FILE (Name=value lines; --set after it wins)   --save-preset FILE\n"
    "         --start T, --duration T (seconds or [HH:]MM:SS[.ms]: the section to render)\n"
    "         --size WxH (default: the input's; 640x360 for --demo; -1 for one side keeps the aspect)\n"
    "         --frames N (a still: frames to render, default 1; a clip: render at most N;\n"
    "                     --benchmark: frames timed per figure, default 30)\n"
    "         --fps F (stills and sequences, default 30)   --start-number N (a sequence's first file)\n"
    "         --codec prores|hap|hap-alpha (.mov), h264|ffv1 (.mkv, -o -)   --crf N (H.264, VP9)\n"
    "         --format nut|matroska (-o -)   -an (no sound)\n"
    "         --sheet COLSxROWS SHEET.png (contact sheet)\n"
    "         --gl auto|software (auto: a GPU when there is one)\n"
    "         --quiet (no progress or summary on stderr)   --verbose (the plug-in's log and FFmpeg's on stderr)\n"
    "         --pass-times (the plug-in prints its pass timer's figures every 30 frames)\n"
    "         --perf-log (with --benchmark: measures again with the performance log on)\n"
    "         --features (with --benchmark: each optional feature's frame against the default one)\n"
    "         --scales (with --benchmark: the demo at 1920x1080, 3840x2160 and 7680x4320)\n";

// strtod must consume the whole text: "" and "3x" fail. "inf" and "nan" parse but then fail
// isfinite, while "1e3" passes as 1000.
bool parseNumber(const std::string& text, double& value) {
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && *end == '\0' && std::isfinite(value);
}

// Goes through strtod, so "1e2" reads as 100. "2.5" fails as not whole, and any value outside
// lowest..highest fails.
bool parseWhole(const std::string& text, int lowest, int highest, int& value) {
    double number = 0.0;
    if (!parseNumber(text, number) || number != std::floor(number) || number < lowest || number > highest) return false;
    value = static_cast<int>(number);
    return true;
}

namespace {

// Far above any driver's limit, which is checked later with the limit in the message; small
// enough that sizes computed from it stay within an int.
constexpr int kLargestSide = 1 << 20;

// -1 is accepted only as the exact text "-1". Any other side must be 1..kLargestSide, so "0" and
// "-2" fail.
bool parseSide(const std::string& text, int& side) {
    return text == "-1" ? (side = -1, true) : parseWhole(text, 1, kLargestSide, side);
}

// The options that take a value, and how many.
int valuesOf(const std::string& arg) {
    static const char* const one[] = {"--frames", "--fps",      "--demo", "--info",        "--start",
                                      "--duration", "--crf",    "--save-preset", "--gl",   "--start-number"};
    // The common options that take a value and those listed below take one, --sheet takes two (a
    // grid and a file), and anything else takes none.
    if (takesCommonValue(arg)) return 1;
    for (const char* name : one)
        if (arg == name) return 1;
    return arg == "--sheet" ? 2 : 0;
}

// What is wrong with the combination of arguments, once they are all read.
std::string checkCombination(Options& options) {
    if (options.module.empty()) return "no module given";
    if (options.info) return "";
    if (!options.input.empty() && !options.demoDirectory.empty()) return "give either -i INPUT or --demo OUTDIR, not both";
    if (!options.benchmark && options.demoDirectory.empty() && (options.input.empty() || options.output.empty()))
        return "give -i INPUT and -o OUTPUT, --demo OUTDIR or --benchmark";
    std::string error;
    if (!options.output.empty()) {
        // An empty result means the output path, codec and stream format were refused, and the
        // reason is left in error.
        options.outputFormat = outputFormatFor(options.output, options.codec, options.streamFormat, error);
        if (!options.outputFormat) return error;
    } else if (!options.codec.empty()) {
        return "--codec needs a video output (-o out.mov, out.mkv, ...)";
    }
    // crf and fps are optionals, so being set means they were given. This check returns whenever
    // outputFormat is empty, so the dereference below is reached only when it is set.
    if (options.crf && (!options.outputFormat || !takesCrf(*options.outputFormat)))
        return "--crf applies to H.264 and VP9 outputs (.mp4, .mkv, .webm)";
    // For example, --crf 55 passes with .webm (VP9 allows up to 63), but with .mp4 it is refused
    // here.
    if (options.crf > 51 && options.outputFormat->codec == VideoCodec::H264)
        return "--crf takes 0 (best) to 51 for H.264, got " + std::to_string(*options.crf);
    if (!options.benchmark) {
        if (options.perfLog) return "--perf-log needs --benchmark";
        if (options.features) return "--features needs --benchmark";
        if (options.scales) return "--scales needs --benchmark";
    }
    const bool video = !options.input.empty() && inputKindOf(options.input) == InputKind::Video;
    // Any --fps at all is refused for a video input. A problem inputProblem finds with the input
    // is reported instead of the rate message.
    if (options.fps && video) return videoRateRefusal(options.input, "stills and sequences");
    if (options.startNumber && (options.input.empty() || inputKindOf(options.input) != InputKind::Sequence))
        return "--start-number applies to a sequence input such as frames/%04d.png";
    // With both sides at -1, there is no given side to keep the aspect from.
    if (options.width == -1 && options.height == -1) return "--size takes -1 on one side only";
    return "";
}

}  // namespace

std::string lowerCase(std::string text) {
    // The cast to unsigned char keeps bytes above 127 out of tolower's undefined negative range.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::string videoRateRefusal(const std::string& input, const std::string& appliesTo) {
    const std::string problem = inputProblem(input);
    return problem.empty() ? "--fps applies to " + appliesTo + ": a video keeps its own frame rate (" + input + ")"
                           : problem;
}

// Splits the text on ':' into at most three fields, each non-negative and without an exponent.
// Every field except the last must be whole, and every field after the first must be below 60. The
// total is built as total * 60 + field: "1:02:03.5" gives 62, then 3723.5. "90" gives 90, because
// the first field is unbounded, while "1:60", "1.5:00" and "1:" are refused.
std::optional<double> parseTime(const std::string& text) {
    double total = 0.0;
    size_t begin = 0;
    int fields = 0;
    for (;;) {
        const size_t colon = text.find(':', begin);
        const std::string field = text.substr(begin, colon == std::string::npos ? std::string::npos : colon - begin);
        double value = 0.0;
        const bool last = colon == std::string::npos;
        if (!parseNumber(field, value) || value < 0.0 || field.find_first_of("eE") != std::string::npos ||
            (!last && value != std::floor(value)) || (fields > 0 && value >= 60.0) || ++fields > 3)
            return std::nullopt;
        total = total * 60.0 + value;
        if (last) return total;
        begin = colon + 1;
    }
}

bool parseSize(const std::string& text, int& width, int& height) {
    // The first x or X divides the two sides: "640x360" and "-1x720" pass, but "-1x-1" fails
    // because neither side is positive.
    const size_t x = text.find_first_of("xX");
    return x != std::string::npos && parseSide(text.substr(0, x), width) && parseSide(text.substr(x + 1), height) &&
           (width > 0 || height > 0);
}

bool parseArguments(const std::vector<std::string>& args, Options& options, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const int values = valuesOf(arg);
        // With i + values past the end, a value is missing. For --sheet, this also catches a grid
        // given without its file.
        if (i + values >= args.size() && values > 0) {
            error = arg == "--sheet" ? "--sheet needs a grid and a file, for example --sheet 4x3 sheet.png"
                                     : arg + " needs a value";
            return false;
        }
        // Moves i past the first value, so the loop's own ++i lands on the next argument. --sheet
        // moves past its second value itself.
        const std::string value = values > 0 ? args[i + 1] : std::string();
        i += values > 0 ? 1 : 0;
        auto refuse = [&](const std::string& what) {
            error = arg + " takes " + what + ", got '" + value + "'";
            return false;
        };
        // Every argument goes to the common reader first. Read skips the rest of the loop, and
        // Refused leaves its message in error.
        switch (readCommonOption(arg, value, options, error)) {
        case OptionRead::Refused: return false;
        case OptionRead::Read: continue;
        case OptionRead::NotCommon: break;
        }
        double number = 0.0;
        // Returns before reading later arguments and before the combination check.
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            return true;
        } else if (arg == "--version") {
            // Reading continues, but checkCombination is skipped at the end.
            options.version = true;
        } else if (arg == "--benchmark") {
            options.benchmark = true;
        } else if (arg == "--perf-log") {
            options.perfLog = true;
        } else if (arg == "--features") {
            options.features = true;
        } else if (arg == "--scales") {
            options.scales = true;
        } else if (arg == "--quiet") {
            options.quiet = true;
        } else if (arg == "-n") {
            options.overwrite = false;
        } else if (arg == "--info") {
            options.info = true;
            options.module = value;
        } else if (arg == "--demo") {
            options.demoDirectory = value;
        } else if (arg == "--save-preset") {
            options.savePresetPath = value;
        } else if (arg == "--gl") {
            // Lowercased first, so "Software" is accepted.
            if (!parseGLRenderer(lowerCase(value), options.renderer)) return refuse("auto or software");
        } else if (arg == "--sheet") {
            if (!ContactSheet::parseGrid(value, options.sheetColumns, options.sheetRows)) {
                error = "--sheet takes COLSxROWS (1 to 64 each), for example 4x3, got '" + value + "'";
                return false;
            }
            // In range, because the check above made sure --sheet has two values.
            options.sheetPath = args[++i];
            // A name that looks like a sequence pattern is refused, since a sheet is one picture.
            if (!hasExtension(options.sheetPath, ".png") || SequencePattern::looksLikePattern(options.sheetPath)) {
                error = "--sheet writes one .png picture, got '" + options.sheetPath + "'";
                return false;
            }
        } else if (arg == "--frames") {
            int frames = 0;
            if (!parseWhole(value, 1, 10000000, frames)) return refuse("a whole number of at least 1");
            options.frames = frames;
        } else if (arg == "--start-number") {
            int first = 0;
            if (!parseWhole(value, 0, 999999999, first)) return refuse("a whole number of at least 0");
            options.startNumber = first;
        } else if (arg == "--crf") {
            int crf = 0;
            // Accepts up to 63 at this point. The H.264 limit of 51 waits for checkCombination,
            // once the output format is known.
            if (!parseWhole(value, 0, 63, crf)) return refuse("a whole number from 0 (best) to 51 (H.264) or 63 (VP9)");
            options.crf = crf;
        } else if (arg == "--fps") {
            if (!parseNumber(value, number) || number <= 0.0 || number > 1000.0)
                return refuse("a number above 0 (up to 1000)");
            options.fps = number;
        } else if (arg == "--start" || arg == "--duration") {
            const std::optional<double> seconds = parseTime(value);
            if (!seconds || (arg == "--duration" && *seconds <= 0.0))
                return refuse(std::string(arg == "--start" ? "a time" : "a time above 0") +
                              " in seconds or [HH:]MM:SS[.ms], for example 90 or 1:30");
            (arg == "--start" ? options.section.start : options.section.duration.emplace()) = *seconds;
        } else {
            // A lone "-" is one character long, so it is reported as an unexpected argument rather
            // than an unknown option.
            error = arg.size() > 1 && arg[0] == '-' ? "unknown option '" + arg + "' (see --help)"
                                                    : "unexpected argument '" + arg + "'";
            return false;
        }
    }
    if (options.version) return true;
    error = checkCombination(options);
    return error.empty();
}

}  // namespace fx::tools
