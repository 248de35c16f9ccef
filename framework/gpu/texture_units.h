// Every texture unit that passes share by name: the main pass's inputs (with the tiles' marks,
// which its tile draws add) and the mask field's input pass (with the motion field's state,
// which it reads in the same draw). Passes that bind only their own textures number them 0, 1, ...
#pragma once

#include "ffgl/ex/gl.h"

namespace fx::units {

// The main pass.
constexpr GLuint kInput = 0;
constexpr GLuint kMaskField = 1;
constexpr GLuint kMotionField = 3;
constexpr GLuint kPhysicsField = 5;
constexpr GLuint kRevealField = 6;
constexpr GLuint kTileMarks = 7;
constexpr GLuint kInertiaField = 15;

// The mask field's input pass.
constexpr GLuint kMaskInput = 0;
constexpr GLuint kPreviousMotion = 1;

}  // namespace fx::units
