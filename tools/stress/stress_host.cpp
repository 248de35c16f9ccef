/*
 * Implements the host seat, a framebuffer and the viewport set on it before each plug-in call, and
 * the fault log that collects what a run finds. bind records the viewport GL actually holds in
 * applied_, and contractViolations checks GL state against the framebuffer and applied_, so bind
 * must come just before the plug-in call being checked.
 */
#include "tools/stress/stress_host.h"

#include <GL/glew.h>

#include "player/host_contract.h"

namespace fx::stress {

std::unique_ptr<HostSeat> HostSeat::create(int width, int height, std::string& error) {
    std::unique_ptr<player::HostFramebuffer> framebuffer = player::HostFramebuffer::create(width, height, error);
    if (!framebuffer) return nullptr;
    return std::unique_ptr<HostSeat>(new HostSeat(std::move(framebuffer)));
}

// applied_ starts equal to the framebuffer's own viewport, which relies on framebuffer_ and
// viewport_ being declared before it.
HostSeat::HostSeat(std::unique_ptr<player::HostFramebuffer> framebuffer)
    : framebuffer_(std::move(framebuffer)), viewport_(framebuffer_->viewport()), applied_(viewport_) {}

void HostSeat::bind() {
    framebuffer_->bind();
    glViewport(static_cast<GLint>(viewport_.x), static_cast<GLint>(viewport_.y), static_cast<GLsizei>(viewport_.width),
               static_cast<GLsizei>(viewport_.height));
    // Clears every pending error, including any a refused viewport raised here, so the next check
    // sees only the plug-in's.
    while (glGetError() != GL_NO_ERROR) {
    }
    GLint held[4] = {};
    glGetIntegerv(GL_VIEWPORT, held);
    // GL_VIEWPORT reads back x, y, width, height, which may differ from viewport_ once GL has
    // clamped it.
    applied_ = {static_cast<uint32_t>(held[0]), static_cast<uint32_t>(held[1]), static_cast<uint32_t>(held[2]),
                static_cast<uint32_t>(held[3])};
}

void HostSeat::clear() {
    framebuffer_->clear(0.2f, 0.4f, 0.6f, 1.0f);
    bind();
}

std::vector<std::string> HostSeat::contractViolations() const {
    return player::HostContract(framebuffer_->id(), applied_).violations();
}

void FaultLog::add(const std::string& fault) {
    // Only the first kKept (20) faults are stored, while count_ keeps counting all of them.
    if (kept_.size() < kKept) kept_.push_back(fault);
    ++count_;
}

std::string FaultLog::summary() const {
    std::string text;
    for (const std::string& fault : kept_) text += fault + "\n";
    // With 25 faults this gives 20 lines, then "... and 5 more".
    if (count_ > kept_.size()) text += "... and " + std::to_string(count_ - kept_.size()) + " more\n";
    return text;
}

}  // namespace fx::stress
