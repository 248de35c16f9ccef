/*
 * Chooses a frame's render scale from the "Render_Scale" option and the host size. It derives the
 * working size from that scale, with a floor of 16 pixels on each side, and flags large outputs
 * for the inertia pre-filter. It also gives the field height that keeps the 480-wide field at the
 * viewport's aspect.
 */
#include "framework/pipeline/frame_geometry.h"

#include <algorithm>
#include <cmath>

namespace fx {

namespace {
// 3840 x 2160 = 8,294,400 pixels, the size Auto scales large frames back to.
constexpr double kAutoTargetPixels = 3840.0 * 2160.0;
// Auto stays at full size while the scale would be at least 0.92. That holds up to 8,294,400 /
// 0.92² ≈ 9.8 million pixels.
constexpr double kAutoKeepFullAbove = 0.92;
}  // namespace

float renderScale(int width, int height, int option) {
    switch (option) {
        case RenderScaleFull: return 1.0f;
        case RenderScale75: return 0.75f;
        case RenderScale50: return 0.5f;
        default: break;
    }
    const double pixels = static_cast<double>(width) * static_cast<double>(height);
    // Empty or degenerate sizes (0 x 0, or a negative dimension) keep full scale.
    if (pixels <= 1.0)
        return 1.0f;
    // For 7680 x 4320 (33,177,600 pixels), r = sqrt(0.25) = 0.5, so the frame renders at half
    // size.
    const double r = std::sqrt(kAutoTargetPixels / pixels);
    return r < kAutoKeepFullAbove ? static_cast<float>(r) : 1.0f;
}

int fieldHeight(int viewportWidth, int viewportHeight) {
    // Both sides are clamped to at least 1. For 1920 x 1080, aspect 0.5625 gives lround(480 *
    // 0.5625) = 270, and the result never goes below kMinFieldHeight.
    const double aspect = static_cast<double>(std::max(1, viewportHeight)) / std::max(1, viewportWidth);
    return std::max(kMinFieldHeight, static_cast<int>(std::lround(kFieldWidth * aspect)));
}

FrameGeometry frameGeometry(int hostWidth, int hostHeight, int renderScaleOption, bool genericInertia) {
    FrameGeometry g;
    g.scale = renderScale(hostWidth, hostHeight, renderScaleOption);
    g.workingWidth = std::max(kMinWorkingSide, static_cast<int>(std::lround(static_cast<float>(hostWidth) * g.scale)));
    g.workingHeight = std::max(kMinWorkingSide, static_cast<int>(std::lround(static_cast<float>(hostHeight) * g.scale)));
    // Only effects that asked for generic inertia flag large outputs; with 0.5 scale on 7680 x
    // 4320, 3840 x 2160 is over 4,000,000 and flags.
    g.largeOutput = genericInertia &&
                    static_cast<double>(g.workingWidth) * static_cast<double>(g.workingHeight) > kLargeOutputPixels;
    return g;
}

}  // namespace fx
