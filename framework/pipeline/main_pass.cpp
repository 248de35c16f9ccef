#include "framework/pipeline/main_pass.h"

namespace fx {

namespace {

constexpr GLuint kInputUnit = 0;
constexpr GLuint kMaskUnit = 1;
constexpr GLuint kMotionUnit = 3;
constexpr GLuint kPhysicsUnit = 5;
constexpr GLuint kRevealUnit = 6;
constexpr GLuint kInertiaUnit = 15;

void bindOnUnit(GLuint unit, GLuint texture) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
}

}  // namespace

Viewport MainPassInputs::area() const {
    return destination != nullptr ? Viewport{0, 0, destination->width(), destination->height()} : host;
}

MainPassScope::MainPassScope(const MainPassInputs& inputs)
    : in(inputs),
      optional{{kMotionUnit, "motionField", in.motionField},
               {kPhysicsUnit, "physField", in.physField},
               {kRevealUnit, "revealField", in.revealField},
               {kInertiaUnit, "inertiaField", in.inertiaField}} {
    if (in.destination != nullptr) {
        in.destination->clear(0, 0, 0, 0);
        destination.emplace(in.destination->framebuffer(), ffglex::ScopedFBOBinding::RB_REVERT);
    }
    in.area().apply();
    bindOnUnit(kInputUnit, in.input.texture);
    bindOnUnit(kMaskUnit, in.maskField);
    for (const OptionalField& field : optional) {
        if (field.texture != 0)
            bindOnUnit(field.unit, field.texture);
    }
    glActiveTexture(GL_TEXTURE0 + kMaskUnit);
}

void MainPassScope::use(ffglex::FFGLShader& program) {
    glUseProgram(program.GetGLID());
    program.Set("inputTexture", static_cast<int>(kInputUnit));
    program.Set("maxUV", in.input.maxU, in.input.maxV);
    program.Set("fieldTexel", in.fieldTexelX, in.fieldTexelY);
    if (in.destination != nullptr)
        program.Set("resolution", static_cast<float>(in.destination->width()),
                    static_cast<float>(in.destination->height()));

    const Viewport area = in.area();
    program.Set("fxViewport", static_cast<float>(area.x), static_cast<float>(area.y), static_cast<float>(area.width),
                static_cast<float>(area.height));
    program.Set("maskField", static_cast<int>(kMaskUnit));
    program.Set("beatClock", in.beatClock);

    for (const OptionalField& field : optional) {
        if (field.texture != 0)
            program.Set(field.sampler, static_cast<int>(field.unit));
    }
    if (in.genericInertia)
        program.Set("fxInertiaPre", in.inertiaField != 0 ? 1.0f : 0.0f);
    // Until a motion history exists the reveal reads an empty unit: nothing has moved.
    if (in.motionReveal && in.revealField == 0)
        program.Set("revealField", static_cast<int>(kRevealUnit));
}

MainPassScope::~MainPassScope() {
    for (const OptionalField& field : optional) {
        if (field.texture != 0)
            bindOnUnit(field.unit, 0);
    }
    bindOnUnit(kMaskUnit, 0);
    bindOnUnit(kInputUnit, 0);
    glUseProgram(0);
    destination.reset();
}

}  // namespace fx
