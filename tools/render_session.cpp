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

int driverSizeLimit() {
    GLint texture = 0, renderbuffer = 0, viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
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
    return context && fitsDriver(width, height, error);
}

bool RenderSession::open(const FFGLHost& host, const std::vector<ParameterSetting>& settings,
                         const std::vector<Image>& sources, int width, int height, std::string& error) {
    context = HeadlessGLContext::create(error);
    if (!context || !fitsDriver(width, height, error)) return false;
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    for (const Image& source : sources) inputs.push_back(HostTexture::upload(premultiplied(source)));
    output = HostFramebuffer::create(width, height, error);
    if (!output) return false;
    output->bind();
    const auto start = std::chrono::steady_clock::now();
    instance = std::make_unique<Instance>(host, host.instantiate(output->viewport()));
    instantiateMilliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!instance->id()) {
        error = "the plug-in failed to instantiate on a " + size + " viewport";
        return false;
    }
    return setParameters(host, settings, 0.0, error);
}

bool RenderSession::setParameters(const FFGLHost& host, const std::vector<ParameterSetting>& settings,
                                  double progress, std::string& error) const {
    for (const ParameterSetting& setting : settings) {
        if (progress > 0.0 && !setting.ramps()) continue;
        if (!host.setParameter(instance->id(), setting.index, setting.at(progress))) {
            error = "the plug-in refused the value of parameter " + std::to_string(setting.index);
            return false;
        }
    }
    return true;
}

bool RenderSession::process(const FFGLHost& host, double seconds, size_t input) const {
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
