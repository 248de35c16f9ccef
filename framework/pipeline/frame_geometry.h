// The sizes one frame works with: render scale, working size, field size.
#pragma once

namespace fx {

// "Render_Scale" option indexes.
enum RenderScaleOption { RenderScaleAuto = 0, RenderScaleFull = 1, RenderScale75 = 2, RenderScale50 = 3 };

// Below this scale the main pass draws into an intermediate target and is blitted up.
constexpr float kScaledBelow = 0.999f;
// Working pictures above this many pixels get the inertia pre-filter pass.
constexpr double kLargeOutputPixels = 4000000.0;
constexpr int kFieldWidth = 480;
constexpr int kMinWorkingSide = 16;
constexpr int kMinFieldHeight = 16;

// "Auto" (and any unknown option) keeps full resolution up to ~9.8 Mpixels, then brings the
// working picture back to 3840 x 2160 pixels.
float renderScale(int width, int height, int option);

// 480 x fieldHeight follows the aspect of the stored viewport.
int fieldHeight(int viewportWidth, int viewportHeight);

struct FrameGeometry {
    float scale = 1.0f;
    int workingWidth = 0;
    int workingHeight = 0;
    bool largeOutput = false;

    bool scaled() const { return scale < kScaledBelow; }
};

FrameGeometry frameGeometry(int hostWidth, int hostHeight, int renderScaleOption, bool genericInertia);

}  // namespace fx
