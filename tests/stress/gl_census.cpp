/*
 * Counts the GL objects alive in the current context by probing every name from 1 up to a given
 * highest with the glIs* queries, one tally per object kind, then sums, prints or compares those
 * tallies.
 */
#include "stress/gl_census.h"

#include <GL/glew.h>

#include <tuple>

namespace fx::stress {
namespace {

// One tuple of references to every tally, so equality compares all nine kinds member by member
// without listing them again.
auto fields(const GLObjectCount& c) {
    return std::tie(c.textures, c.framebuffers, c.renderbuffers, c.buffers, c.vertexArrays, c.programs, c.shaders,
                    c.samplers, c.queries);
}

}  // namespace

int GLObjectCount::total() const {
    return textures + framebuffers + renderbuffers + buffers + vertexArrays + programs + shaders + samplers + queries;
}

std::string GLObjectCount::describe() const {
    return std::to_string(total()) + " (textures " + std::to_string(textures) + ", framebuffers " +
           std::to_string(framebuffers) + ", renderbuffers " + std::to_string(renderbuffers) + ", buffers " +
           std::to_string(buffers) + ", vertex arrays " + std::to_string(vertexArrays) + ", programs " +
           std::to_string(programs) + ", shaders " + std::to_string(shaders) + ", samplers " +
           std::to_string(samplers) + ", queries " + std::to_string(queries) + ")";
}

bool GLObjectCount::operator==(const GLObjectCount& other) const { return fields(*this) == fields(other); }

GLObjectCount countLiveGLObjects(uint32_t highestName) {
    GLObjectCount count;
    // Name 0 is never an object, and names above highestName go uncounted; a name generated but
    // never bound is not yet an object to glIs*.
    for (GLuint name = 1; name <= highestName; ++name) {
        // Each kind has its own name space, so one name may count under several kinds.
        count.textures += glIsTexture(name) == GL_TRUE;
        count.framebuffers += glIsFramebuffer(name) == GL_TRUE;
        count.renderbuffers += glIsRenderbuffer(name) == GL_TRUE;
        count.buffers += glIsBuffer(name) == GL_TRUE;
        count.vertexArrays += glIsVertexArray(name) == GL_TRUE;
        count.programs += glIsProgram(name) == GL_TRUE;
        count.shaders += glIsShader(name) == GL_TRUE;
        count.samplers += glIsSampler(name) == GL_TRUE;
        count.queries += glIsQuery(name) == GL_TRUE;
    }
    return count;
}

}  // namespace fx::stress
