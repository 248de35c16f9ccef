// The GL state a host expects back from every plug-in call that touches GL: the default
// state (no program, unit 0, nothing bound, blend/depth/cull off, default blend, depth and
// mask settings) with the host's framebuffer and viewport still in place; and what the plug-in
// wrote to the host's log meanwhile.
#pragma once

#include "ffgl/abi.h"

#include <string>
#include <vector>

namespace fx::player {

class HostContract {
public:
    HostContract(uint32_t hostFramebuffer, const FFGLViewportStruct& hostViewport)
        : hostFramebuffer_(hostFramebuffer), hostViewport_(hostViewport) {}

    // Reads the current context's state; one human-readable line per difference, empty when
    // the contract holds. Leaves the state as it found it.
    std::vector<std::string> violations() const;
    // What the plug-in sent to the host's log since the last look (player/plugin_log.h).
    static std::vector<std::string> pluginMessages();

private:
    uint32_t hostFramebuffer_;
    FFGLViewportStruct hostViewport_;
};

}  // namespace fx::player
