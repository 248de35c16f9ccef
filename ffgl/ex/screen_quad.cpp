/*
 * Builds a full-viewport quad of six vertices in one vertex array and one buffer. Initialise
 * uploads the interleaved uv and position data and records the attribute layout in the vertex
 * array, so Draw only binds that array and draws. Release deletes both names and zeroes them,
 * which makes calling it again harmless. The destructor calls Release only while
 * DroppedNames::Active() is false.
 */
#include "ffgl/ex/screen_quad.h"

#include <cstddef>
#include <utility>

#include "ffgl/ex/context_objects.h"
#include "ffgl/ex/scoped_bindings.h"

namespace ffglex {

namespace {

// Per vertex: u, v, x, y, z. Two counter-clockwise triangles; uv (0, 0) at the bottom left.
constexpr GLfloat kVertices[6][5] = {
    {0.0f, 0.0f, -1.0f, -1.0f, 0.0f}, {1.0f, 0.0f, 1.0f, -1.0f, 0.0f}, {0.0f, 1.0f, -1.0f, 1.0f, 0.0f},
    {1.0f, 0.0f, 1.0f, -1.0f, 0.0f},  {1.0f, 1.0f, 1.0f, 1.0f, 0.0f},  {0.0f, 1.0f, -1.0f, 1.0f, 0.0f},
};
// Five floats per vertex give a stride of 20 bytes.
constexpr GLsizei kStride = sizeof(kVertices[0]);
constexpr GLuint kPositionAttribute = 0;
constexpr GLuint kUVAttribute = 1;

// While a buffer is bound, glVertexAttribPointer takes a byte offset into that buffer in the form
// of a pointer.
const void* ByteOffset(std::size_t bytes) { return reinterpret_cast<const void*>(bytes); }

}  // namespace

FFGLScreenQuad::~FFGLScreenQuad() {
    if (!DroppedNames::Active())
        Release();
}

FFGLScreenQuad::FFGLScreenQuad(FFGLScreenQuad&& other) noexcept
    : vao(std::exchange(other.vao, 0)), vbo(std::exchange(other.vbo, 0)) {}

// The current names are deleted first; the other quad is left zeroed, so its destructor deletes
// nothing.
FFGLScreenQuad& FFGLScreenQuad::operator=(FFGLScreenQuad&& other) noexcept {
    if (this != &other) {
        Release();
        vao = std::exchange(other.vao, 0);
        vbo = std::exchange(other.vbo, 0);
    }
    return *this;
}

bool FFGLScreenQuad::Initialise() {
    // Calling Release first keeps a second Initialise from leaking the earlier names. If either
    // name comes back 0, both are freed and the call fails.
    Release();
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    if (vao == 0 || vbo == 0) {
        Release();
        return false;
    }
    ScopedVAOBinding vaoBinding(vao);
    // The buffer must be bound while glVertexAttribPointer runs, because the attribute captures
    // the bound GL_ARRAY_BUFFER into the vertex array's state.
    ScopedVBOBinding vboBinding(vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(kVertices), kVertices, GL_STATIC_DRAW);
    glEnableVertexAttribArray(kPositionAttribute);
    // Position is three floats that start after the two uv floats (offset 8 bytes); uv is two
    // floats at offset 0.
    glVertexAttribPointer(kPositionAttribute, 3, GL_FLOAT, GL_FALSE, kStride, ByteOffset(2 * sizeof(GLfloat)));
    glEnableVertexAttribArray(kUVAttribute);
    glVertexAttribPointer(kUVAttribute, 2, GL_FLOAT, GL_FALSE, kStride, ByteOffset(0));
    return true;
}

void FFGLScreenQuad::Draw() {
    // A quad that was never initialised, or has been released, draws nothing.
    if (vao == 0)
        return;
    ScopedVAOBinding vaoBinding(vao);
    glDrawArrays(GL_TRIANGLES, 0, 6);
}

void FFGLScreenQuad::Release() {
    if (vbo != 0)
        glDeleteBuffers(1, &vbo);
    if (vao != 0)
        glDeleteVertexArrays(1, &vao);
    vbo = 0;
    vao = 0;
}

}  // namespace ffglex
