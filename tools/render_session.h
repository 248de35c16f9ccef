// What ffgl-render's renders and benchmarks share: one configured instance on
// a headless context with the source pictures uploaded, and the process environment the module
// reads.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "player/frame_source.h"
#include "player/gl_context.h"
#include "player/host_driver.h"
#include "player/host_gl.h"
#include "player/image_io.h"
#include "player/loaded_plugin.h"
#include "player/parameter_settings.h"

namespace fx::tools {

// Sets or removes a variable in the process environment, where the module reads it.
void setProcessVariable(const char* name, const char* value);
void removeProcessVariable(const char* name);

// Effects of this project follow the wall clock unless FX_DEMO_CLOCK is set, and then the
// host's time: sets it (keeping a value the user gave) before the module is loaded.
void followHostTime();

// Loads an effect module as both tools do (the pass-time switch set before the module reads it)
// and reads its description; nothing, with the reason, when it is no FFGL 2 effect.
std::optional<player::PluginDescription> openEffect(player::LoadedPlugin& plugin, const std::string& module,
                                                    bool passTimes, std::string& error);

// The output size from --size (`width` x `height`, 0 for the input's, -1 on one side to keep
// the input's aspect, rounded to a multiple of `multiple`).
struct OutputSize {
    int width = 0, height = 0;
    bool fit = false;     // pictures of several sizes, each fitted into width x height
    std::string stretch;  // a note for the user when --size stretches the picture

    // Pictures of several sizes in one input need --size, which each is fitted into (aspect
    // kept, on transparency): false with a message naming the first misfit and a size that
    // works when it is missing.
    bool choose(int askedWidth, int askedHeight, const player::FrameSource& source, const player::Image& first,
                int multiple, std::string& error);
    // `picture` fitted into the size when the input's pictures vary in size.
    player::Image fitted(player::Image picture) const;
};

// The largest side the current context's driver can draw into: a texture, a framebuffer and a
// viewport.
int driverSizeLimit();

// False with a message naming the limit when width x height is above what the driver can draw
// into (on a context of its own; a side of -1 or 0 is not checked).
bool checkDriverSize(int width, int height, std::string& error);

// One plug-in instance; de-instantiated on every way out, with its context current.
class Instance {
public:
    Instance(const player::FFGLHost& host, FFInstanceID id) : host_(host), id_(id) {}
    ~Instance() {
        if (id_) host_.deinstantiate(id_);
    }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;
    FFInstanceID id() const { return id_; }

private:
    const player::FFGLHost& host_;
    FFInstanceID id_;
};

// A context with the source pictures uploaded, the host framebuffer bound and one configured
// instance (members are released in reverse order: the instance before the context).
struct RenderSession {
    std::unique_ptr<player::HeadlessGLContext> context;
    std::vector<std::unique_ptr<player::HostTexture>> inputs;
    std::unique_ptr<player::HostFramebuffer> output;
    std::unique_ptr<Instance> instance;
    double instantiateMilliseconds = 0.0;  // the plug-in's GL initialisation

    // Fails with a message, before any picture is uploaded, when width x height is above what
    // the driver can draw into.
    bool open(const player::FFGLHost& host, const std::vector<player::ParameterSetting>& settings,
              const std::vector<player::Image>& sources, int width, int height, std::string& error);
    // The same on the context that is current (a window's), leaving `context` empty.
    bool prepare(const player::FFGLHost& host, const std::vector<player::ParameterSetting>& settings,
                 const std::vector<player::Image>& sources, int width, int height, std::string& error);

    // Values at `progress` through the render (0 first frame, 1 last); ramps only after the first call.
    bool setParameters(const player::FFGLHost& host, const std::vector<player::ParameterSetting>& settings,
                       double progress, std::string& error) const;

    // One frame of `inputs[input]` at host time `seconds`, 120 bpm with four beats to the bar.
    bool process(const player::FFGLHost& host, double seconds, size_t input = 0) const;

    static player::Image premultiplied(player::Image picture);
};

}  // namespace fx::tools
