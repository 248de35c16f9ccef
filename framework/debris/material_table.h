// The ten debris materials: how pieces of each one move (simulation columns) and look
// (drawing columns).
#pragma once

#include <optional>
#include <string>

#include "ffgl/ex/shader.h"

namespace fx {

// How a piece is drawn. The debris programs know each shape as kShape<name> (kShapeDrop),
// from pieceShapePrologue.
enum class PieceShape { Chip, Polygon, Leaf, Drop, Cloud, Star, Streak, Grain, Block };
inline constexpr int kPieceShapeCount = static_cast<int>(PieceShape::Block) + 1;

struct Material {
    // Simulation.
    float g;        // gravity, picture heights / s^2; 0 <= g < 0.5 floats slowly, < 0 rises
    float tau;      // air-drag time constant of a middle-sized piece, s
    float inherit;  // share of the body's velocity a piece takes along
    float pop;      // push out of the silhouette
    float spin;
    float flutA;    // drawing: flutter amplitude
    float flutW;    // drawing: flutter angular frequency
    float stretch;  // drawing
    float expand;   // drawing
    float twinkle;  // drawing
    float additive; // drawing
    float life;     // seconds
    float sizeMin;  // radius, picture heights
    float sizeMax;
    float spawn;    // spawn-rate factor
    float drip;     // non-zero: drips from still, downward-facing edges
    float quant;    // drawing: snap to a grid of the piece's size
    float turb;     // random walk
    PieceShape shape;  // drawing
    float sizeBy;   // how body speed moves the size towards sizeMax (> 0) or sizeMin (< 0)
    float rest;     // restitution
    float fric;     // friction
    float collide;  // 0: never touches anything
};

inline constexpr int kMaterialCount = 10;

// Rows in the order of the "Material" labels from "Fragment" to "Digital".
extern const Material kMaterials[kMaterialCount];

// The row's values; rows outside the table give the nearest row.
const Material& materialAt(int row);

// Sets every m* uniform of the bound program from the row; mCollide is the row's factor
// times "Collide".
void setMaterialUniforms(ffglex::FFGLShader& program, const Material& material, float collide);

// The GLSL in front of a debris program: the shapes' constants and pieceShape, the shape that
// the program draws, or the material's shape uniform in a program for every shape.
std::string pieceShapePrologue(std::optional<PieceShape> shape);

}  // namespace fx
