// The host side shared by the fuzzer and the soaks, beside the loaded module (player::ModuleHost):
// the seats where a host draws, and the faults a run finds.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ffgl/abi.h"
#include "player/host_gl.h"
#include "player/module_host.h"

namespace fx::stress {

// A host framebuffer and the viewport the host sets on it before each call into the plug-in.
class HostSeat {
public:
    static std::unique_ptr<HostSeat> create(int width, int height, std::string& error);

    void setViewport(const FFGLViewportStruct& viewport) { viewport_ = viewport; }
    const FFGLViewportStruct& viewport() const { return viewport_; }
    uint32_t framebuffer() const { return framebuffer_->id(); }

    // Binds the framebuffer and sets the viewport as a host does before a call. GL clamps or
    // refuses extreme viewports: the host's own errors are drained so they are not blamed on
    // the plug-in, and the viewport GL holds is what the plug-in must leave.
    void bind();
    void clear();
    std::vector<std::string> contractViolations() const;

private:
    explicit HostSeat(std::unique_ptr<player::HostFramebuffer> framebuffer);
    std::unique_ptr<player::HostFramebuffer> framebuffer_;
    FFGLViewportStruct viewport_;
    FFGLViewportStruct applied_;
};

// Faults found by a run, with the first few kept word for word.
class FaultLog {
public:
    void add(const std::string& fault);
    bool empty() const { return count_ == 0; }
    size_t count() const { return count_; }
    // The kept faults, one a line, and how many more there were.
    std::string summary() const;

private:
    static constexpr size_t kKept = 20;
    std::vector<std::string> kept_;
    size_t count_ = 0;
};

}  // namespace fx::stress
