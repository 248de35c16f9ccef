// Frame timing for `ffgl-render --benchmark`: the plug-in against a plain copy pass of the same
// size, measured in the same process, each frame finished before the clock stops (the software
// renderer drops passes that are never flushed).
#pragma once

#include <functional>
#include <memory>

#include "ffgl/abi.h"

namespace fx::tools {

// Median milliseconds of `frames` finished frames; nullopt-like -1 when a frame fails.
double medianFrameMilliseconds(const std::function<bool()>& drawFrame, int frames);

// The baseline: one filtered read per pixel from the input into the bound framebuffer.
class CopyPass {
public:
    static std::unique_ptr<CopyPass> create();
    ~CopyPass();
    CopyPass(const CopyPass&) = delete;
    CopyPass& operator=(const CopyPass&) = delete;

    void draw(uint32_t texture) const;

private:
    CopyPass(uint32_t program, uint32_t vertexArray) : program_(program), vertexArray_(vertexArray) {}
    uint32_t program_;
    uint32_t vertexArray_;
};

}  // namespace fx::tools
