/*
 * Binds everything one draw of the main pass reads onto a PassScope: the frame input, the mask
 * field and the framework's uniforms always, then each optional helper field only where its
 * texture name is nonzero, and last the inertia switch and the empty reveal unit. The viewport
 * uniform comes from area(), so it matches the rectangle the pass draws.
 */
#include "framework/pipeline/main_pass.h"

#include "framework/gpu/texture_units.h"

namespace fx {

// With a destination the area starts at 0,0 and takes its full size (a 640x360 target gives
// {0,0,640,360}), whatever offset the host's viewport has.
Viewport MainPassInputs::area() const {
    return destination != nullptr ? Viewport{0, 0, destination->width(), destination->height()} : host;
}

void bindMainPassInputs(PassScope& pass, const MainPassInputs& in) {
    pass.texture(units::kInput, "inputTexture", in.input.texture)
        .texture(units::kMaskField, "maskField", in.maskField)
        .set("maxUV", in.input.maxU, in.input.maxV)
        .set("fieldTexel", in.fieldTexelX, in.fieldTexelY);
    const Viewport area = in.area();
    // The same rectangle as floats, so the program sees the host viewport's offset too.
    pass.set("fxViewport", static_cast<float>(area.x), static_cast<float>(area.y), static_cast<float>(area.width),
             static_cast<float>(area.height))
        .set("beatClock", in.beatClock);

    const struct {
        GLuint unit;
        const char* sampler;
        GLuint texture;
    } optional[] = {{units::kMotionField, "motionField", in.motionField},
                    {units::kPhysicsField, "physField", in.physField},
                    {units::kRevealField, "revealField", in.revealField},
                    {units::kInertiaField, "inertiaField", in.inertiaField}};
    for (const auto& field : optional) {
        // A zero name skips the bind, leaving that unit as the pass finds it.
        if (field.texture != 0)
            pass.texture(field.unit, field.sampler, field.texture);
    }
    if (in.genericInertia)
        pass.set("fxInertiaPre", in.inertiaField != 0 ? 1.0f : 0.0f);
    // Until a motion history exists the reveal reads an empty unit: nothing has moved.
    if (in.motionReveal && in.revealField == 0)
        pass.texture(units::kRevealField, "revealField", 0);
}

}  // namespace fx
