/*
 * Runs body physics as two GPU passes per frame. A signal pass writes the mask's flow differences
 * and neighbourhood onto a padded grid. A physics pass then reads those grids with the previous
 * body and spring fields and writes the next ones. buildPrograms and makeTargets must succeed
 * before run; prefilterInertia also needs buildInertiaProgram and targets made with the inertia
 * field.
 */
#include "framework/fields/body_physics.h"

#include <utility>

#include "framework/gpu/framework_program.h"
#include "framework/gpu/pass_scope.h"
#include "framework/program_assembly.h"

namespace fx {

// The default takes the framework's physics_window text as the window functions.
BodyPhysics::BodyPhysics() : BodyPhysics(std::string(shaders::physics_window)) {}

BodyPhysics::BodyPhysics(std::string windowSignalText) : windowSignalText(std::move(windowSignalText)) {}

bool BodyPhysics::buildPrograms() {
    // windowSignalText is spliced into the physics program as its "window" piece; the physics
    // program is built only if the signal program built.
    return buildFrameworkProgram(signalProgram, programText(shaders::programs::physics_signal())) &&
           buildFrameworkProgram(physicsProgram,
                                 programText(shaders::programs::physics(), {{"window", windowSignalText}}));
}

bool BodyPhysics::buildInertiaProgram() {
    return buildFrameworkProgram(inertiaProgram, programText(shaders::programs::inertia_prefilter()));
}

bool BodyPhysics::makeTargets(int width, int height, bool withInertiaField) {
    // For example, a 160 x 90 field with padding 1 gives a 162 x 92 grid.
    const int gridWidth = width + 2 * kSignalPadding;
    const int gridHeight = height + 2 * kSignalPadding;
    // The || chain stops at the first failure; the physics framebuffer is only created here,
    // because run attaches the pairs' next targets to it each frame.
    if (!phys.create(width, height, TargetFormat::RGBA16F) ||
        !velocity.create(width, height, TargetFormat::RGBA16F) ||
        !signal.create(gridWidth, gridHeight, TargetFormat::RGBA32F) ||
        !neighbours.create(gridWidth, gridHeight, TargetFormat::RGBA32F) ||
        !signalOutputs.create() || !signalOutputs.attach({signal, neighbours}) ||
        !physicsOutputs.create() ||
        (withInertiaField && !inertia.create(width, height, TargetFormat::RGBA16F)))
        return false;
    inertia.clear(0, 0, 0, 0);
    return true;
}

void BodyPhysics::run(const RenderTarget& maskField, float dt, float inertiaStrength, ffglex::FFGLScreenQuad& quad) {
    // The texel steps come from the physics field's own size.
    const float width = static_cast<float>(phys.current().width());
    const float height = static_cast<float>(phys.current().height());
    const float padding = static_cast<float>(kSignalPadding);
    {
        // Both padded grids are written by one draw through signalOutputs.
        PassScope pass(signalProgram, signalOutputs);
        pass.texture(0, "fieldTex", maskField.texture())
            .texture(1, "physVTex", velocity.current().texture())
            .texture(2, "physTex", phys.current().texture())
            .set("fieldTexel", 1.0f / width, 1.0f / height)
            .set("signalPadding", kSignalPadding)
            .draw(quad);
    }
    // Both pairs exist at one size, so this fails only if the driver refuses the pair: the
    // physics then holds still rather than draw elsewhere.
    if (!physicsOutputs.attach({velocity.next(), phys.next()}))
        return;
    {
        // signalMap is a scale and an offset from field coordinates into the padded grid: with
        // width 160 and padding 1 they are 160/162 and 1/162, so the field's texels land on the
        // grid's inner texels.
        PassScope pass(physicsProgram, physicsOutputs);
        pass.texture(0, "fieldTex", maskField.texture())
            .texture(1, "physTex", phys.current().texture())
            .texture(2, "physVTex", velocity.current().texture())
            .texture(3, "signalTex", signal.texture())
            .texture(4, "neighbourTex", neighbours.texture())
            .set("fieldTexel", 1.0f / width, 1.0f / height)
            .set("signalMap", width / (width + 2.0f * padding), height / (height + 2.0f * padding),
                 padding / (width + 2.0f * padding), padding / (height + 2.0f * padding))
            .set("signalPadding", kSignalPadding)
            .set("dt", dt)
            .set("warm", phys.warm())
            .set("inertia", inertiaStrength)
            .draw(quad);
    }
    // Both pairs advance after the draw, so next frame's current() is what this pass wrote and the
    // next attach targets the other members.
    phys.advance();
    velocity.advance();
}

void BodyPhysics::prefilterInertia(float aspectYX, ffglex::FFGLScreenQuad& quad) {
    // Draws straight into the inertia target, reading the displacement that the last run left
    // current.
    PassScope pass(inertiaProgram, inertia);
    pass.texture(0, "physTex", phys.current().texture()).set("aspYX", aspectYX).draw(quad);
}

}  // namespace fx
