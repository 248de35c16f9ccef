// The built-in picture of `ffgl-render --demo`, drawn by code so the demo needs no files.
#pragma once

#include "player/image_io.h"

namespace fx::tools {

// Straight-alpha RGBA: a half-transparent backdrop of gradients and shapes behind an opaque,
// soft-edged figure, so alpha-keyed features have a subject to find. Over time the figure
// walks and sways and the backdrop's disc circles, so motion-driven features have something
// to follow; time 0 is the still picture.
player::Image makeDemoPicture(int width, int height, double seconds = 0.0);

// The two pictures next to each other over a checkerboard, so transparency shows.
player::Image sideBySide(const player::Image& left, const player::Image& right);

}  // namespace fx::tools
