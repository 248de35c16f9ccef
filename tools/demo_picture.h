// The built-in picture of `ffgl-render --demo`, drawn by code so the demo needs no files.
#pragma once

#include "player/image_io.h"

namespace fx::tools {

// Straight-alpha RGBA: a half-transparent backdrop of gradients and shapes behind an opaque,
// soft-edged figure, so alpha-keyed features have a subject to find.
player::Image makeDemoPicture(int width, int height);

// The two pictures next to each other over a checkerboard, so transparency shows.
player::Image sideBySide(const player::Image& left, const player::Image& right);

}  // namespace fx::tools
