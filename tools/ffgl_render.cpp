// ffgl-render: a headless FFGL 2 host on the command line.
//   ffgl-render --info MODULE
//   ffgl-render MODULE -i in.png -o out.png [--set Name=value ...] [--size WxH] [--frames N] [--fps F]
//   ffgl-render MODULE --demo OUTDIR [--set Name=value ...] [--size WxH] [--frames N] [--fps F]
//     (with --frames above 1 the demo picture moves)
//   ffgl-render MODULE --benchmark [-i in.png] [--set Name=value ...] [--size WxH] [--frames N]
#include "benchmark.h"
#include "demo_picture.h"
#include "player/description_text.h"
#include "player/gl_context.h"
#include "player/host_contract.h"
#include "player/host_driver.h"
#include "player/host_gl.h"
#include "player/image_io.h"
#include "player/module.h"
#include "player/parameter_settings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

using namespace fx::player;

namespace {

const char* kUsage =
    "usage: ffgl-render --info MODULE\n"
    "       ffgl-render MODULE -i IN.png -o OUT.png [options]\n"
    "       ffgl-render MODULE --demo OUTDIR [options]\n"
    "       ffgl-render MODULE --benchmark [options]   (the demo picture, 1920x1080 by default)\n"
    "options: --set Name=value (repeatable; options by label or index)\n"
    "         --size WxH (default: the input's size; 640x360 for --demo)\n"
    "         --frames N (default 1)  --fps F (default 30)\n";

struct Options {
    bool info = false;
    bool benchmark = false;
    std::string module, input, output, demoDirectory;
    std::vector<std::string> settings;
    int width = 0, height = 0;
    int frames = 1;
    double fps = 30.0;
};

// Exit codes: 0 done, 1 the work failed, 2 the command line was wrong.
int fail(const std::string& message, int code = 1) {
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
                                arg == "--fps" || arg == "--demo" || arg == "--info";
        if (takesValue && i + 1 >= args.size()) {
            error = arg + " needs a value";
            return false;
        }
        double number = 0.0;
        if (arg == "--benchmark") {
            options.benchmark = true;
        } else if (arg == "--info") {
            options.info = true;
            options.module = args[++i];
        } else if (arg == "-i") {
            options.input = args[++i];
        } else if (arg == "-o") {
            options.output = args[++i];
        } else if (arg == "--demo") {
            options.demoDirectory = args[++i];
        } else if (arg == "--set") {
            options.settings.push_back(args[++i]);
        } else if (arg == "--size") {
            if (!parseSize(args[++i], options.width, options.height)) {
                error = "--size takes WxH, for example 640x360, got '" + args[i] + "'";
                return false;
            }
        } else if (arg == "--frames") {
            if (!parsePositive(args[++i], number) || number != std::floor(number)) {
                error = "--frames takes a whole number of at least 1, got '" + args[i] + "'";
                return false;
            }
            options.frames = static_cast<int>(number);
        } else if (arg == "--fps") {
            if (!parsePositive(args[++i], options.fps)) {
                error = "--fps takes a number above 0, got '" + args[i] + "'";
                return false;
            }
        } else if (!arg.empty() && arg[0] != '-' && options.module.empty()) {
            options.module = arg;
        } else {
            error = "unexpected argument '" + arg + "'";
            return false;
        }
    }
    if (options.module.empty()) error = "no module given";
    else if (!options.info && !options.benchmark && options.demoDirectory.empty() &&
             (options.input.empty() || options.output.empty()))
        error = "give -i IN.png and -o OUT.png, --demo OUTDIR or --benchmark";
    return error.empty();
}

// One plug-in instance; de-instantiated on every way out, with its context current.
class Instance {
public:
    Instance(const FFGLHost& host, FFInstanceID id) : host_(host), id_(id) {}
    ~Instance() {
        if (id_) host_.deinstantiate(id_);
    }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;
    FFInstanceID id() const { return id_; }

private:
    const FFGLHost& host_;
    FFInstanceID id_;
};

// A loaded, initialised module with its description; de-initialised when done.
class LoadedPlugin {
public:
    bool open(const std::string& path, std::string& error) {
        module_ = PluginModule::load(path, error);
        if (!module_) return false;
        host_ = std::make_unique<FFGLHost>(*module_);
        if (!host_->initialise()) {
            error = "the plug-in refused to initialise";
            return false;
        }
        initialised_ = true;
        return true;
    }
    ~LoadedPlugin() {
        if (initialised_) host_->deinitialise();
    }
    const FFGLHost& host() const { return *host_; }

private:
    std::unique_ptr<PluginModule> module_;
    std::unique_ptr<FFGLHost> host_;
    bool initialised_ = false;
};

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

// A context with the source pictures uploaded, the host framebuffer bound and one configured
// instance (members are released in reverse order: the instance before the context).
struct RenderSession {
    std::unique_ptr<HeadlessGLContext> context;
    std::vector<std::unique_ptr<HostTexture>> inputs;  // frame n shows inputs[n % size]
    std::unique_ptr<HostFramebuffer> output;
    std::unique_ptr<Instance> instance;

    bool open(const FFGLHost& host, const std::vector<ParameterSetting>& settings, const std::vector<Image>& sources,
              const Options& options, std::string& error) {
        context = HeadlessGLContext::create(error);
        if (!context) return false;
        for (Image premultiplied : sources) {
            premultiply(premultiplied);
            inputs.push_back(HostTexture::upload(premultiplied));
        }
        output = HostFramebuffer::create(options.width, options.height, error);
        if (!output) return false;
        output->bind();
        instance = std::make_unique<Instance>(host, host.instantiate(output->viewport()));
        if (!instance->id()) {
            error = "the plug-in failed to instantiate on a " + std::to_string(options.width) + "x" +
                    std::to_string(options.height) + " viewport";
            return false;
        }
        for (const ParameterSetting& setting : settings) {
            if (!host.setParameter(instance->id(), setting.index, setting.value)) {
                error = "the plug-in refused the value of parameter " + std::to_string(setting.index);
                return false;
            }
        }
        return true;
    }

    // Frame `frame` at `fps`, 120 bpm with four beats to the bar.
    bool process(const FFGLHost& host, int frame, double fps) const {
        const double seconds = frame / fps;
        host.setBeatInfo(instance->id(), 120.0f, static_cast<float>(std::fmod(seconds / 2.0, 1.0)));
        host.setTime(instance->id(), seconds);
        output->bind();
        return host.process(instance->id(), {input(frame).description()}, output->id());
    }

    const HostTexture& input(int frame) const { return *inputs[static_cast<size_t>(frame) % inputs.size()]; }
};

// Sends the frames and returns the last one, straight alpha.
bool renderFrames(const FFGLHost& host, const std::vector<ParameterSetting>& settings,
                  const std::vector<Image>& sources, const Options& options, Image& result, std::string& error) {
    RenderSession session;
    if (!session.open(host, settings, sources, options, error)) return false;
    const HostContract contract(session.output->id(), session.output->viewport());
    std::set<std::string> reported;
    for (int frame = 0; frame < options.frames; ++frame) {
        session.output->clear(0, 0, 0, 0);
        if (!session.process(host, frame, options.fps)) {
            error = "the plug-in failed to process frame " + std::to_string(frame + 1);
            return false;
        }
        for (const std::string& violation : contract.violations())
            if (reported.insert(violation).second)
                std::fprintf(stderr, "ffgl-render: warning: GL state after processing: %s\n", violation.c_str());
    }
    result = session.output->read();
    unpremultiply(result);
    return true;
}

// The plug-in's median frame time against a plain copy pass of the same size, in one run.
bool benchmarkFrames(const FFGLHost& host, const std::vector<ParameterSetting>& settings,
                     const std::vector<Image>& sources, const Options& options, std::string& error) {
    RenderSession session;
    if (!session.open(host, settings, sources, options, error)) return false;
    const std::unique_ptr<fx::tools::CopyPass> copy = fx::tools::CopyPass::create();
    if (!copy) {
        error = "the copy pass did not link";
        return false;
    }
    // The first frame makes the plug-in's targets: not timed.
    int frame = 0;
    if (!session.process(host, frame++, options.fps)) {
        error = "the plug-in failed to process a frame";
        return false;
    }
    const double plugin = fx::tools::medianFrameMilliseconds(
        [&] { return session.process(host, frame++, options.fps); }, options.frames);
    const double baseline = fx::tools::medianFrameMilliseconds(
        [&] {
            session.output->bind();
            copy->draw(session.input(0).description().Handle);
            return true;
        },
        options.frames);
    if (plugin < 0.0) {
        error = "the plug-in failed to process a frame";
        return false;
    }
    std::printf("size: %dx%d\nframes: %d (median)\nplug-in: %.2f ms\ncopy pass: %.2f ms\nratio: %.2f\n",
                options.width, options.height, options.frames, plugin, baseline, plugin / baseline);
    return true;
}

// The demo picture at each frame's time. A benchmark (one untimed frame more) cycles through
// at most kDemoCycle pictures, so large sizes stay within memory.
std::vector<Image> movingDemo(const Options& options) {
    constexpr int kDemoCycle = 30;
    const int frames = options.benchmark ? std::min(options.frames + 1, kDemoCycle) : options.frames;
    std::vector<Image> pictures;
    for (int frame = 0; frame < frames; ++frame)
        pictures.push_back(fx::tools::makeDemoPicture(options.width, options.height, frame / options.fps));
    return pictures;
}

int runRender(Options options) {
    LoadedPlugin plugin;
    std::string error;
    if (!plugin.open(options.module, error)) return fail(error);
    const std::optional<PluginDescription> description = plugin.host().describe(nullptr, error);
    if (!description) return fail(error);
    std::vector<ParameterSetting> settings;
    for (const std::string& assignment : options.settings) {
        const std::optional<ParameterSetting> setting = resolveSetting(*description, assignment, error);
        if (!setting) return fail(error, 2);
        settings.push_back(*setting);
    }

    std::vector<Image> sources;
    if (!options.input.empty()) {
        sources.emplace_back();
        if (!readPng(options.input, sources.back(), error)) return fail(error);
    } else {
        if (options.width == 0) {
            options.width = options.benchmark ? 1920 : 640;
            options.height = options.benchmark ? 1080 : 360;
        }
        sources = movingDemo(options);
    }
    const Image& source = sources.back();  // the last frame's picture, beside the last result
    if (options.width == 0) options.width = source.width, options.height = source.height;
    if (options.benchmark) return benchmarkFrames(plugin.host(), settings, sources, options, error) ? 0 : fail(error);

    Image result;
    if (!renderFrames(plugin.host(), settings, sources, options, result, error)) return fail(error);

    if (options.demoDirectory.empty()) return writePng(options.output, result, error) ? 0 : fail(error);
    const std::filesystem::path directory = std::filesystem::u8path(options.demoDirectory);
    std::error_code ec;
    std::filesystem::create_directories(directory, ec);
    auto inDirectory = [&](const char* name) { return (directory / name).u8string(); };
    if (!writePng(inDirectory("source.png"), source, error) || !writePng(inDirectory("result.png"), result, error) ||
        !writePng(inDirectory("side_by_side.png"), fx::tools::sideBySide(source, result), error))
        return fail(error);
    return 0;
}

// Effects of the family take their `time` from the host's time instead of the wall clock when
// this is set: renders then depend on the frame times the tool sends, not on how long they take.
void followHostTime() {
#ifdef _WIN32
    if (std::getenv("FX_DEMO_CLOCK") == nullptr) _putenv_s("FX_DEMO_CLOCK", "1");
#else
    setenv("FX_DEMO_CLOCK", "1", 0);
#endif
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    // Plain "\n" line ends, so the --info text is byte-identical to the Linux one.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    followHostTime();
    Options options;
    std::string error;
    if (!parseArguments(argc, argv, options, error)) {
        std::fputs(kUsage, stderr);
        return fail(error, 2);
    }
    return options.info ? runInfo(options) : runRender(options);
}
