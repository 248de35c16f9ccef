#include "framework/fields/body_physics.h"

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
    return true;
}

void BodyPhysics::release() {
    physicsProgram.FreeGLResources();
    inertiaProgram.FreeGLResources();
    physPair.release();
    velocityPair.release();
    inertia.release();
}

}  // namespace fx
