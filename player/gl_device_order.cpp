/*
 * Turns the renderer choice and the listed EGL devices into the ordered display candidates that
 * the EGL context code tries.
 */
#include "player/gl_device_order.h"

namespace fx::player {

std::vector<EglDisplayCandidate> eglDisplayOrder(const std::vector<EglDeviceInfo>& devices, GLRenderer renderer) {
    using Kind = EglDisplayCandidate::Kind;
    std::vector<EglDisplayCandidate> order;
    // Example: devices [hardware, software, hardware] under Auto give Device 0, Device 2,
    // Surfaceless, Software; GLRenderer::Software gives only Software.
    if (renderer == GLRenderer::Auto) {
        for (size_t i = 0; i < devices.size(); ++i)
            if (!devices[i].isSoftware()) order.push_back({Kind::Device, static_cast<int>(i)});
        order.push_back({Kind::Surfaceless});
    }
    order.push_back({Kind::Software});
    return order;
}

bool parseGLRenderer(const std::string& text, GLRenderer& renderer) {
    // The match is exact and case-sensitive; on false, renderer keeps its old value.
    if (text == "auto") renderer = GLRenderer::Auto;
    else if (text == "software") renderer = GLRenderer::Software;
    else return false;
    return true;
}

}  // namespace fx::player
