// The full-resolution edge smoothing: the input's alpha eased over time, which then stands in
// for the host's input for the rest of the frame. It covers the picture only, not the padding
// of a larger input texture.
#pragma once

#include "ffgl/ex/screen_quad.h"
#include "ffgl/ex/shader.h"
#include "framework/fields/temporal_field.h"
#include "framework/gpu/frame_input.h"

namespace fx {

class SmoothedInput {
public:
    bool buildProgram();

    enum class Targets { Kept, Remade, Failed };
    // Makes both targets (RGBA8) for width x height unless they already exist at that size;
    // re-made targets restart the warm-up.
    Targets prepare(int width, int height);

    // Eases the host's picture into the other target and makes it the newest.
    void run(const FrameInput& hostInput, float floor, ffglex::FFGLScreenQuad& quad);

    const RenderTarget& newest() { return temporal.current(); }
    const RenderTarget& previous() { return temporal.next(); }
    bool warmedUp() const { return temporal.warmedUp(); }
    void restartWarmUp() { temporal.restartWarmUp(); }

private:
    ffglex::FFGLShader program;
    TemporalField temporal;
};

}  // namespace fx
