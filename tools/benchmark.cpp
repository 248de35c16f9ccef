#include "benchmark.h"

#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <optional>

#include "demo_picture.h"
#include "player/host_gl.h"
#include "progress.h"
#include "render_session.h"

namespace fx::tools {

using player::FFGLHost;
using player::Image;
using player::ParameterSetting;
using player::PluginDescription;

namespace {

// Untimed frames after the first one and after every change of parameters: a driver builds
// what a new kind of frame needs on its first draws, and a variant of the effect's program may
// still be compiling.
constexpr int kWarmUpFrames = 3;
// The module looks at FX_PERF every 3 s and writes its first log line 5 s after logging starts.
constexpr double kPerfLogOnSeconds = 8.5;
constexpr double kPerfLogOffSeconds = 3.5;

// The frames of one session: frame n shows input n % inputs at host time n / fps.
class FrameClock {
public:
    FrameClock(const FFGLHost& host, const RenderSession& session, double fps)
        : host_(host), session_(session), frameSeconds_(1.0 / fps) {}

    bool frame() {
        const bool processed = session_.process(host_, frameSeconds_ * frame_, size_t(frame_) % session_.inputs.size());
        ++frame_;
        return processed;
    }
    // One finished frame in milliseconds; -1 when it fails.
    double timedFrame() { return median(1); }
    // Ends with the driver idle, so that the frame timed next does not wait for these.
    bool warmUp() {
        for (int i = 0; i < kWarmUpFrames; ++i)
            if (!frame()) return false;
        glFinish();
        return true;
    }
    double median(int frames) {
        return medianFrameMilliseconds([this] { return frame(); }, frames);
    }
    bool time(int frames, std::vector<double>& times) {
        return timeFrames([this] { return frame(); }, frames, times);
    }
    // Untimed frames for `seconds`, then the median of timed ones.
    double medianAfter(double seconds, int frames) {
        const double until = steadySeconds() + seconds;
        while (steadySeconds() < until)
            if (!frame()) return -1.0;
        return median(frames);
    }

private:
    const FFGLHost& host_;
    const RenderSession& session_;
    double frameSeconds_;
    int frame_ = 0;
};

double timePass(const RenderSession& session, const ReferencePass& pass, int frames) {
    return medianFrameMilliseconds(
        [&] {
            session.output->bind();
            pass.draw(session.inputs[0]->description().Handle);
            return true;
        },
        frames);
}

// The features that cost only while they act, each as the parameters that switch it on; the
// first row is the frame as set. A row with a starting point draws a few frames with it first,
// so that its first frame shows a change from one setting to another.
struct Feature {
    const char* label;
    std::vector<const char*> assignments;
    std::vector<const char*> from = {};
};
const Feature kFeatures[] = {
    {"default", {}},
    {"Studio_3D, Volume_3D and the reveal at 0", {"Studio_3D=0", "Volume_3D=0", "Motion_Mode=Motion", "Motion=0"}},
    {"Studio_3D 1", {"Studio_3D=1"}},
    {"Volume_3D 1", {"Volume_3D=1"}},
    {"reveal (Motion_Mode Motion, Motion 1)", {"Motion_Mode=Motion", "Motion=1"}},
    {"Inertia 0", {"Inertia=0"}},
    {"edge smoothing (Scope Person)", {"Scope=Person"}},
    {"debris (Material Auto)", {"Material=Auto"}},
    {"material switch (Leaf Paper to Sparks)", {"Material=Sparks"}, {"Material=Leaf Paper"}},
};

// Every feature's frame in the running session, against the first row's.
constexpr int kFeatureRounds = 5;
bool benchmarkFeatures(const FFGLHost& host, const PluginDescription& plugin,
                       const std::vector<ParameterSetting>& settings, FrameClock& clock, const RenderSession& session,
                       int frames, std::string& error) {
    // What every parameter a row touches holds between rows: the value given with --set, or
    // else its default.
    std::map<uint32_t, float> between;
    std::vector<std::vector<ParameterSetting>> rows, starts;
    std::vector<std::string> missing;
    const auto resolve = [&](const std::vector<const char*>& assignments, std::vector<ParameterSetting>& resolved) {
        for (const char* assignment : assignments) {
            const std::optional<ParameterSetting> setting = player::resolveSetting(plugin, assignment, missing.back());
            if (!setting) return;
            resolved.push_back(*setting);
            for (const player::ParameterDescription& parameter : plugin.parameters)
                if (parameter.index == setting->index) between[setting->index] = parameter.defaultValue;
        }
    };
    for (const Feature& feature : kFeatures) {
        rows.emplace_back();
        starts.emplace_back();
        missing.emplace_back();
        resolve(feature.from, starts.back());
        resolve(feature.assignments, rows.back());
    }
    const auto setAll = [&](const std::vector<ParameterSetting>& settings) {
        bool set = true;
        for (const ParameterSetting& setting : settings)
            set = set && host.setParameter(session.instance->id(), setting.index, setting.value);
        return set;
    };
    for (const ParameterSetting& setting : settings)
        if (between.count(setting.index)) between[setting.index] = setting.value;

    // The rows take turns, a share of the frames each round, so a drift of the machine's speed
    // falls on every row alike.
    std::vector<std::vector<double>> times(rows.size());
    std::vector<double> firstFrames(rows.size(), 0.0);
    const int rounds = std::min(kFeatureRounds, frames);
    const int perRound = (frames + rounds - 1) / rounds;
    for (int round = 0; round < rounds; ++round) {
        for (size_t row = 0; row < rows.size(); ++row) {
            if (!missing[row].empty()) continue;
            bool set = true;
            for (const auto& [index, value] : between)
                set = set && host.setParameter(session.instance->id(), index, value);
            if (round == 0 && !starts[row].empty())
                set = set && setAll(starts[row]) && clock.warmUp();
            set = set && setAll(rows[row]);
            // The first turn builds what the row needs; later ones only leave out the frame of the change.
            const double first = set ? clock.timedFrame() : -1.0;
            if (round == 0) firstFrames[row] = first;
            if (first < 0.0 || (round == 0 && !clock.warmUp()) || !clock.time(perRound, times[row])) {
                error = std::string("the plug-in failed the frame with ") + kFeatures[row].label;
                return false;
            }
        }
    }
    std::printf("features: median of %d frames in %d turns; ratio to the first row; the first frame after the change"
                " and its ratio to the row's median\n",
                perRound * rounds, rounds);
    const double reference = median(times[0]);
    for (size_t row = 0; row < rows.size(); ++row) {
        if (!missing[row].empty())
            std::printf("  %-42s  n/a: %s\n", kFeatures[row].label, missing[row].c_str());
        else
            std::printf("  %-42s  %9.2f ms  %5.2f  first %9.2f ms  %5.2f\n", kFeatures[row].label, median(times[row]),
                        median(times[row]) / reference, firstFrames[row], firstFrames[row] / median(times[row]));
    }
    return true;
}

// The output sizes of --scales: full HD, and 4K and 8K, which "Auto" draws at 4K.
struct Size {
    int width, height;
};
constexpr Size kScaleSizes[] = {{1920, 1080}, {3840, 2160}, {7680, 4320}};
// The demo pictures of one size hold at most this many bytes, at least two pictures.
constexpr size_t kScalePictureBytes = size_t(320) << 20;
constexpr int kScalePicturesMost = 30;

// The median frame of the moving demo at `size`; with `copyPass`, also a copy pass of that size.
bool timeScale(const FFGLHost& host, const std::vector<ParameterSetting>& settings, Size size,
               const BenchmarkOptions& options, double& frame, double* copyPass, std::string& error) {
    const size_t pictureBytes = size_t(size.width) * size_t(size.height) * 4;
    const int count = static_cast<int>(std::clamp<size_t>(kScalePictureBytes / pictureBytes, 2, kScalePicturesMost));
    std::vector<Image> pictures;
    for (int i = 0; i < count; ++i) pictures.push_back(makeDemoPicture(size.width, size.height, i / options.fps));
    RenderSession session;
    if (!session.open(host, settings, pictures, size.width, size.height, error)) return false;
    FrameClock clock(host, session, options.fps);
    frame = clock.timedFrame() >= 0.0 && clock.warmUp() ? clock.median(options.frames) : -1.0;
    if (frame < 0.0) {
        error = "the plug-in failed to process a " + std::to_string(size.width) + "x" + std::to_string(size.height) +
                " frame";
        return false;
    }
    if (copyPass) {
        const std::unique_ptr<ReferencePass> copy = ReferencePass::copy();
        if (!copy) {
            error = "a reference pass did not link";
            return false;
        }
        *copyPass = timePass(session, *copy, options.frames);
    }
    return true;
}

bool benchmarkScales(const FFGLHost& host, const std::vector<ParameterSetting>& settings,
                     const BenchmarkOptions& options, std::string& error) {
    double hd = 0.0, uhd = 0.0, full = 0.0, fullCopy = 0.0;
    if (!timeScale(host, settings, kScaleSizes[0], options, hd, nullptr, error) ||
        !timeScale(host, settings, kScaleSizes[1], options, uhd, nullptr, error) ||
        !timeScale(host, settings, kScaleSizes[2], options, full, &fullCopy, error))
        return false;
    int limit = 0;
    {
        const std::unique_ptr<player::HeadlessGLContext> context = player::HeadlessGLContext::create(error);
        if (!context) return false;
        limit = driverSizeLimit();
    }
    std::string refusal;
    RenderSession tooLarge;
    const bool refused = !tooLarge.open(host, settings, {}, limit + 1, limit + 1, refusal);
    std::printf("scales: the moving demo, median of %d frames\n"
                "  1920x1080: %9.2f ms\n"
                "  3840x2160: %9.2f ms  %5.2f x the 1920x1080 frame\n"
                "  7680x4320: %9.2f ms  %5.2f x (the 3840x2160 frame + a 7680x4320 copy pass of %.2f ms)\n"
                "  %dx%d: %s%s\n",
                options.frames, hd, uhd, uhd / hd, full, full / (uhd + fullCopy), fullCopy, limit + 1, limit + 1,
                refused ? "refused: " : "accepted", refused ? refusal.c_str() : "");
    if (!refused) error = "a session above the driver's limit was not refused";
    return refused;
}

}  // namespace

bool runBenchmark(const FFGLHost& host, const PluginDescription& plugin, const std::vector<ParameterSetting>& settings,
                  const std::vector<Image>& sources, const BenchmarkOptions& options, std::string& error) {
    RenderSession session;
    if (!session.open(host, settings, sources, options.width, options.height, error)) return false;
    const std::unique_ptr<ReferencePass> copy = ReferencePass::copy();
    const std::unique_ptr<ReferencePass> poster = ReferencePass::poster();
    if (!copy || !poster) {
        error = "a reference pass did not link";
        return false;
    }
    FrameClock clock(host, session, options.fps);
    // The first frame makes the plug-in's targets and the driver builds every pass's code.
    const double firstFrame = clock.timedFrame();
    const double pluginTime = firstFrame >= 0.0 && clock.warmUp() ? clock.median(options.frames) : -1.0;
    // Off, on, off again: the log's cost is taken against both runs without it, so a drift of
    // the machine's speed during the benchmark cancels out.
    double withLog = 0.0;
    double afterLog = 0.0;
    if (options.perfLog && pluginTime >= 0.0) {
        setProcessVariable("FX_PERF", "1");
        withLog = clock.medianAfter(kPerfLogOnSeconds, options.frames);
        removeProcessVariable("FX_PERF");
        afterLog = withLog >= 0.0 ? clock.medianAfter(kPerfLogOffSeconds, options.frames) : -1.0;
    }
    const double copyTime = timePass(session, *copy, options.frames);
    const double posterTime = timePass(session, *poster, options.frames);
    if (pluginTime < 0.0 || withLog < 0.0 || afterLog < 0.0) {
        error = "the plug-in failed to process a frame";
        return false;
    }
    std::printf("size: %dx%d\nframes: %d (median)\nplug-in: %.2f ms\ncopy pass: %.2f ms\nratio: %.2f\n"
                "poster pass: %.2f ms\nposter ratio: %.2f\n"
                "gl initialisation: %.1f ms\nfirst frame: %.1f ms\n",
                options.width, options.height, options.frames, pluginTime, copyTime, pluginTime / copyTime, posterTime,
                pluginTime / posterTime, session.instantiateMilliseconds, firstFrame);
    if (options.perfLog)
        std::printf("plug-in, performance log on: %.2f ms\nplug-in, performance log off again: %.2f ms\n"
                    "performance log cost: %+.1f %%\n",
                    withLog, afterLog, (2.0 * withLog / (pluginTime + afterLog) - 1.0) * 100.0);
    std::fflush(stdout);
    if (options.features && !benchmarkFeatures(host, plugin, settings, clock, session, options.frames, error))
        return false;
    std::fflush(stdout);
    return !options.scales || benchmarkScales(host, settings, options, error);
}

bool timeFrames(const std::function<bool()>& drawFrame, int frames, std::vector<double>& times) {
    for (int i = 0; i < frames; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (!drawFrame())
            return false;
        glFinish();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return true;
}

double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times.empty() ? -1.0 : times[times.size() / 2];
}

double medianFrameMilliseconds(const std::function<bool()>& drawFrame, int frames) {
    std::vector<double> times;
    return timeFrames(drawFrame, frames, times) ? median(times) : -1.0;
}

namespace {

const char* kVertex =
    "#version 410 core\n"
    "out vec2 uv;\n"
    "void main() {\n"
    "    uv = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);\n"
    "    gl_Position = vec4(uv * 2.0 - 1.0, 0.0, 1.0);\n"
    "}\n";
const char* kCopyFragment =
    "#version 410 core\n"
    "uniform sampler2D src;\n"
    "in vec2 uv;\n"
    "out vec4 fragColor;\n"
    "void main() { fragColor = texture(src, uv); }\n";
const char* kPosterFragment =
    "#version 410 core\n"
    "uniform sampler2D src;\n"
    "in vec2 uv;\n"
    "out vec4 fragColor;\n"
    "void main() {\n"
    "    vec4 c = texture(src, uv);\n"
    "    vec2 px = 1.0 / vec2(textureSize(src, 0));\n"
    "    vec3 gx = vec3(0.0), gy = vec3(0.0);\n"
    "    for (int y = -1; y <= 1; ++y)\n"
    "        for (int x = -1; x <= 1; ++x) {\n"
    "            vec3 s = texture(src, uv + vec2(x, y) * px).rgb;\n"
    "            gx += float(x) * s;\n"
    "            gy += float(y) * s;\n"
    "        }\n"
    "    float edge = smoothstep(0.2, 0.6, length(gx) + length(gy));\n"
    "    vec3 bands = floor(c.rgb / max(c.a, 1e-4) * 5.0 + 0.5) / 5.0 * c.a;\n"
    "    fragColor = vec4(mix(bands, vec3(0.0), edge), c.a);\n"
    "}\n";

}  // namespace

std::unique_ptr<ReferencePass> ReferencePass::copy() { return create(kCopyFragment); }

std::unique_ptr<ReferencePass> ReferencePass::poster() { return create(kPosterFragment); }

std::unique_ptr<ReferencePass> ReferencePass::create(const char* fragmentText) {
    const GLuint program = player::linkHostProgram(kVertex, fragmentText);
    if (program == 0)
        return nullptr;
    GLuint vertexArray = 0;
    glGenVertexArrays(1, &vertexArray);
    return std::unique_ptr<ReferencePass>(new ReferencePass(program, vertexArray));
}

ReferencePass::~ReferencePass() {
    glDeleteVertexArrays(1, &vertexArray_);
    glDeleteProgram(program_);
}

void ReferencePass::draw(uint32_t texture) const {
    glUseProgram(program_);
    glBindVertexArray(vertexArray_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform1i(glGetUniformLocation(program_, "src"), 0);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindVertexArray(0);
    glUseProgram(0);
}

}  // namespace fx::tools
