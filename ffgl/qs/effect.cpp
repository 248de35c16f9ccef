#include "ffgl/qs/effect.h"

namespace ffglqs {
namespace {

// maxUV scales the quad's 0..1 uv to the part of the input texture that holds the picture.
const char kEffectVertexShader[] =
    "\n\t\t#version 410 core\n\t\tuniform vec2 maxUV;\n\n\t\tlayout( location = 0 ) in vec4 vPosition;"
    "\n\t\tlayout( location = 1 ) in vec2 vUV;\n\n\t\tout vec2 i_uv;\n\n\t\tvoid main()\n\t\t{"
    "\n\t\t\tgl_Position = vPosition;\n\t\t\ti_uv = vUV * maxUV;\n\t\t}\n\t";

const char kEffectInputHeader[] = "\n\t\tin vec2 i_uv;\n\t\tuniform sampler2D inputTexture;\n\t";

}  // namespace

Effect::Effect() : Plugin(kEffectVertexShader, kEffectInputHeader) {
    SetMinInputs(1);
    SetMaxInputs(1);
}

}  // namespace ffglqs
