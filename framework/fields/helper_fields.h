// The helper fields every frame derives from the input: the full-resolution chain (edge
// smoothing and motion history) and the 480-texel-wide mask, motion and body physics fields.
// Owns their programs and targets and keeps the field targets at the field size.
#pragma once

#include "ffgl/abi.h"
#include "ffgl/ex/screen_quad.h"
#include "framework/fields/body_physics.h"
#include "framework/fields/frame_interval.h"
#include "framework/fields/mask_field.h"
#include "framework/fields/motion_field.h"
#include "framework/fields/motion_history.h"
#include "framework/fields/smoothed_input.h"
#include "framework/gpu/viewport.h"
#include "framework/perf/frame_performance.h"
#include "framework/pipeline/frame_geometry.h"

namespace fx {

struct FieldFeatures {
    bool motionField = false;     // the effect offers motion
    bool genericInertia = false;  // the wrapper displaces the effect by the spring
};

// The parameter values the field passes use this frame.
struct FieldSettings {
    float maskMode = 0.0f;  // "Mask_Source" index; 2 for Scope "Full Frame"
    float lumaKey = 0.12f;
    bool person = false;  // Scope "Person"
    float edgeSmooth = 0.0f;
    bool revealActive = false;
    float motionSens = 0.6f;
    float motionDecay = 0.92f;
    float inertia = 0.0f;
};

// The textures the field passes made this frame: what the passes after them read.
struct FieldTextures {
    FrameInput input;  // the smoothed input when the full-resolution chain ran, else the host's
    const RenderTarget* mask = nullptr;
    const RenderTarget* motion = nullptr;   // nullptr: the effect has no motion field
    const RenderTarget* physics = nullptr;
    GLuint reveal = 0;                      // the motion history; 0 while there is none
    const RenderTarget* inertia = nullptr;  // the pre-filtered inertia, for large outputs only
    float frameInterval = 0.0f;             // this frame's, in seconds

    GLuint motionTexture() const { return motion != nullptr ? motion->texture() : 0; }
};

class HelperFields {
public:
    // Which optional fields the effect has; set once, before GL initialisation.
    void enable(const FieldFeatures& enabled) { features = enabled; }

    // The GL-initialisation builds, in their fixed order; false at the first failure.
    bool buildPrograms();

    // Makes every field target for width x height unless they already exist at that size. The
    // height is limited to what the driver can make. On failure the size is forgotten, so the
    // next frame makes them all again.
    bool ensureTargets(int width, int height);
    int width() const { return fieldWidth; }
    int height() const { return fieldHeight; }

    // Every field pass of the frame, each timed in its pass group: the full-resolution chain
    // (edge smoothing and, with the reveal on, the motion history) when either is wanted; the
    // mask and motion field; the frame interval and the physics; the inertia pre-filter for
    // large outputs. `input` is the host's input as the passes read it.
    FieldTextures run(const FFGLTextureStruct& hostInput, const FrameInput& input, const FieldSettings& settings,
                      double hostSeconds, const FrameGeometry& geometry, const Viewport& host,
                      ffglex::FFGLScreenQuad& quad, FramePerformance& performance);

    MaskField& mask() { return maskField; }
    MotionField* motion() { return features.motionField ? &motionField : nullptr; }
    BodyPhysics& physics() { return bodyPhysics; }

private:
    // Returns what later passes read as the input.
    FrameInput runFullResolutionChain(const FFGLTextureStruct& hostInput, const FrameInput& input,
                                      const FieldSettings& settings, const FrameGeometry& geometry,
                                      ffglex::FFGLScreenQuad& quad, FramePerformance& performance);
    bool makeTargets(int width, int height);
    // The smoothed input's size: the input's picture, limited to the working size when the
    // frame is scaled and to what the driver can make.
    void smoothedInputSize(const FFGLTextureStruct& hostInput, const FrameGeometry& geometry, int& width,
                           int& height) const;
    SmoothedInput::Targets prepareSmoothedInput(int width, int height);
    float smoothingFloor(const FieldSettings& settings) const;

    FieldFeatures features;
    MaskField maskField;
    MotionField motionField;
    BodyPhysics bodyPhysics;
    SmoothedInput smoothedInput;
    MotionHistory motionHistory;
    FrameInterval interval;
    int maxTextureSize = 0;  // the driver's, read with the first targets on a context
    int fieldWidth = 0;
    int fieldHeight = 0;
    bool chainRan = false;           // the full-resolution chain ran last frame
    bool revealWasActive = false;    // the reveal was active last frame
};

}  // namespace fx
