// The software renderer the suites draw with: llvmpipe, or the Mesa driver GALLIUM_DRIVER names
// (softpipe, zink), whose name the renderer string carries.
#pragma once

#include <cstdlib>
#include <string>

namespace fx::support {

inline std::string selectedRendererName() {
    const char* named = std::getenv("GALLIUM_DRIVER");
    return named != nullptr && *named != '\0' ? named : "llvmpipe";
}

}  // namespace fx::support
