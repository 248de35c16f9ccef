// CPU model of one simulation step of a living debris piece, in single precision and in the
// order of the simulation program, against a mask field given as functions of uv.
#pragma once

#include <functional>

#include "framework/debris/material_table.h"

namespace fx::reference::debris {

struct Piece {
    float x = 0, y = 0, vx = 0, vy = 0;           // s0
    float life = 0, grav = 0, ang = 0, spin = 0;  // s1
    float size = 0, seed = 0, spawned = 0, lifeS = 0;  // s2
    float z = 0, vz = 0, tilt = 0, tspd = 0;      // s3
};

struct Field {
    std::function<float(float, float)> coverage = [](float, float) { return 0.0f; };  // r
    std::function<float(float, float)> smallBlur = [](float, float) { return 0.0f; };  // g
    std::function<float(float, float)> wideBlur = [](float, float) { return 0.0f; };   // b
    float bodyVx = 0, bodyVy = 0;  // the physics field's rg, the same everywhere
};

struct StepInputs {
    float dt = 1.0f / 60.0f;
    float aspect = 1.0f;
    float collide = 1.0f;  // mCollide
    float ground = 1.0f;   // mFloor
    float seed = 1.0f;
};

// The piece's hash of the simulation.
float h21(float x, float y);

// One step of piece `index`, which must be alive.
Piece stepLiving(Piece p, int index, const Material& m, const Field& field, const StepInputs& in);

}  // namespace fx::reference::debris
