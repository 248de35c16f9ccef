/*
 * Runs every field pass of a frame in a fixed order. The optional full-resolution chain of edge
 * smoothing and motion history runs first, and its output replaces the input for later passes. The
 * mask field follows (with the motion field drawn in the same pass), then the frame interval, the
 * body physics and, for large outputs, the inertia pre-filter. chainRan and revealWasActive carry
 * state between frames, so the smoothing and history restart their warm-up when they switch back
 * on.
 */
#include "framework/fields/helper_fields.h"

#include <algorithm>

#include "framework/glsl_constants.h"

namespace fx {

namespace {
// An Edge_Smooth at or below this counts as off, both for the chain and for easing the mask.
constexpr float kEdgeSmoothOn = 0.001f;
}  // namespace

bool HelperFields::buildPrograms() {
    return maskField.buildMaskPrograms(features.motionField) &&
           bodyPhysics.buildPrograms() &&
           smoothedInput.buildProgram() &&
           maskField.buildSmoothingProgram() &&
           (!features.genericInertia || bodyPhysics.buildInertiaProgram()) &&
           (!features.motionField || motionHistory.buildProgram());
}

bool HelperFields::ensureTargets(int width, int height) {
    if (maxTextureSize == 0)
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    // The physics signal grid is the field widened on every side.
    height = std::min(height, maxTextureSize - 2 * BodyPhysics::kSignalPadding);
    if (width == fieldWidth && height == fieldHeight && maskField.targetsExist())
        return true;
    fieldWidth = 0;
    fieldHeight = 0;
    if (!makeTargets(width, height))
        return false;
    fieldWidth = width;
    fieldHeight = height;
    // New targets hold no earlier frame, so the next interval falls back to the default instead of
    // spanning the gap.
    interval.forget();
    return true;
}

bool HelperFields::makeTargets(int width, int height) {
    return maskField.makeTargets(width, height) &&
           (!features.motionField || motionField.makeTargets(width, height)) &&
           bodyPhysics.makeTargets(width, height, features.genericInertia);
}

float HelperFields::smoothingFloor(const FieldSettings& settings) const {
    return fx::smoothingFloor(settings.edgeSmooth, interval.seconds());
}

void HelperFields::smoothedInputSize(const FFGLTextureStruct& hostInput, const FrameGeometry& geometry, int& width,
                                     int& height) const {
    // A zero side becomes 1. It is capped by the working size only when the frame is scaled, then
    // by the driver's maximum; for example, a scaled 1920 picture with a working width of 1280
    // gives 1280. The long long keeps a large FFUInt32 intact until it is narrowed.
    const auto side = [&](FFUInt32 picture, int working) {
        long long size = std::max<long long>(1, picture);
        if (geometry.scaled())
            size = std::min<long long>(size, working);
        return static_cast<int>(std::min<long long>(size, maxTextureSize));
    };
    // A host that claims a picture larger than its texture gets no larger target than the texture.
    width = side(std::min(hostInput.Width, hostInput.HardwareWidth), geometry.workingWidth);
    height = side(std::min(hostInput.Height, hostInput.HardwareHeight), geometry.workingHeight);
}

SmoothedInput::Targets HelperFields::prepareSmoothedInput(int width, int height) {
    const SmoothedInput::Targets targets = smoothedInput.prepare(width, height);
    if (targets == SmoothedInput::Targets::Remade) {
        // The history compares consecutive smoothed inputs: it starts again with them.
        motionHistory.releaseTargets();
        motionHistory.restartWarmUp();
    }
    return targets;
}

FrameInput HelperFields::runFullResolutionChain(const FFGLTextureStruct& hostInput, const FrameInput& input,
                                                const FieldSettings& settings, const FrameGeometry& geometry,
                                                ffglex::FFGLScreenQuad& quad, FramePerformance& performance) {
    const bool smoothing = settings.person && settings.edgeSmooth > kEdgeSmoothOn;
    // With neither smoothing nor the reveal wanted, the host's input passes through, and both
    // flags reset so that the next start restarts the warm-ups.
    if (!smoothing && !settings.revealActive) {
        chainRan = false;
        revealWasActive = false;
        return input;
    }
    // After frames without the chain, the stored smoothed and history frames are stale, so both
    // warm up again.
    if (!chainRan) {
        smoothedInput.restartWarmUp();
        motionHistory.restartWarmUp();
    }
    if (settings.revealActive && !revealWasActive)
        motionHistory.restartWarmUp();
    chainRan = true;
    revealWasActive = settings.revealActive;

    int width = 0;
    int height = 0;
    smoothedInputSize(hostInput, geometry, width, height);
    const SmoothedInput::Targets smoothedTargets = prepareSmoothedInput(width, height);
    // Without smoothed targets, the frame reads the host's input unsmoothed and no history runs.
    if (smoothedTargets == SmoothedInput::Targets::Failed)
        return input;
    // A driver pays for new memory where it is first written: the history's targets come a frame
    // after the smoothed input's, so that no frame makes both pairs.
    const bool historyWaits = smoothedTargets == SmoothedInput::Targets::Remade;
    if (settings.revealActive && historyWaits)
        motionHistory.waitForTargets();
    // The history runs only with the reveal on, the smoothed targets kept this frame, and its
    // program and targets ready.
    const bool historyReady = settings.revealActive && !historyWaits && motionHistory.makeReady(width, height);

    performance.startGroup(PassGroup::Stab);
    smoothedInput.run(input, smoothingFloor(settings), quad);
    if (historyReady) {
        performance.startGroup(PassGroup::Hist);
        motionHistory.run(smoothedInput, settings.motionSens, decayFactor(settings.motionDecay, interval.seconds()),
                          quad);
    }
    return {smoothedInput.newest().texture(), 1.0f, 1.0f};
}

FieldTextures HelperFields::run(const FFGLTextureStruct& hostInput, const FrameInput& input,
                                const FieldSettings& settings, double hostSeconds, const FrameGeometry& geometry,
                                const Viewport& host, ffglex::FFGLScreenQuad& quad, FramePerformance& performance) {
    FieldTextures made;
    made.input = runFullResolutionChain(hostInput, input, settings, geometry, quad, performance);

    performance.startGroup(PassGroup::Fields);
    // Edge_Smooth above the threshold eases the mask even without Person; otherwise a floor of 1
    // leaves the mask uneased.
    const float floor = settings.edgeSmooth > kEdgeSmoothOn ? smoothingFloor(settings) : 1.0f;
    maskField.run(made.input, {settings.maskMode, settings.lumaKey, floor}, quad, motion(),
                  {settings.motionSens, decayFactor(settings.motionDecay, interval.seconds())});
    // The interval is measured only here, so the smoothing floor and decay factors above use the
    // previous frame's interval.
    made.frameInterval = interval.measure(hostSeconds);
    performance.startGroup(PassGroup::State);
    bodyPhysics.run(maskField.field(), made.frameInterval, settings.inertia, quad);
    if (geometry.largeOutput && settings.inertia > kInertiaOnAbove && bodyPhysics.inertiaField().exists()) {
        performance.startGroup(PassGroup::Pre);
        // The pre-filter receives the host's height over its width, with the width kept at least 1
        // so that the division stays finite.
        bodyPhysics.prefilterInertia(static_cast<float>(host.height) / static_cast<float>(std::max(1, host.width)),
                                     quad);
    }

    made.mask = &maskField.field();
    made.motion = features.motionField ? &motionField.field() : nullptr;
    made.physics = &bodyPhysics.field();
    const RenderTarget* history = motionHistory.field();
    made.reveal = history != nullptr ? history->texture() : 0;
    made.inertia = geometry.largeOutput ? &bodyPhysics.inertiaField() : nullptr;
    return made;
}

}  // namespace fx
