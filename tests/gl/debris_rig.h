// A debris pass family on a real context with synthetic inputs: field textures made from
// functions of uv, a flat scene picture, pieces written straight into the state textures, and
// a host framebuffer the drawing pass writes.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "ffgl/ex/screen_quad.h"
#include "framework/debris/debris.h"
#include "gpu_gl_fixture.h"
#include "player/host_gl.h"
#include "reference/debris_model.h"
#include "shader_eval.h"

namespace fx::debristest {

using reference::debris::Piece;

// A 64 x 64 linear-filtered RGBA32F texture sampled from f at the texel centres.
void makeField(gltest::DataTexture& texture, const std::function<reference::library::Vec4(float, float)>& f);

class DebrisRig {
public:
    // The working size is the output size, or a part of it as with a render scale.
    DebrisRig(int width, int height, DebrisPrograms programs = DebrisPrograms::standard());
    DebrisRig(int workingWidth, int workingHeight, int outputWidth, int outputHeight,
              DebrisPrograms programs = DebrisPrograms::standard());
    ~DebrisRig();

    // False when the pass family could not prepare; else the scene is filled with `colour`.
    bool prepare(std::array<float, 4> colour);
    // Premultiplied RGBA8 rows, bottom first, of the working size.
    void setScene(const std::vector<uint8_t>& rgba);
    void setField(const reference::debris::Field& field);
    void setPiece(int index, const Piece& piece);
    // Every tile of the atlas holds this chip, as if each piece had broken off a flat picture.
    void fillAtlas(std::array<float, 4> colour) const;
    Piece piece(int index) const;
    std::vector<Piece> allPieces() const;
    // One active frame of a material row with the rig's fields and host viewport, prepared as
    // the frame pipeline prepares it: the passes, the drawing into the host framebuffer.
    void run(DebrisFrame frame, int materialRow);
    player::Image output() const { return host->read(); }
    // The last frame drawn again as one full-screen pass that visits every piece at every
    // pixel in piece order: the drawing as defined, for the pieces drawn where they are.
    player::Image referenceOutput(const DebrisFrame& frame, int materialRow);

    Debris debris;

private:
    int width, height;
    int outputWidth, outputHeight;
    RenderTarget* scene = nullptr;
    ffglex::FFGLScreenQuad quad;
    gltest::DataTexture mask, phys;
    std::unique_ptr<player::HostFramebuffer> host;
    ffglex::FFGLShader reference;
    std::unique_ptr<player::HostFramebuffer> referenceHost;
};

}  // namespace fx::debristest
