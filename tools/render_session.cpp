/*
 * Gathers the steps both tools take before rendering: setting variables the module reads, loading
 * and checking the effect, choosing the output size, and checking it against the driver's limits.
 * RenderSession uploads the premultiplied sources, creates the output framebuffer, instantiates
 * the plug-in on its viewport and applies the settings. open or prepare must succeed before
 * setParameters or process, since those use instance and output.
 */
#include "render_session.h"

#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

namespace fx::tools {

using namespace player;

void setProcessVariable(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, value);
#else
    setenv(name, value, 1);
#endif
}

void removeProcessVariable(const char* name) {
#ifdef _WIN32
    _putenv_s(name, "");  // an empty value removes it
#else
    unsetenv(name);
#endif
}

void followHostTime() {
    // An existing value is left as it is, even one the user set to something other than 1.
    if (!std::getenv("FX_DEMO_CLOCK")) setProcessVariable("FX_DEMO_CLOCK", "1");
}

std::optional<PluginDescription> openEffect(LoadedPlugin& plugin, const std::string& module, bool passTimes,
                                            std::string& error) {
    // Read by the module when it is loaded.
    if (passTimes) setProcessVariable("FX_PASS_TIMES", "1");
    if (!plugin.open(module, error)) return std::nullopt;
    std::optional<PluginDescription> description = plugin.host().describe(nullptr, error);
    // A module that opens but is no FFGL 2 effect yields nothing, with isFFGL2Effect's reason in
    // `error`.
    if (!description || !isFFGL2Effect(*description, module, error)) return std::nullopt;
    return description;
}

bool OutputSize::choose(int askedWidth, int askedHeight, const FrameSource& source, const Image& first, int multiple,
                        std::string& error) {
    const std::string misfit = source.sizeMisfit();
    // Mixed sizes without --size fail, and the suggested size rounds the first picture up to the
    // multiple: 1921x1080 with multiple 2 suggests 1922x1080.
    if (!misfit.empty() && askedWidth == 0) {
        auto rounded = [multiple](int side) { return (side + multiple - 1) / multiple * multiple; };
        error = misfit + "; give --size to fit every picture into one size (aspect kept, on transparency), for "
                         "example --size " + std::to_string(rounded(first.width)) + "x" +
                std::to_string(rounded(first.height));
        return false;
    }
    fit = !misfit.empty();
    width = askedWidth, height = askedHeight;
    auto keepAspect = [multiple](int given, int from, int to) {
        const double exact = double(given) * to / from;
        // Scales the given side by the first picture's ratio and rounds to the nearest multiple,
        // never below one multiple: width 1280 for a 1920x1080 picture with multiple 2 gives 720.
        return std::max(multiple, static_cast<int>(std::lround(exact / multiple)) * multiple);
    };
    if (width == 0) width = first.width, height = first.height;
    else if (height == -1) height = keepAspect(width, first.width, first.height);
    else if (width == -1) width = keepAspect(height, first.height, first.width);
    else if (!fit && std::abs(double(width) / height - double(first.width) / first.height) >
                         0.01 * double(first.width) / first.height)
        stretch = "note: --size " + std::to_string(width) + "x" + std::to_string(height) + " stretches the input's " +
                  std::to_string(first.width) + "x" + std::to_string(first.height) + " picture; give " +
                  std::to_string(width) + "x-1 to keep its aspect";
    return true;
}

Image OutputSize::fitted(Image picture) const {
    if (!fit || (picture.width == width && picture.height == height)) return picture;
    return fittedInto(picture, width, height);
}

int driverSizeLimit() {
    GLint texture = 0, renderbuffer = 0, viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    // The smallest of the limits, since a frame must fit a texture, a renderbuffer and the
    // viewport on both axes.
    return std::min({texture, renderbuffer, viewport[0], viewport[1]});
}

namespace {

// On the current context.
bool fitsDriver(int width, int height, std::string& error) {
    const int limit = driverSizeLimit();
    if (width <= limit && height <= limit) return true;
    error = std::to_string(width) + "x" + std::to_string(height) + " is above this driver's limit of " +
            std::to_string(limit) + " pixels a side";
    return false;
}

}  // namespace

bool checkDriverSize(int width, int height, std::string& error) {
    const std::unique_ptr<HeadlessGLContext> context = HeadlessGLContext::create(error);
    // The context exists only for the query and is released on return.
    return context && fitsDriver(width, height, error);
}

bool RenderSession::open(const FFGLHost& host, const std::vector<ParameterSetting>& settings,
                         const std::vector<Image>& sources, int width, int height, std::string& error) {
    context = HeadlessGLContext::create(error);
    return context && prepare(host, settings, sources, width, height, error);
}

bool RenderSession::prepare(const FFGLHost& host, const std::vector<ParameterSetting>& settings,
                            const std::vector<Image>& sources, int width, int height, std::string& error) {
    if (!fitsDriver(width, height, error)) return false;
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    // One texture per source, in order, so process's `input` indexes `sources`.
    for (const Image& source : sources) inputs.push_back(HostTexture::upload(premultiplied(source)));
    output = HostFramebuffer::create(width, height, error);
    if (!output) return false;
    output->bind();
    const auto start = std::chrono::steady_clock::now();
    instance = std::make_unique<Instance>(host, host.instantiate(output->viewport()));
    instantiateMilliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // An id of zero means instantiation failed; the Instance is still kept, and its destructor
    // skips deinstantiation.
    if (!instance->id()) {
        error = "the plug-in failed to instantiate on a " + size + " viewport";
        return false;
    }
    return setParameters(host, settings, 0.0, error);
}

bool RenderSession::setParameters(const FFGLHost& host, const std::vector<ParameterSetting>& settings,
                                  double progress, std::string& error) const {
    for (const ParameterSetting& setting : settings) {
        // At progress 0 every setting is sent; later calls resend only ramping ones, whose value
        // changes.
        if (progress > 0.0 && !setting.ramps()) continue;
        if (!host.setParameter(instance->id(), setting.index, setting.at(progress))) {
            error = "the plug-in refused the value of parameter " + std::to_string(setting.index);
            return false;
        }
    }
    return true;
}

bool RenderSession::process(const FFGLHost& host, double seconds, size_t input) const {
    // The bar position is seconds/2 wrapped to [0,1); at 120 bpm a bar of four beats lasts 2 s, so
    // at 3.0 s it is 0.5.
    host.setBeatInfo(instance->id(), 120.0f, static_cast<float>(std::fmod(seconds / 2.0, 1.0)));
    host.setTime(instance->id(), seconds);
    output->bind();
    return host.process(instance->id(), {inputs[input]->description()}, output->id());
}

Image RenderSession::premultiplied(Image picture) {
    premultiply(picture);
    return picture;
}

}  // namespace fx::tools
