// A vertex array with no attributes, for draws that make their vertices from their index.
// Move-only; the destructor frees it (see ffgl/ex/context_objects.h).
#pragma once

#include "ffgl/ex/gl.h"

namespace fx {

class VertexArray {
public:
    VertexArray() = default;
    ~VertexArray();
    VertexArray(VertexArray&& other) noexcept;
    VertexArray& operator=(VertexArray&& other) noexcept;

    // Kept when it exists; false when the driver gives no name.
    bool ensure();
    bool exists() const { return name != 0; }
    GLuint id() const { return name; }

private:
    void release();

    GLuint name = 0;
};

}  // namespace fx
