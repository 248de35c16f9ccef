// Frame timing for `ffgl-render --benchmark`: the plug-in against reference passes of the same
// size, measured in the same process, each frame finished before the clock stops (the software
// renderer drops passes that are never flushed).
#pragma once

#include <functional>
#include <memory>

#include "ffgl/abi.h"

namespace fx::tools {

// Median milliseconds of `frames` finished frames; nullopt-like -1 when a frame fails.
double medianFrameMilliseconds(const std::function<bool()>& drawFrame, int frames);

// A baseline: one full-screen pass from the input into the bound framebuffer.
class ReferencePass {
public:
    // One filtered read per pixel.
    static std::unique_ptr<ReferencePass> copy();
    // What a typical one-pass posterize filter costs: ten reads per pixel (the pixel and a 3x3
    // neighbourhood for its edges), quantised levels, dark edges.
    static std::unique_ptr<ReferencePass> poster();
    ~ReferencePass();
    ReferencePass(const ReferencePass&) = delete;
    ReferencePass& operator=(const ReferencePass&) = delete;

    void draw(uint32_t texture) const;

private:
    static std::unique_ptr<ReferencePass> create(const char* fragmentText);
    ReferencePass(uint32_t program, uint32_t vertexArray) : program_(program), vertexArray_(vertexArray) {}
    uint32_t program_;
    uint32_t vertexArray_;
};

}  // namespace fx::tools
