// The main pass: the effect program over the frame input, with every helper field bound.
#pragma once

#include <optional>

#include "ffgl/ex/scoped_bindings.h"
#include "ffgl/ex/shader.h"
#include "framework/fields/field_pass.h"
#include "framework/gpu/render_target.h"

namespace fx {

struct MainPassInputs {
    FrameInput input;
    float fieldTexelX = 0.0f;
    float fieldTexelY = 0.0f;
    RenderTarget* destination = nullptr;  // an intermediate target; nullptr: the host's framebuffer
    float beatClock = 0.0f;
    GLuint maskField = 0;
    // Optional fields: 0 leaves the unit empty.
    GLuint motionField = 0;
    GLuint physField = 0;
    GLuint revealField = 0;
    GLuint inertiaField = 0;
    bool genericInertia = false;  // the program reads fxInertiaPre
    bool motionReveal = false;    // the program reads revealField
};

// Binds the destination, the program, the textures and the framework uniforms for the draw;
// undoes all of it on scope exit, leaving the host's framebuffer bound.
class MainPassScope {
public:
    MainPassScope(ffglex::FFGLShader& program, const MainPassInputs& inputs);
    ~MainPassScope();
    MainPassScope(const MainPassScope&) = delete;
    MainPassScope& operator=(const MainPassScope&) = delete;

private:
    struct OptionalField {
        GLuint unit;
        const char* sampler;
        GLuint texture;
    };
    static constexpr int kOptionalFields = 4;

    std::optional<ffglex::ScopedFBOBinding> destination;
    OptionalField optional[kOptionalFields];
};

}  // namespace fx
