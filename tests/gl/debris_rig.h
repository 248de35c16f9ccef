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
    // Working size and output size.
    DebrisRig(int width, int height, DebrisPrograms programs = DebrisPrograms::standard());
    ~DebrisRig();

    // False when the pass family could not prepare; the scene is then filled with `scene`.
    bool prepare(std::array<float, 4> scene);
    void setField(const reference::debris::Field& field);
    void setPiece(int index, const Piece& piece);
    Piece piece(int index) const;
    std::vector<Piece> allPieces() const;
    // One active frame with the rig's fields and host viewport: the passes, the drawing into
    // the host framebuffer.
    void run(DebrisFrame frame);
    player::Image output() const { return host->read(); }

    Debris debris;

private:
    int width, height;
    ffglex::FFGLScreenQuad quad;
    gltest::DataTexture mask, phys;
    std::unique_ptr<player::HostFramebuffer> host;
};

}  // namespace fx::debristest
