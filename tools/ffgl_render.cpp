// ffgl-render: a headless FFGL 2 host on the command line.
// Previews and batch renders of stills, PNG sequences and video files (see kUsage).
#include "benchmark.h"
#include "contact_sheet.h"
#include "demo_picture.h"
#include "player/description_text.h"
#include "player/plugin_log.h"
#include "player/frame_sink.h"
#include "player/frame_source.h"
#include "player/gl_context.h"
#include "player/host_contract.h"
#include "player/host_driver.h"
#include "player/host_gl.h"
#include "player/image_io.h"
#include "player/loaded_plugin.h"
#include "player/output_check.h"
#include "player/parameter_settings.h"
#include "player/sequence_pattern.h"
#include "player/video_file.h"
#include "progress.h"
#include "render_session.h"
#include "tools/command_line.h"
#include "tools/preset.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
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
using fx::tools::Options;
using fx::tools::RenderSession;
using fx::tools::setProcessVariable;

namespace {

// Frames a benchmark times per figure unless --frames says.
constexpr int kBenchmarkFrames = 30;

// Everything knowable before the first frame fails with kSetupError, and nothing is written;
// a failure while rendering or writing exits with kRunError; a signal with 128 + its number.
constexpr int kRunError = 1;
constexpr int kSetupError = 2;

int fail(const std::string& message, int code) {
    std::fprintf(stderr, "ffgl-render: %s\n", message.c_str());
    return code;
}

void note(const std::string& message) { std::fprintf(stderr, "ffgl-render: %s\n", message.c_str()); }

std::string rendererName() {
    std::string error;
    const std::unique_ptr<HeadlessGLContext> context = HeadlessGLContext::create(error);
    return context ? context->rendererName() : "no OpenGL 4.1 renderer (" + error + ")";
}

int runInfo(const Options& options) {
    LoadedPlugin plugin;
    std::string error;
    if (!plugin.open(options.module, error)) return fail(error, kSetupError);
    // Display names may be answered per instance only, so ask with one when GL allows.
    std::unique_ptr<HeadlessGLContext> context = HeadlessGLContext::create(error);
    const FFGLViewportStruct viewport = {0, 0, 64, 64};
    Instance instance(plugin.host(), context ? plugin.host().instantiate(viewport) : nullptr);
    if (!instance.id())
        note("warning: no instance (" + std::string(context ? "the plug-in failed to instantiate" : error) +
             "); display names may be missing");
    const std::optional<PluginDescription> description = plugin.host().describe(instance.id(), error);
    if (!description) return fail(error, kSetupError);
    std::fputs(describeForHost(*description).c_str(), stdout);
    // On standard error, so the table reads the same on every machine.
    if (context) note("renderer: " + context->rendererName());
    return 0;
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
volatile std::sig_atomic_t stopSignal = 0;

extern "C" void requestStop(int signalNumber) {
    stopSignal = signalNumber;
#ifdef SIGPIPE
    // A closed pipe stays closed: the messages of the clean-up go nowhere, without a second signal.
    if (signalNumber == SIGPIPE) {
        std::signal(signalNumber, SIG_IGN);
        return;
    }
#endif
    std::signal(signalNumber, SIG_DFL);
}

std::string stopReason() {
#ifdef SIGPIPE
    if (stopSignal == SIGPIPE) return "standard error or output was closed";
#endif
    return "interrupted";
}

// Seconds spent in each stage of a render, for the summary line.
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

// The names of the files the demo writes into its folder.
const char* const kDemoPictures[] = {"source.png", "result.png", "side_by_side.png"};

std::string demoPath(const std::string& directory, const char* name) {
    return (std::filesystem::u8path(directory) / name).u8string();
}

// What a render is asked to write, settled before the first frame.
struct RenderPlan {
    fx::tools::OutputSize size;
    std::optional<int> total;  // nullopt: a stream, until it ends
    FrameRate rate;
    std::vector<ParameterSetting> settings;
    std::string presetText;  // for --save-preset
};

// Everything a render writes, under temporary names until the render succeeded. The sheet and
// the preset come after the render, which is delivered even when they cannot be written.
class RenderOutputs {
public:
    bool open(const Options& options, const RenderPlan& plan, SoundTrack* sound, std::string& error) {
        if (options.outputFormat) {
            VideoSinkOptions video;
            video.width = plan.size.width;
            video.height = plan.size.height;
            video.rate = plan.rate;
            video.crf = options.crf;
            video.sound = options.noSound || !takesSound(*options.outputFormat) ? nullptr : sound;
            sink_ = openFrameSink(*options.outputFormat, options.output, video, files_, error);
            if (!sink_) return false;
        }
        if (!options.sheetPath.empty())
            sheet_ = std::make_unique<ContactSheet>(options.sheetColumns, options.sheetRows, *plan.total,
                                                    plan.size.width, plan.size.height);
        return true;
    }

    bool write(int frame, double seconds, const Image& straight, std::string& error) {
        if (sheet_)
            if (const std::optional<int> cell = sheet_->cellOf(frame)) sheet_->place(*cell, straight, frame, seconds);
        return !sink_ || sink_->write(straight, error);
    }

    // The demo's pictures of the last frame: its source, the result and both side by side.
    bool writeDemo(const std::string& directory, const Image& source, const Image& result, std::string& error) {
        const Image pictures[] = {source, result, fx::tools::sideBySide(source, result)};
        for (size_t i = 0; i < std::size(kDemoPictures); ++i) {
            const std::string path = demoPath(directory, kDemoPictures[i]);
            if (!writePng(files_.reserve(path), pictures[i], error)) {
                error = "cannot write '" + path + "'";
                return false;
            }
        }
        return true;
    }

    bool finish(std::string& error) {
        if (sink_ && !sink_->finish(error)) return false;
        return files_.commit(error);
    }

    // Writes the sheet and the preset: the paths written go to `written`, a failure's message
    // (with the system's reason) to `failures`.
    void finishExtras(const Options& options, const RenderPlan& plan, std::vector<std::string>& written,
                      std::vector<std::string>& failures) {
        auto extra = [&](const std::string& path, auto&& write) {
            std::string error;
            (writeExtra(path, write, error) ? written : failures).push_back(error.empty() ? path : error);
        };
        if (sheet_) extra(options.sheetPath, [&](const std::string& path) {
            std::string ignored;
            return writePng(path, sheet_->picture(), ignored);
        });
        if (!options.savePresetPath.empty()) extra(options.savePresetPath, [&](const std::string& path) {
            std::ofstream file(std::filesystem::u8path(path), std::ios::binary);
            return static_cast<bool>(file << plan.presetText << std::flush);
        });
    }

private:
    template <typename Write>
    static bool writeExtra(const std::string& path, Write&& write, std::string& error) {
        PendingFiles file;
        errno = 0;
        if (!write(file.reserve(path))) {
            error = "cannot write '" + path + "': " + (errno ? std::strerror(errno) : "the write failed");
            return false;
        }
        return file.commit(error);
    }

    PendingFiles files_;
    std::unique_ptr<FrameSink> sink_;
    std::unique_ptr<ContactSheet> sheet_;
};

// A benchmark cycles through at most this many of the source's pictures, uploaded before
// the clock starts, so large sizes stay within memory.
constexpr int kBenchmarkCycle = 30;

std::unique_ptr<FrameSource> openSource(const Options& options, std::string& error) {
    SourceRequest request;
    request.stillFrames = options.benchmark ? std::optional<int>(1) : options.frames;
    // A section of a still is one picture at its start unless a video is made of it.
    const bool video = options.outputFormat && isVideo(*options.outputFormat);
    if (!request.stillFrames && !video && !options.input.empty() && inputKindOf(options.input) == InputKind::Still)
        request.stillFrames = 1;
    request.stillRate = options.stillRate();
    request.section = options.section;
    request.startNumber = options.startNumber;
    request.withSound = video && takesSound(*options.outputFormat) && !options.noSound;
    if (!options.input.empty()) return openFrameSource(options.input, request, error);
    const int frames = options.benchmark ? options.frames.value_or(kBenchmarkFrames) : generatedFrameCount(request);
    const int width = options.width > 0 ? options.width : options.benchmark ? 1920 : 640;
    const int height = options.height > 0 ? options.height : options.benchmark ? 1080 : 360;
    const double fps = request.stillRate.perSecond();
    // The demo moves with each frame's time; a benchmark sends one untimed frame more.
    return makeGeneratedSource(
        [width, height, fps](int frame) { return fx::tools::makeDemoPicture(width, height, frame / fps); },
        options.benchmark ? std::min(frames + 1, kBenchmarkCycle) : frames, request.stillRate, options.section.start);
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
               FrameSource& source, const Image& first, const Options& options, std::string& error) {
    std::vector<Image> pictures;
    if (!readPictures(source, first, std::min(source.frameCount().value_or(1), kBenchmarkCycle), pictures, error))
        return false;
    fx::tools::BenchmarkOptions benchmark;
    benchmark.width = options.width > 0 ? options.width : first.width;
    benchmark.height = options.height > 0 ? options.height : first.height;
    benchmark.frames = options.frames.value_or(kBenchmarkFrames);
    benchmark.fps = options.stillRate().perSecond();
    benchmark.perfLog = options.perfLog;
    benchmark.features = options.features;
    benchmark.scales = options.scales;
    return fx::tools::runBenchmark(host, plugin, settings, pictures, benchmark, error);
}

// A section that runs past the input's end is cut there, and said so.
void noteShortSection(const Options& options, const FrameSource& source) {
    const std::optional<double> length = source.length();
    const Section& section = options.section;
    if (!length || !section.duration || section.start + *section.duration <= *length + 0.5 / source.rate().perSecond())
        return;
    note("note: '" + options.input + "' lasts " + secondsText(*length) + ", so the section ends there, after " +
         secondsText(*length - section.start) + " instead of " + secondsText(*section.duration));
}

// Every path the render writes, checked before the first frame (a sequence last, against the
// others).
bool checkOutputs(const Options& options, const FrameSource& source, const RenderPlan& plan, std::string& error) {
    ReadFiles reads;
    for (const std::string& file : source.files()) reads.add(file);
    OutputCheck check(reads, options.overwrite);
    if (!options.demoDirectory.empty()) {
        check.willMake(options.demoDirectory);
        for (const char* name : kDemoPictures)
            if (!check.check("--demo", demoPath(options.demoDirectory, name), error)) return false;
    }
    if (!options.sheetPath.empty() && !check.check("--sheet", options.sheetPath, error)) return false;
    if (!options.savePresetPath.empty() && !check.check("--save-preset", options.savePresetPath, error)) return false;
    if (!options.outputFormat || options.outputFormat->toStandardOutput) return true;
    if (options.outputFormat->container != Container::PngSequence) return check.check("-o", options.output, error);
    return check.checkSequence("-o", *SequencePattern::parse(options.output, error), plan.total, error);
}

// The demo folder is made once every output passed its checks.
bool makeDemoFolder(const Options& options, std::string& error) {
    if (options.demoDirectory.empty()) return true;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::u8path(options.demoDirectory), ec);
    if (!ec) return true;
    error = "--demo '" + options.demoDirectory + "': cannot make the folder (" + ec.message() + ")";
    return false;
}

// `extras`: the sheet and the preset, those that were written.
std::string summaryOf(const Options& options, const RenderPlan& plan, const std::string& renderer,
                      const StageTimes& times, const std::vector<std::string>& extras) {
    std::vector<std::string> written;
    if (!options.output.empty()) written.push_back(options.output == "-" ? "standard output" : options.output);
    if (!options.demoDirectory.empty()) written.push_back(options.demoDirectory);
    written.insert(written.end(), extras.begin(), extras.end());
    std::string places;
    for (size_t i = 0; i < written.size(); ++i)
        places += (i == 0 ? "" : i + 1 == written.size() ? " and " : ", ") + written[i];
    return std::to_string(plan.size.width) + "x" + std::to_string(plan.size.height) + " on " + renderer + "; " +
           times.text() + "; wrote " + places;
}

class Render {
public:
    Render(const FFGLHost& host, const Options& options) : host_(host), options_(options) {}

    // The exit status.
    int run(FrameSource& source, RenderPlan plan, Image first, double firstSeconds) {
        std::string error;
        std::signal(SIGINT, requestStop);
        std::signal(SIGTERM, requestStop);
#ifdef SIGPIPE
        // A player that closes the stream's pipe ends the render with a write error, as FFmpeg's
        // does; a closed standard error (a log piped into head) stops it as a signal does,
        // cleaning up what it wrote.
        std::signal(SIGPIPE, options_.output == "-" ? SIG_IGN : requestStop);
#endif
        RenderOutputs outputs;
        RenderSession session;
        if (!session.open(host_, plan.settings, {first}, plan.size.width, plan.size.height, error) ||
            !outputs.open(options_, plan, source.sound(), error))
            return fail(error, kSetupError);
        const std::string renderer = session.context->rendererName();
        const HostContract contract(session.output->id(), session.output->viewport());
        std::unique_ptr<fx::tools::Progress> progress;
        if (!options_.quiet)
            progress = std::make_unique<fx::tools::Progress>(stderr, stderrIsTerminal(), plan.total.value_or(0),
                                                             fx::tools::steadySeconds);
        std::set<std::string> reported;
        StageTimes times;
        Image picture = std::move(first), result;
        double seconds = firstSeconds;
        const int total = plan.total.value_or(0);
        int frame = 0;
        for (; !plan.total || frame < total; ++frame) {
            if (stopSignal) {
                error = stopReason() + " at frame " + std::to_string(frame + 1) +
                        (plan.total ? " of " + std::to_string(total) : std::string()) + "; nothing written";
                return fail(error, 128 + stopSignal);
            }
            if (frame > 0) {
                if (!StageTimes::timed(times.decoding, [&] { return source.read(picture, seconds, error); })) {
                    if (error.empty()) break;  // a stream ended (before --frames, if given)
                    return fail(error, kRunError);
                }
                picture = plan.size.fitted(std::move(picture));
                if (!session.inputs[0]->replace(RenderSession::premultiplied(picture)))
                    return fail("the input changed its picture size at frame " + std::to_string(frame + 1), kRunError);
            }
            const bool processed = StageTimes::timed(times.effect, [&] {
                session.output->clear(0, 0, 0, 0);
                if (!session.setParameters(host_, plan.settings, total > 1 ? double(frame) / (total - 1) : 1.0, error) ||
                    !session.process(host_, seconds))
                    return false;
                result = session.output->read();
                return true;
            });
            if (!processed)
                return fail(error.empty() ? "the plug-in failed to process frame " + std::to_string(frame + 1) : error,
                            kRunError);
            for (const std::string& violation : contract.violations())
                if (reported.insert(violation).second) note("warning: GL state after processing: " + violation);
            unpremultiply(result);
            if (!StageTimes::timed(times.encoding, [&] { return outputs.write(frame, seconds, result, error); }))
                return fail(error, kRunError);
            if (progress) progress->frameDone(frame + 1);
        }
        const bool written = StageTimes::timed(times.encoding, [&] {
            return (options_.demoDirectory.empty() || outputs.writeDemo(options_.demoDirectory, picture, result, error)) &&
                   outputs.finish(error);
        });
        if (!written) return fail(error, kRunError);
        std::vector<std::string> extras, failures;
        outputs.finishExtras(options_, plan, extras, failures);
        if (progress) progress->finish(summaryOf(options_, plan, renderer, times, extras));
        for (const std::string& failure : failures)
            note(failure + "; the render itself is written");
        return failures.empty() ? 0 : kRunError;
    }

private:
    const FFGLHost& host_;
    const Options& options_;
};

int runRender(const Options& options) {
    // A render runs slower or faster than real time: it follows the input's frame times and
    // gives the same pictures on every run.
    fx::tools::followHostTime();
    LoadedPlugin plugin;
    std::string error;
    const std::optional<PluginDescription> description =
        fx::tools::openEffect(plugin, options.module, options.passTimes, error);
    if (!description) return fail(error, kSetupError);
    RenderPlan plan;
    if (!fx::tools::gatherSettings(*description, options.presetPath, options.settings, plan.settings, error))
        return fail(error, kSetupError);
    plan.presetText = fx::tools::presetText(*description, plan.settings, "ffgl-render");
    // Before any picture of that size is made.
    if ((options.width > 0 || options.height > 0) && !fx::tools::checkDriverSize(options.width, options.height, error))
        return fail("--size " + error, kSetupError);
    const std::unique_ptr<FrameSource> source = openSource(options, error);
    if (!source) return fail(error, kSetupError);
    noteShortSection(options, *source);
    Image first;
    double firstSeconds = 0.0;
    if (!source->read(first, firstSeconds, error))
        return fail(error.empty() ? "'" + options.input + "' holds no frames" : error, kSetupError);
    if (options.benchmark)
        return benchmark(plugin.host(), *description, plan.settings, *source, first, options, error)
                   ? 0
                   : fail(error, kRunError);

    if (!plan.size.choose(options.width, options.height, *source, first,
                          options.outputFormat ? sizeMultiple(*options.outputFormat) : 1, error))
        return fail(error, kSetupError);
    if (!plan.size.stretch.empty()) note(plan.size.stretch);
    first = plan.size.fitted(std::move(first));
    plan.rate = source->rate();
    plan.total = source->frameCount();
    if (options.frames) plan.total = plan.total ? std::min(*plan.total, *options.frames) : *options.frames;
    const bool ramps = std::any_of(plan.settings.begin(), plan.settings.end(),
                                   [](const ParameterSetting& s) { return s.ramps(); });
    if (!plan.total && (ramps || !options.sheetPath.empty()))
        return fail(std::string(ramps ? "a ramp" : "--sheet") +
                        " needs the render's length, which a stream does not tell: add --frames N",
                    kSetupError);
    if ((options.outputFormat &&
         !checkSizeFor(*options.outputFormat, options.output, plan.size.width, plan.size.height, error)) ||
        !checkOutputs(options, *source, plan, error) || !makeDemoFolder(options, error))
        return fail(error, kSetupError);
    return Render(plugin.host(), options).run(*source, std::move(plan), std::move(first), firstSeconds);
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    // Plain "\n" line ends, so the --info text is byte-identical to the Linux one.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::fputs(fx::tools::kUsage, stderr);
        return kSetupError;
    }
    Options options;
    std::string error;
    if (!fx::tools::parseArguments(args, options, error)) return fail(error, kSetupError);
    HeadlessGLContext::chooseRenderer(options.renderer);
    // The pass times come through the plug-in's log.
    fx::player::PluginLog::process().echo(options.verbose || options.passTimes);
    showLibraryLog(options.verbose);
    if (options.help) {
        std::fputs(fx::tools::kUsage, stdout);
        return 0;
    }
    if (options.version) {
        std::printf("ffgl-render %s\nrenderer: %s\n", FX_VERSION, rendererName().c_str());
        return 0;
    }
    return options.info ? runInfo(options) : runRender(options);
}
