/*
 * Counts the GL objects alive on the current context by kind, so that the counts before and after
 * a fuzzing run can be compared. countLiveGLObjects first creates and deletes one object of each
 * kind to learn a ceiling for names, then asks the glIs* functions about every name from 1 up to
 * it. GLObjectCount sums, describes and compares the nine per-kind counts.
 */
#include "tools/stress/gl_census.h"

#include <GL/glew.h>

#include <algorithm>
#include <tuple>

namespace fx::stress {
namespace {

// std::tie of all nine counts gives operator== a field-by-field comparison; a new kind needs
// adding here as well as to total() and describe().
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

namespace {

// Some drivers hand out names above the highest one ever used, others the lowest free one:
// probe up to the next name each kind would get, and never less than a floor.
GLuint probeCeiling() {
    // Every probe object is deleted again before the scan, so the probe adds nothing to the count.
    GLuint names[7] = {};
    glGenTextures(1, &names[0]);
    glGenFramebuffers(1, &names[1]);
    glGenRenderbuffers(1, &names[2]);
    glGenBuffers(1, &names[3]);
    glGenVertexArrays(1, &names[4]);
    glGenSamplers(1, &names[5]);
    glGenQueries(1, &names[6]);
    // Programs get no probe of their own; in GL they share one name space with shaders.
    const GLuint shader = glCreateShader(GL_VERTEX_SHADER);
    glDeleteTextures(1, &names[0]);
    glDeleteFramebuffers(1, &names[1]);
    glDeleteRenderbuffers(1, &names[2]);
    glDeleteBuffers(1, &names[3]);
    glDeleteVertexArrays(1, &names[4]);
    glDeleteSamplers(1, &names[5]);
    glDeleteQueries(1, &names[6]);
    glDeleteShader(shader);
    // Example: if the highest probe name is 57, the scan still covers 1..4096; if a texture probe
    // returned 9000, it covers 1..9000.
    return std::max({GLuint{4096}, shader, names[0], names[1], names[2], names[3], names[4], names[5], names[6]});
}

}  // namespace

GLObjectCount countLiveGLObjects() {
    GLObjectCount count;
    const GLuint highestName = probeCeiling();
    // Name 0 is skipped. Each name is tested against all nine kinds, so one number used by, say, a
    // texture and a buffer counts once in each.
    for (GLuint name = 1; name <= highestName; ++name) {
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
