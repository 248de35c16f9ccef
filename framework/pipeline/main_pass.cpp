#include "framework/pipeline/main_pass.h"

namespace fx {

namespace {

constexpr GLuint kInputUnit = 0;
constexpr GLuint kMaskUnit = 1;
constexpr GLuint kMotionUnit = 3;
constexpr GLuint kPhysicsUnit = 5;
constexpr GLuint kRevealUnit = 6;
constexpr GLuint kInertiaUnit = 15;

}  // namespace

Viewport MainPassInputs::area() const {
    return destination != nullptr ? Viewport{0, 0, destination->width(), destination->height()} : host;
}

void bindMainPassInputs(PassScope& pass, const MainPassInputs& in) {
    pass.texture(kInputUnit, "inputTexture", in.input.texture)
        .texture(kMaskUnit, "maskField", in.maskField)
        .set("maxUV", in.input.maxU, in.input.maxV)
        .set("fieldTexel", in.fieldTexelX, in.fieldTexelY);
    const Viewport area = in.area();
    pass.set("fxViewport", static_cast<float>(area.x), static_cast<float>(area.y), static_cast<float>(area.width),
             static_cast<float>(area.height))
        .set("beatClock", in.beatClock);

    const struct {
        GLuint unit;
        const char* sampler;
        GLuint texture;
    } optional[] = {{kMotionUnit, "motionField", in.motionField},
                    {kPhysicsUnit, "physField", in.physField},
                    {kRevealUnit, "revealField", in.revealField},
                    {kInertiaUnit, "inertiaField", in.inertiaField}};
    for (const auto& field : optional) {
        if (field.texture != 0)
            pass.texture(field.unit, field.sampler, field.texture);
    }
    if (in.genericInertia)
        pass.set("fxInertiaPre", in.inertiaField != 0 ? 1.0f : 0.0f);
    // Until a motion history exists the reveal reads an empty unit: nothing has moved.
    if (in.motionReveal && in.revealField == 0)
        pass.texture(kRevealUnit, "revealField", 0);
}

}  // namespace fx
