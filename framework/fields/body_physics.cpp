#include "framework/fields/body_physics.h"

#include "framework/fields/field_pass.h"
#include "framework/gpu/framework_program.h"

namespace fx {

bool BodyPhysics::buildProgram() { return buildFrameworkProgram(physicsProgram, shaders::physics_fragment); }

bool BodyPhysics::buildInertiaProgram() {
    return buildFrameworkProgram(inertiaProgram, shaders::inertia_prefilter_fragment);
}

bool BodyPhysics::makeTargets(int width, int height, bool withInertiaField) {
    inertia.release();
    if (!physPair.create(width, height, TargetFormat::RGBA16F) ||
        !velocityPair.create(width, height, TargetFormat::RGBA16F) ||
        (withInertiaField && !inertia.create(width, height, TargetFormat::RGBA16F)))
        return false;
    physPair.clear(0, 0, 0, 0);
    velocityPair.clear(0, 0, 0, 0);
    inertia.clear(0, 0, 0, 0);
    warmUp.restart();
    return true;
}

void BodyPhysics::run(const RenderTarget& maskField, float dt, float inertiaStrength, ffglex::FFGLScreenQuad& quad) {
    // Both stages read the same current members; they differ only in what they write.
    const RenderTarget* outputs[2] = {&velocityPair.other(), &physPair.other()};
    for (int stage = 0; stage < 2; ++stage) {
        const RenderTarget& target = *outputs[stage];
        FieldPass pass(physicsProgram, target);
        pass.texture(0, "fieldTex", maskField.texture())
            .texture(1, "physTex", physPair.current().texture())
            .texture(2, "physVTex", velocityPair.current().texture())
            .set("fieldTexel", 1.0f / static_cast<float>(target.width()), 1.0f / static_cast<float>(target.height()))
            .set("dt", dt)
            .set("warm", warmUp.uniform())
            .set("inertia", inertiaStrength)
            .set("stage", static_cast<float>(stage))
            .draw(quad);
    }
    physPair.flip();
    velocityPair.flip();
    warmUp.step();
}

void BodyPhysics::prefilterInertia(float aspectYX, ffglex::FFGLScreenQuad& quad) {
    FieldPass pass(inertiaProgram, inertia);
    pass.texture(0, "physTex", physPair.current().texture()).set("aspYX", aspectYX).draw(quad);
}

void BodyPhysics::release() {
    physicsProgram.FreeGLResources();
    inertiaProgram.FreeGLResources();
    physPair.release();
    velocityPair.release();
    inertia.release();
}

}  // namespace fx
