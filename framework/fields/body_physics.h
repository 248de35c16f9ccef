// Body velocity from optical flow of the mask field, a damped spring driven by it, and the
// low-passed spring displacement that the generic inertia rides on.
#pragma once

#include <string>

#include "ffgl/ex/screen_quad.h"
#include "ffgl/ex/shader.h"
#include "framework/fields/temporal_field.h"
#include "framework/gpu/render_target.h"

namespace fx {

class BodyPhysics {
public:
    // The signal grid's margin on every side, in texels. The flow window reaches 3 texels
    // outside the field, but the field's reads clamp at its border, so the signal's
    // differences stop changing half a texel outside: one texel of margin and the grid's own
    // clamping give them everywhere.
    static constexpr int kSignalPadding = 1;

    BodyPhysics();
    // With other GLSL definitions of windowSignal( q ), windowSignalAt( texel ) and
    // neighbourAt( q ) than the reads of the signal pass's grids (the tests give the direct
    // form, which reads the fields at every sample).
    explicit BodyPhysics(std::string windowSignalText);

    // The signal and physics programs.
    bool buildPrograms();
    bool buildInertiaProgram();

    // physField and physVTex (cleared to 0, warm-up restarted), the signal pass's grids,
    // the framebuffers that draw both grids and both pairs and, with generic inertia,
    // inertiaField.
    bool makeTargets(int width, int height, bool withInertiaField);

    // The signal pass, then the physics pass over this frame's mask field.
    void run(const RenderTarget& maskField, float dt, float inertia, ffglex::FFGLScreenQuad& quad);
    // The displacement low-passed once at field resolution, for large outputs.
    void prefilterInertia(float aspectYX, ffglex::FFGLScreenQuad& quad);

    const RenderTarget& field() { return phys.current(); }
    const RenderTarget& velocityField() { return velocity.current(); }
    const RenderTarget& inertiaField() const { return inertia; }

private:
    std::string windowSignalText;
    ffglex::FFGLShader signalProgram;
    ffglex::FFGLShader physicsProgram;
    ffglex::FFGLShader inertiaProgram;
    RenderTarget signal;        // the signal's differences on the padded grid, in 32-bit floats
    RenderTarget neighbours;    // on that grid: the mask's small blur and the last body velocity
    MultiOutputFramebuffer signalOutputs;   // both grids, drawn at once
    // Drawn at once and advanced together: phys's warm-up is both's.
    TemporalField phys;      // rg body velocity, ba spring displacement
    TemporalField velocity;  // physVTex: rg spring velocity, b/a last mask signal
    MultiOutputFramebuffer physicsOutputs;  // the next targets of both, drawn at once
    RenderTarget inertia;
};

}  // namespace fx
