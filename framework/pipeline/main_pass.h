// The main pass: the effect program over the frame input, with every helper field bound.
#pragma once

#include <optional>

#include "ffgl/ex/scoped_bindings.h"
#include "ffgl/ex/shader.h"
#include "framework/gpu/frame_input.h"
#include "framework/gpu/render_target.h"
#include "framework/gpu/viewport.h"

namespace fx {

struct MainPassInputs {
    FrameInput input;
    float fieldTexelX = 0.0f;
    float fieldTexelY = 0.0f;
    RenderTarget* destination = nullptr;  // an intermediate target; nullptr: the host's framebuffer
    Viewport host;                        // where the pass draws when there is no destination
    float beatClock = 0.0f;
    GLuint maskField = 0;
    // Optional fields: 0 leaves the unit empty.
    GLuint motionField = 0;
    GLuint physField = 0;
    GLuint revealField = 0;
    GLuint inertiaField = 0;
    bool genericInertia = false;  // the program reads fxInertiaPre
    bool motionReveal = false;    // the program reads revealField

    // The rectangle the pass draws: the whole destination, or the host's viewport.
    Viewport area() const;
};

// Binds the destination and the textures for the pass's draws; undoes all of it, and unbinds
// the program, on scope exit, leaving the host's framebuffer bound.
class MainPassScope {
public:
    explicit MainPassScope(const MainPassInputs& inputs);
    ~MainPassScope();
    MainPassScope(const MainPassScope&) = delete;
    MainPassScope& operator=(const MainPassScope&) = delete;

    // Binds a program for the next draw and sets the framework's uniforms on it.
    void use(ffglex::FFGLShader& program);

private:
    struct OptionalField {
        GLuint unit;
        const char* sampler;
        GLuint texture;
    };
    static constexpr int kOptionalFields = 4;

    const MainPassInputs& in;
    std::optional<ffglex::ScopedFBOBinding> destination;
    OptionalField optional[kOptionalFields];
};

}  // namespace fx
