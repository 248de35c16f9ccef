/*
 * Holds the ten material rows, turns a row into the m* uniforms of a debris program, and writes
 * the GLSL prologue that names each shape. The prologue either fixes pieceShape to one shape's
 * constant, for a per-shape program, or points it at the mShape uniform, which setMaterialUniforms
 * fills with the same enum value.
 */
#include "framework/debris/material_table.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace fx {

namespace {

// In the order of PieceShape.
constexpr std::string_view kShapeNames[] = {"Chip", "Polygon", "Leaf", "Drop", "Cloud",
                                            "Star", "Streak",  "Grain", "Block"};
// A shape added to PieceShape without a name stops the build here, since glslShapeName indexes
// this array by the enum's value.
static_assert(std::size(kShapeNames) == kPieceShapeCount);

// One name for both the uniform setter and the prologue, so a program built for every shape reads
// the uniform that is actually set.
constexpr char kShapeUniform[] = "mShape";

// For example, shape 3 gives "kShapeDrop"; shape must lie within 0 to kPieceShapeCount - 1.
std::string glslShapeName(int shape) { return "kShape" + std::string(kShapeNames[shape]); }

using Shape = PieceShape;

}  // namespace

// clang-format off
const Material kMaterials[kMaterialCount] = {
    //  g     tau   inh  pop   spin flutA flutW str   exp  twk  add  life smin   smax   spawn drip q  turb shape            sizeBy rest  fric coll
    {  0.03f, 0.3f, 2.0f, 0.13f, 3.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.8f, 0.012f, 0.034f, 1.0f, 0.0f, 0.0f, 0.0f, Shape::Chip,     0.3f, 0.25f, 0.4f, 1.0f},  // Fragment
    {  4.9f, 2.5f, 1.2f, 0.35f, 6.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 2.2f, 0.012f, 0.03f,  1.0f, 0.0f, 0.0f, 0.0f, Shape::Polygon,  1.0f, 0.45f, 0.3f, 1.0f},  // Solid
    {  4.9f, 0.09f,1.4f, 0.2f,  1.5f, 0.28f,5.0f, 0.0f, 0.0f, 0.0f, 0.0f, 3.0f, 0.016f, 0.032f, 1.0f, 0.0f, 0.0f, 0.0f, Shape::Leaf,     0.5f, 0.1f,  0.6f, 1.0f},  // Leaf Paper
    {  4.9f, 1.5f, 1.3f, 0.45f, 0.0f, 0.0f, 0.0f, 0.12f,0.0f, 0.0f, 0.0f, 1.4f, 0.004f, 0.012f, 2.2f, 1.0f, 0.0f, 0.0f, Shape::Drop,    -1.0f, 0.05f, 0.25f,1.0f},  // Water
    {  4.9f, 0.9f, 0.9f, 0.15f, 0.0f, 0.0f, 0.0f, 0.25f,0.0f, 0.0f, 0.0f, 1.6f, 0.008f, 0.022f, 1.0f, 1.0f, 0.0f, 0.0f, Shape::Drop,    -0.5f, 0.0f,  0.9f, 1.0f},  // Viscous
    { -0.9f, 0.45f,0.8f, 0.1f,  0.8f, 0.0f, 0.0f, 0.0f, 2.2f, 0.0f, 0.5f, 2.0f, 0.02f,  0.045f, 1.2f, 0.0f, 0.0f, 0.25f, Shape::Cloud,    1.0f, 0.0f,  0.05f,1.0f},  // Gas Fire
    {  0.0f, 0.35f,0.7f, 0.08f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.006f, 0.016f, 1.6f, 0.0f, 0.0f, 0.05f, Shape::Star,     0.0f, 0.0f,  0.0f, 0.0f},  // Light
    {  2.2f, 0.7f, 1.6f, 0.3f,  0.0f, 0.0f, 0.0f, 0.35f,0.0f, 0.3f, 1.0f, 0.9f, 0.004f, 0.01f,  2.0f, 0.0f, 0.0f, 0.0f, Shape::Streak,  -0.3f, 0.5f,  0.2f, 1.0f},  // Sparks
    {  4.9f, 0.22f,1.1f, 0.15f, 0.0f, 0.0f, 0.0f, 0.05f,0.0f, 0.0f, 0.0f, 1.6f, 0.003f, 0.007f, 3.0f, 0.0f, 0.0f, 0.02f, Shape::Grain,    0.0f, 0.2f,  0.5f, 1.0f},  // Sand Dust
    {  3.0f, 0.6f, 1.0f, 0.12f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.2f, 0.008f, 0.02f,  1.2f, 0.0f, 1.0f, 0.0f, Shape::Block,    0.5f, 0.3f,  0.3f, 1.0f},  // Digital
};
// clang-format on

const Material& materialAt(int row) {
    // Out-of-range rows clamp: -2 gives row 0 (Fragment), 15 gives row 9 (Digital).
    return kMaterials[std::clamp(row, 0, kMaterialCount - 1)];
}

// Sets every field of the row by name on each call, so the program always holds the latest
// material's values.
void setMaterialUniforms(ffglex::FFGLShader& program, const Material& m, float collide) {
    program.Set("mG", m.g);
    program.Set("mTau", m.tau);
    program.Set("mInherit", m.inherit);
    program.Set("mPop", m.pop);
    program.Set("mSpin", m.spin);
    program.Set("mFlutA", m.flutA);
    program.Set("mFlutW", m.flutW);
    program.Set("mStretch", m.stretch);
    program.Set("mExpand", m.expand);
    program.Set("mTwinkle", m.twinkle);
    program.Set("mAdditive", m.additive);
    program.Set("mLife", m.life);
    program.Set("mSizeMin", m.sizeMin);
    program.Set("mSizeMax", m.sizeMax);
    program.Set("mSpawn", m.spawn);
    program.Set("mDrip", m.drip);
    program.Set("mQuant", m.quant);
    program.Set("mTurb", m.turb);
    // The enum's integer matches the kShape<name> constants that the prologue declares, so a
    // shader comparing pieceShape with kShapeLeaf matches when the row's shape is Leaf.
    program.Set(kShapeUniform, static_cast<int>(m.shape));
    program.Set("mSizeBy", m.sizeBy);
    program.Set("mRest", m.rest);
    program.Set("mFric", m.fric);
    // The row's factor scales the frame's Collide control: Light's 0 keeps collisions off however
    // high Collide is, while rows at 1 pass Collide unchanged.
    program.Set("mCollide", m.collide * collide);
}

std::string pieceShapePrologue(std::optional<PieceShape> shape) {
    std::string text;
    // Every program declares every shape constant, from "const int kShapeChip = 0;" up to
    // "kShapeBlock = 8".
    for (int s = 0; s < kPieceShapeCount; ++s)
        text += "const int " + glslShapeName(s) + " = " + std::to_string(s) + ";\n";
    // With a shape such as Drop the line is "#define pieceShape kShapeDrop"; without one it is
    // "#define pieceShape mShape", so the shape is read from the uniform at draw time.
    const std::string drawn = shape ? glslShapeName(static_cast<int>(*shape)) : std::string(kShapeUniform);
    return text + "#define pieceShape " + drawn + "\n";
}

}  // namespace fx
