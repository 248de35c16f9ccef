// ffgl-render: a headless FFGL 2 host on the command line.
// Previews and batch renders of stills, PNG sequences and video files (see kUsage below).
#include "benchmark.h"
#include "contact_sheet.h"
#include "demo_picture.h"
#include "player/description_text.h"
#include "player/frame_sink.h"
#include "player/frame_source.h"
#include "player/gl_context.h"
#include "player/host_contract.h"
#include "player/host_driver.h"
#include "player/host_gl.h"
#include "player/image_io.h"
#include "player/loaded_plugin.h"
#include "player/parameter_settings.h"
#include "player/sequence_pattern.h"
#include "progress.h"
#include "render_session.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

using namespace fx::player;
using fx::tools::ContactSheet;
using fx::tools::Instance;
using fx::tools::RenderSession;
using fx::tools::setProcessVariable;

namespace {

const char* kUsage =
    "usage: ffgl-render --info MODULE\n"
    "       ffgl-render MODULE -i INPUT -o OUTPUT [options]\n"
    "       ffgl-render MODULE --demo OUTDIR [-o OUTPUT] [options]\n"
    "       ffgl-render MODULE --benchmark [-i IN.png] [--features] [--scales] [options]\n"
    "                                            (the demo picture, 1920x1080 by default)\n"
    "       ffgl-render --help | --version\n"
    "INPUT:  a .png still, a sequence such as frames/%04d.png, or a video file\n"
    "OUTPUT: out.png (the last frame), out/%04d.png, out.mp4 (H.264), out.mov (ProRes 4444 with alpha)\n"
    "options: --set Name=value | Name=a:b (repeatable; a:b ramps from a to b over the render;\n"
    "                                      options by label or index)\n"
    "         --size WxH (default: the input's size; 640x360 for --demo)\n"
    "         --frames N (a still: frames to render, default 1; a clip: render at most N;\n"
    "                     --benchmark: frames timed per figure, default 30)\n"
    "         --fps F (stills and sequences, default 30; a video keeps its own times)\n"
    "         --codec prores|hap|hap-alpha (.mov)   --sheet COLSxROWS SHEET.png (contact sheet)\n"
    "         --quiet (no progress on stderr)\n"
    "         --pass-times (the plug-in prints its pass timer's figures every 30 frames)\n"
    "         --perf-log (with --benchmark: measures again with the performance log on)\n"
    "         --features (with --benchmark: each optional feature's frame against the default one)\n"
    "         --scales (with --benchmark: the demo at 1920x1080, 3840x2160 and 7680x4320)\n";

// Frames a benchmark times per figure unless --frames says.
constexpr int kBenchmarkFrames = 30;

// Usage errors are found before any work starts; they exit with kUsageError.
constexpr int kRunError = 1;
constexpr int kUsageError = 2;

struct Options {
    bool info = false;
    bool benchmark = false;
    bool passTimes = false;
    bool perfLog = false;
    bool features = false;
    bool scales = false;
    bool help = false;
    bool version = false;
    bool quiet = false;
    std::string module, input, output, demoDirectory, codec, sheetPath;
    std::optional<OutputFormat> outputFormat;
    std::vector<std::string> settings;
    int width = 0, height = 0;
    std::optional<int> frames;
    double fps = 30.0;
    int sheetColumns = 0, sheetRows = 0;
};

int fail(const std::string& message, int code = kRunError) {
    std::fprintf(stderr, "ffgl-render: %s\n", message.c_str());
    return code;
}

bool parseSize(const std::string& text, int& width, int& height) {
    char x = 0;
    char rest = 0;
    return std::sscanf(text.c_str(), "%d%c%d%c", &width, &x, &height, &rest) == 3 && x == 'x' && width > 0 &&
           height > 0 && width <= 16384 && height <= 16384;
}

bool parsePositive(const std::string& text, double& value) {
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && *end == '\0' && value > 0.0 && std::isfinite(value);
}

bool parseArguments(int argc, char** argv, Options& options, std::string& error) {
    std::vector<std::string> args(argv + 1, argv + argc);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool takesValue = arg == "-i" || arg == "-o" || arg == "--set" || arg == "--size" || arg == "--frames" ||
                                arg == "--fps" || arg == "--demo" || arg == "--info" || arg == "--codec";
        if (takesValue && i + 1 >= args.size()) {
            error = arg + " needs a value";
            return false;
        }
        double number = 0.0;
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            return true;
        } else if (arg == "--version") {
            options.version = true;
            return true;
        } else if (arg == "--benchmark") {
            options.benchmark = true;
        } else if (arg == "--pass-times") {
            options.passTimes = true;
        } else if (arg == "--perf-log") {
            options.perfLog = true;
        } else if (arg == "--features") {
            options.features = true;
        } else if (arg == "--scales") {
            options.scales = true;
        } else if (arg == "--quiet") {
            options.quiet = true;
        } else if (arg == "--info") {
            options.info = true;
            options.module = args[++i];
        } else if (arg == "-i") {
            options.input = args[++i];
        } else if (arg == "-o") {
            options.output = args[++i];
        } else if (arg == "--demo") {
            options.demoDirectory = args[++i];
        } else if (arg == "--codec") {
            options.codec = args[++i];
        } else if (arg == "--set") {
            options.settings.push_back(args[++i]);
        } else if (arg == "--sheet") {
            if (i + 2 >= args.size()) {
                error = "--sheet needs a grid and a file, for example --sheet 4x3 sheet.png";
                return false;
            }
            if (!ContactSheet::parseGrid(args[++i], options.sheetColumns, options.sheetRows)) {
                error = "--sheet takes COLSxROWS (1 to 64 each), for example 4x3, got '" + args[i] + "'";
                return false;
            }
            options.sheetPath = args[++i];
            if (!hasExtension(options.sheetPath, ".png") || SequencePattern::looksLikePattern(options.sheetPath)) {
                error = "--sheet writes one .png picture, got '" + options.sheetPath + "'";
                return false;
            }
        } else if (arg == "--size") {
            if (!parseSize(args[++i], options.width, options.height)) {
                error = "--size takes WxH, for example 640x360, got '" + args[i] + "'";
                return false;
            }
        } else if (arg == "--frames") {
            if (!parsePositive(args[++i], number) || number != std::floor(number) || number > 1e7) {
                error = "--frames takes a whole number of at least 1, got '" + args[i] + "'";
                return false;
            }
            options.frames = static_cast<int>(number);
        } else if (arg == "--fps") {
            if (!parsePositive(args[++i], options.fps) || options.fps > 1000.0) {
                error = "--fps takes a number above 0 (up to 1000), got '" + args[i] + "'";
                return false;
            }
        } else if (!arg.empty() && arg[0] != '-' && options.module.empty()) {
            options.module = arg;
        } else {
            error = arg.size() > 1 && arg[0] == '-' ? "unknown option '" + arg + "' (see --help)"
                                                    : "unexpected argument '" + arg + "'";
            return false;
        }
    }
    if (options.module.empty()) error = "no module given";
    else if (options.info) return true;
    else if (!options.input.empty() && !options.demoDirectory.empty())
        error = "give either -i INPUT or --demo OUTDIR, not both";
    else if (!options.benchmark && options.demoDirectory.empty() && (options.input.empty() || options.output.empty()))
        error = "give -i INPUT and -o OUTPUT, --demo OUTDIR or --benchmark";
    else if (!options.output.empty())
        options.outputFormat = outputFormatFor(options.output, options.codec, error);
    else if (!options.codec.empty())
        error = "--codec needs a .mov output";
    if (error.empty() && !options.benchmark) {
        if (options.perfLog) error = "--perf-log needs --benchmark";
        else if (options.features) error = "--features needs --benchmark";
        else if (options.scales) error = "--scales needs --benchmark";
    }
    return error.empty();
}

int runInfo(const Options& options) {
    LoadedPlugin plugin;
    std::string error;
    if (!plugin.open(options.module, error)) return fail(error);
    // Display names may be answered per instance only, so ask with one when GL allows.
    std::unique_ptr<HeadlessGLContext> context = HeadlessGLContext::create(error);
    const FFGLViewportStruct viewport = {0, 0, 64, 64};
    Instance instance(plugin.host(), context ? plugin.host().instantiate(viewport) : nullptr);
    if (!instance.id())
        std::fprintf(stderr, "ffgl-render: warning: no instance (%s); display names may be missing\n",
                     context ? "the plug-in failed to instantiate" : error.c_str());
    const std::optional<PluginDescription> description = plugin.host().describe(instance.id(), error);
    if (!description) return fail(error);
    std::fputs(describeForHost(*description).c_str(), stdout);
    return 0;
}

// Plain effects only: sources and mixers take a different number of inputs, and FFGL 1 speaks
// another protocol.
bool isFFGL2Effect(const PluginDescription& plugin, const std::string& path, std::string& error) {
    if (plugin.type == FF_EFFECT && plugin.apiMajor >= 2) return true;
    error = "'" + path + "' is not an FFGL 2 effect (it reports " +
            (plugin.type == FF_EFFECT ? "an effect" : plugin.type == FF_SOURCE ? "a source" : "a mixer") +
            " for FFGL " + std::to_string(plugin.apiMajor) + "." + std::to_string(plugin.apiMinor) + ")";
    return false;
}

bool stderrIsTerminal() {
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(fileno(stderr)) != 0;
#endif
}

// Ctrl-C (or a polite kill) stops a render between frames, so the clean-up still removes what
// was written; a second one ends the process at once.
volatile std::sig_atomic_t stopRequested = 0;

extern "C" void requestStop(int signalNumber) {
    stopRequested = 1;
    std::signal(signalNumber, SIG_DFL);
}

// Seconds spent in each stage of a render, for the closing progress line.
struct StageTimes {
    double decoding = 0.0, effect = 0.0, encoding = 0.0;

    // Runs `stage` and adds its wall time to `total`.
    template <typename Stage>
    static auto timed(double& total, Stage&& stage) {
        const double start = fx::tools::steadySeconds();
        auto result = stage();
        total += fx::tools::steadySeconds() - start;
        return result;
    }
    std::string text() const {
        char line[128];
        std::snprintf(line, sizeof line, "decoding %.1f s, effect %.1f s, encoding %.1f s", decoding, effect, encoding);
        return line;
    }
};

// Everything a render writes, under temporary names until the whole render succeeded.
class RenderOutputs {
public:
    bool open(const Options& options, int totalFrames, FrameRate rate, std::string& error) {
        if (options.outputFormat) {
            sink_ = openFrameSink(*options.outputFormat, options.output, options.width, options.height, rate, files_,
                                  error);
            if (!sink_) return false;
        }
        if (!options.sheetPath.empty())
            sheet_ = std::make_unique<ContactSheet>(options.sheetColumns, options.sheetRows, totalFrames,
                                                    options.width, options.height);
        return true;
    }

    bool write(int frame, const Image& straight, std::string& error) {
        if (sheet_)
            if (const std::optional<int> cell = sheet_->cellOf(frame)) sheet_->place(*cell, straight);
        return !sink_ || sink_->write(straight, error);
    }

    // The demo's pictures of the last frame: its source, the result and both side by side.
    bool writeDemo(const std::string& directoryName, const Image& source, const Image& result, std::string& error) {
        const std::filesystem::path directory = std::filesystem::u8path(directoryName);
        std::error_code ec;
        std::filesystem::create_directories(directory, ec);
        auto write = [&](const char* name, const Image& picture) {
            const std::string path = (directory / name).u8string();
            if (writePng(files_.reserve(path), picture, error)) return true;
            error = "cannot write '" + path + "'";
            return false;
        };
        return write("source.png", source) && write("result.png", result) &&
               write("side_by_side.png", fx::tools::sideBySide(source, result));
    }

    bool finish(const std::string& sheetPath, std::string& error) {
        if (sink_ && !sink_->finish(error)) return false;
        if (sheet_ && !writePng(files_.reserve(sheetPath), sheet_->picture(), error)) {
            error = "cannot write '" + sheetPath + "'";
            return false;
        }
        return files_.commit(error);
    }

private:
    PendingFiles files_;
    std::unique_ptr<FrameSink> sink_;
    std::unique_ptr<ContactSheet> sheet_;
};

// A benchmark cycles through at most this many of the source's pictures, uploaded before
// the clock starts, so large sizes stay within memory.
constexpr int kBenchmarkCycle = 30;

std::unique_ptr<FrameSource> openSource(const Options& options, std::string& error) {
    const FrameRate stillRate = FrameRate::fromPerSecond(options.fps);
    const int frames = options.frames.value_or(options.benchmark ? kBenchmarkFrames : 1);
    if (!options.input.empty())
        return openFrameSource(options.input, options.benchmark ? 1 : frames, stillRate, error);
    const int width = options.width ? options.width : options.benchmark ? 1920 : 640;
    const int height = options.height ? options.height : options.benchmark ? 1080 : 360;
    const double fps = options.fps;
    // The demo moves with each frame's time; a benchmark sends one untimed frame more.
    return makeGeneratedSource(
        [width, height, fps](int frame) { return fx::tools::makeDemoPicture(width, height, frame / fps); },
        options.benchmark ? std::min(frames + 1, kBenchmarkCycle) : frames, stillRate);
}

// The first `count` pictures of the source, for a benchmark.
bool readPictures(FrameSource& source, Image first, int count, std::vector<Image>& pictures, std::string& error) {
    pictures = {std::move(first)};
    double seconds = 0.0;
    while (static_cast<int>(pictures.size()) < count)
        if (!source.read(pictures.emplace_back(), seconds, error)) return false;
    return true;
}

bool benchmark(const FFGLHost& host, const PluginDescription& plugin, const std::vector<ParameterSetting>& settings,
               const std::vector<Image>& pictures, const Options& options, std::string& error) {
    fx::tools::BenchmarkOptions benchmark;
    benchmark.width = options.width;
    benchmark.height = options.height;
    benchmark.frames = options.frames.value_or(kBenchmarkFrames);
    benchmark.fps = options.fps;
    benchmark.perfLog = options.perfLog;
    benchmark.features = options.features;
    benchmark.scales = options.scales;
    return fx::tools::runBenchmark(host, plugin, settings, pictures, benchmark, error);
}

bool renderFrames(const FFGLHost& host, const PluginDescription& plugin, const std::vector<ParameterSetting>& settings,
                  FrameSource& source, Options options, std::string& error) {
    const int total = std::min(source.frameCount(), options.frames.value_or(source.frameCount()));
    StageTimes times;
    Image picture;
    double seconds = 0.0;
    if (!StageTimes::timed(times.decoding, [&] { return source.read(picture, seconds, error); })) return false;
    if (options.width == 0) options.width = picture.width, options.height = picture.height;
    if (options.benchmark) {
        std::vector<Image> pictures;
        return readPictures(source, picture, std::min(source.frameCount(), kBenchmarkCycle), pictures, error) &&
               benchmark(host, plugin, settings, pictures, options, error);
    }

    RenderOutputs outputs;
    if (!outputs.open(options, total, source.rate(), error)) return false;
    RenderSession session;
    if (!session.open(host, settings, {picture}, options.width, options.height, error)) return false;
    const HostContract contract(session.output->id(), session.output->viewport());
    std::unique_ptr<fx::tools::Progress> progress;
    if (total > 1 && !options.quiet)
        progress = std::make_unique<fx::tools::Progress>(stderr, stderrIsTerminal(), total, fx::tools::steadySeconds);
    std::set<std::string> reported;
    Image result;
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    for (int frame = 0; frame < total; ++frame) {
        if (stopRequested) {
            error = "interrupted at frame " + std::to_string(frame + 1) + " of " + std::to_string(total) +
                    "; nothing written";
            return false;
        }
        if (frame > 0) {
            if (!StageTimes::timed(times.decoding, [&] { return source.read(picture, seconds, error); })) return false;
            if (!session.inputs[0]->replace(RenderSession::premultiplied(picture))) {
                error = "the input changed its picture size at frame " + std::to_string(frame + 1);
                return false;
            }
        }
        const bool processed = StageTimes::timed(times.effect, [&] {
            session.output->clear(0, 0, 0, 0);
            if (!session.setParameters(host, settings, total > 1 ? double(frame) / (total - 1) : 1.0, error) ||
                !session.process(host, seconds))
                return false;
            result = session.output->read();
            return true;
        });
        if (!processed) {
            if (error.empty()) error = "the plug-in failed to process frame " + std::to_string(frame + 1);
            return false;
        }
        for (const std::string& violation : contract.violations())
            if (reported.insert(violation).second)
                std::fprintf(stderr, "ffgl-render: warning: GL state after processing: %s\n", violation.c_str());
        unpremultiply(result);
        if (!StageTimes::timed(times.encoding, [&] { return outputs.write(frame, result, error); })) return false;
        if (progress) progress->frameDone(frame + 1);
    }
    const bool written = StageTimes::timed(times.encoding, [&] {
        return (options.demoDirectory.empty() || outputs.writeDemo(options.demoDirectory, picture, result, error)) &&
               outputs.finish(options.sheetPath, error);
    });
    if (!written) return false;
    if (progress) progress->finish(times.text());
    return true;
}

// A render runs slower or faster than real time. Effects of this project follow the wall
// clock unless FX_DEMO_CLOCK is set, and then the host's time: set it (keeping a value the
// user gave) before the module is loaded, so a render follows the input's frame times and
// gives the same pictures on every run.
void followHostTime() {
    if (!std::getenv("FX_DEMO_CLOCK")) setProcessVariable("FX_DEMO_CLOCK", "1");
}

int runRender(const Options& options) {
    followHostTime();
    // Read by the module when it is loaded.
    if (options.passTimes) setProcessVariable("FX_PASS_TIMES", "1");
    LoadedPlugin plugin;
    std::string error;
    if (!plugin.open(options.module, error)) return fail(error);
    const std::optional<PluginDescription> description = plugin.host().describe(nullptr, error);
    if (!description) return fail(error);
    if (!isFFGL2Effect(*description, options.module, error)) return fail(error);
    std::vector<ParameterSetting> settings;
    for (const std::string& assignment : options.settings) {
        const std::optional<ParameterSetting> setting = resolveSetting(*description, assignment, error);
        if (!setting) return fail(error, kUsageError);
        settings.push_back(*setting);
    }
    const std::unique_ptr<FrameSource> source = openSource(options, error);
    if (!source) return fail(error);
    return renderFrames(plugin.host(), *description, settings, *source, options, error) ? 0 : fail(error);
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    // Plain "\n" line ends, so the --info text is byte-identical to the Linux one.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    Options options;
    std::string error;
    if (!parseArguments(argc, argv, options, error)) {
        std::fputs(kUsage, stderr);
        return fail(error, kUsageError);
    }
    if (options.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (options.version) {
        std::printf("ffgl-render %s\n", FX_VERSION);
        return 0;
    }
    return options.info ? runInfo(options) : runRender(options);
}
