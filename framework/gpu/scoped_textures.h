// Binds 2D textures on several units for one pass; on scope exit every unit it used is empty
// again and unit 0 is the active one.
#pragma once

#include <initializer_list>
#include <vector>

#include "ffgl/ex/gl.h"

namespace fx {

struct TextureOnUnit {
    GLuint unit;
    GLuint texture;
};

class ScopedTextures {
public:
    ScopedTextures(std::initializer_list<TextureOnUnit> bindings) : units(bindings) {
        for (const TextureOnUnit& b : units) {
            glActiveTexture(GL_TEXTURE0 + b.unit);
            glBindTexture(GL_TEXTURE_2D, b.texture);
        }
        glActiveTexture(GL_TEXTURE0);
    }
    ~ScopedTextures() {
        for (const TextureOnUnit& b : units) {
            glActiveTexture(GL_TEXTURE0 + b.unit);
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        glActiveTexture(GL_TEXTURE0);
    }
    ScopedTextures(const ScopedTextures&) = delete;
    ScopedTextures& operator=(const ScopedTextures&) = delete;

private:
    std::vector<TextureOnUnit> units;
};

}  // namespace fx
