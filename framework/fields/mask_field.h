// The subject mask field (480 texels wide: coverage, small blur, wide blur, luma) and the
// full-resolution edge smoothing of the input's alpha.
#pragma once

#include "ffgl/ex/shader.h"
#include "framework/gpu/render_target.h"

namespace fx {

class MaskField {
public:
    bool buildMaskPrograms();       // mask and blur
    bool buildSmoothingPrograms();  // edge smoothing and field smoothing

    // (Re)makes the scratch targets and the field pair, cleared.
    bool makeTargets(int width, int height);
    bool targetsExist() const { return scratchA.exists() && scratchB.exists(); }

    const RenderTarget& field() { return fieldPair.current(); }

    void release();

private:
    ffglex::FFGLShader maskProgram;
    ffglex::FFGLShader blurProgram;
    ffglex::FFGLShader edgeSmoothingProgram;
    ffglex::FFGLShader fieldSmoothingProgram;
    RenderTarget scratchA;
    RenderTarget scratchB;
    PingPongPair fieldPair;
};

}  // namespace fx
