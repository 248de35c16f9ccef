// Which EGL displays a headless host tries, in order, for the renderer the user asked for:
// what a headless GL tool does, kept apart from EGL so its order can be tested anywhere.
#pragma once

#include <string>
#include <vector>

namespace fx::player {

enum class GLRenderer {
    Auto,      // a GPU when there is one, else the software renderer
    Software,  // Mesa's software renderer (llvmpipe), the same pictures on every machine
};

// An EGL device as EGL_EXT_device_enumeration lists it, told apart by its extensions.
struct EglDeviceInfo {
    std::string extensions;  // eglQueryDeviceStringEXT(EGL_EXTENSIONS)
    bool isSoftware() const { return extensions.find("EGL_MESA_device_software") != std::string::npos; }
};

struct EglDisplayCandidate {
    enum class Kind {
        Device,       // EGL_PLATFORM_DEVICE_EXT on one hardware device
        Surfaceless,  // Mesa's surfaceless platform: the GPU Mesa finds, else its software renderer
        Software,     // the surfaceless platform held to the software renderer
    };
    Kind kind;
    int device = -1;  // index into the device list, for Kind::Device

    bool operator==(const EglDisplayCandidate& other) const { return kind == other.kind && device == other.device; }
};

// Hardware devices first, through the device platform, then Mesa's surfaceless platform, and
// the software renderer last; only the software renderer for GLRenderer::Software.
std::vector<EglDisplayCandidate> eglDisplayOrder(const std::vector<EglDeviceInfo>& devices, GLRenderer renderer);

// "auto" or "software"; false for anything else.
bool parseGLRenderer(const std::string& text, GLRenderer& renderer);

}  // namespace fx::player
