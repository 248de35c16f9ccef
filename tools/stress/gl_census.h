// Counts the live GL objects of the current context by probing names, so a test can see that
// whatever a plug-in made is gone again.
#pragma once

#include <cstdint>
#include <string>

namespace fx::stress {

struct GLObjectCount {
    int textures = 0;
    int framebuffers = 0;
    int renderbuffers = 0;
    int buffers = 0;
    int vertexArrays = 0;
    int programs = 0;
    int shaders = 0;
    int samplers = 0;
    int queries = 0;

    int total() const;
    std::string describe() const;
    bool operator==(const GLObjectCount& other) const;
    bool operator!=(const GLObjectCount& other) const { return !(*this == other); }
};

// Probes every name that can be in use, of every object kind. Leaves no GL error behind.
GLObjectCount countLiveGLObjects();

}  // namespace fx::stress
