// The main pass: the effect program over the frame input, with every helper field bound.
#pragma once

#include "framework/gpu/frame_input.h"
#include "framework/gpu/pass_scope.h"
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

// Binds the frame input and the helper fields for one draw of the main pass, and sets the
// framework's uniforms on its program (the kit's, resolution among them, are set beside them).
void bindMainPassInputs(PassScope& pass, const MainPassInputs& in);

}  // namespace fx
