/*
 * Opens and owns the GLFW window with an OpenGL 4.1 core context over EGL, and turns its callbacks
 * into a queue of key and pointer events that the live loop drains frame by frame. The window's
 * user pointer leads each static callback back to the PlayWindow. Callbacks fill events_, pointer_
 * and the cached sizes while handleEvents runs. takeKeys removes the key events queued ahead of
 * the first pointer event, and takePointerEvent gives one pointer state per call, holding back for
 * kSettleFrames calls after a release. open sizes the window from the picture and can start full
 * screen on a chosen monitor, and toggleFullScreen remembers the windowed place to return to.
 */
#include "tools/play/play_window.h"

#include "player/gl_context.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>

namespace fx::tools {

namespace {

std::string lastGlfwError() {
    const char* description = nullptr;
    // glfwGetError hands back the latest error's description, or null when there is none.
    glfwGetError(&description);
    return description ? description : "unknown reason";
}

// Room for the panel beside a small picture, and no larger than a laptop's screen.
void windowSizeFor(int pictureWidth, int pictureHeight, int& width, int& height) {
    // fit only shrinks, to within 1280x720, and grow only widens, to at least 960. A 640x360
    // picture gives fit 1 and grow 1.5, so 960x540. A 1920x1080 picture gives fit 0.667 and grow
    // 1, so 1280x720.
    const double fit = std::min({1.0, 1280.0 / pictureWidth, 720.0 / pictureHeight});
    const double grow = std::max(1.0, 960.0 / (pictureWidth * fit));
    width = static_cast<int>(std::lround(pictureWidth * fit * grow));
    // The height is at least 700 pixels whatever the picture, so the panel has room for rows.
    height = std::max(700, static_cast<int>(std::lround(pictureHeight * fit * grow)));
}

// The monitor most of the window is on.
GLFWmonitor* monitorOf(GLFWwindow* window) {
    int x = 0, y = 0, width = 0, height = 0, count = 0;
    glfwGetWindowPos(window, &x, &y);
    glfwGetWindowSize(window, &width, &height);
    GLFWmonitor** monitors = glfwGetMonitors(&count);
    // The primary monitor is kept when the window overlaps none.
    GLFWmonitor* best = glfwGetPrimaryMonitor();
    int bestArea = 0;
    for (int i = 0; i < count; ++i) {
        int mx = 0, my = 0;
        glfwGetMonitorPos(monitors[i], &mx, &my);
        const GLFWvidmode* mode = glfwGetVideoMode(monitors[i]);
        // For a monitor the window does not touch, the overlap comes out negative and is clamped
        // to 0 below.
        const int overlapWidth = std::min(x + width, mx + mode->width) - std::max(x, mx);
        const int overlapHeight = std::min(y + height, my + mode->height) - std::max(y, my);
        const int area = std::max(0, overlapWidth) * std::max(0, overlapHeight);
        // The comparison is strict, so among equal overlaps the first monitor listed wins.
        if (area > bestArea) best = monitors[i], bestArea = area;
    }
    return best;
}

}  // namespace

std::unique_ptr<PlayWindow> PlayWindow::open(int pictureWidth, int pictureHeight, std::optional<int> monitor,
                                             bool fullScreen, std::string& error) {
    if (!glfwInit()) {
        error = "cannot open a window: " + lastGlfwError();
        return nullptr;
    }
    GLFWmonitor* target = nullptr;
    if (monitor) {
        int count = 0;
        GLFWmonitor** monitors = glfwGetMonitors(&count);
        // The index must be below the count, so --monitor 2 on a display with two monitors is
        // refused as "0 to 1".
        if (*monitor >= count) {
            error = "--monitor " + std::to_string(*monitor) + ": this display has " + std::to_string(count) +
                    " monitor" + (count == 1 ? "" : "s") + " (0 to " + std::to_string(count - 1) + ")";
            // Each failure after glfwInit terminates GLFW again before returning null.
            glfwTerminate();
            return nullptr;
        }
        target = monitors[*monitor];
    } else if (fullScreen) {
        target = glfwGetPrimaryMonitor();
    }
    // EGL, as the headless host: this project's Linux module names its context through EGL.
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 1);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    int width = 0, height = 0;
    // The window is first made at the picture-based size. Full screen is switched on afterwards.
    windowSizeFor(pictureWidth, pictureHeight, width, height);
    GLFWwindow* window = glfwCreateWindow(width, height, "ffgl-play", nullptr, nullptr);
    if (!window) {
        error = "cannot open a window with OpenGL 4.1: " + lastGlfwError();
        glfwTerminate();
        return nullptr;
    }
    // The context must be current before the GL entry points are loaded.
    glfwMakeContextCurrent(window);
    if (!player::loadHostGLEntryPoints(error)) {
        glfwDestroyWindow(window);
        glfwTerminate();
        return nullptr;
    }
    // The input's clock paces the frames, not the display's refresh.
    glfwSwapInterval(0);
    // The PlayWindow exists before the switch to full screen, so its size callbacks record the new
    // sizes.
    std::unique_ptr<PlayWindow> play(new PlayWindow(window));
    if (target) {
        int x = 0, y = 0;
        glfwGetMonitorPos(target, &x, &y);
        // The window is moved onto the target first, because toggleFullScreen picks the monitor
        // the window mostly covers.
        glfwSetWindowPos(window, x, y);
        play->toggleFullScreen();
    }
    return play;
}

PlayWindow::PlayWindow(GLFWwindow* window) : window_(window) {
    // Every static callback finds this object through the user pointer.
    glfwSetWindowUserPointer(window, this);
    glfwSetKeyCallback(window, keyPressed);
    glfwSetCursorPosCallback(window, pointerMoved);
    glfwSetMouseButtonCallback(window, buttonChanged);
    // The initial sizes are read once. After that, the callbacks keep them current.
    glfwGetFramebufferSize(window, &framebufferWidth_, &framebufferHeight_);
    glfwGetWindowSize(window, &windowWidth_, &windowHeight_);
    glfwSetFramebufferSizeCallback(window, framebufferResized);
    glfwSetWindowSizeCallback(window, windowResized);
}

PlayWindow::~PlayWindow() {
    glfwDestroyWindow(window_);
    glfwTerminate();
}

void PlayWindow::keyPressed(GLFWwindow* window, int key, int, int action, int) {
    auto& play = *static_cast<PlayWindow*>(glfwGetWindowUserPointer(window));
    // Only presses are queued. Repeats and releases are ignored.
    if (action != GLFW_PRESS) return;
    play.events_.push_back({std::nullopt, key});
    play.lastEventIsMove_ = false;
}

void PlayWindow::pointerMoved(GLFWwindow* window, double x, double y) {
    auto& play = *static_cast<PlayWindow*>(glfwGetWindowUserPointer(window));
    play.pointer_.x = x, play.pointer_.y = y;
    // Moves in a row are one move: only a button change needs a frame of its own.
    if (play.lastEventIsMove_ && !play.events_.empty()) play.events_.back().pointer = play.pointer_;
    else play.events_.push_back({play.pointer_, 0});
    play.lastEventIsMove_ = true;
}

void PlayWindow::buttonChanged(GLFWwindow* window, int button, int action, int) {
    auto& play = *static_cast<PlayWindow*>(glfwGetWindowUserPointer(window));
    // Only the first three buttons are tracked, matching the panel's three MouseDown entries.
    if (button < 0 || button > 2) return;
    play.pointer_.buttons[button] = action == GLFW_PRESS;
    // A button change always gets its own event carrying the full pointer state.
    play.events_.push_back({play.pointer_, 0});
    play.lastEventIsMove_ = false;
}

void PlayWindow::framebufferResized(GLFWwindow* window, int width, int height) {
    auto& play = *static_cast<PlayWindow*>(glfwGetWindowUserPointer(window));
    play.framebufferWidth_ = width, play.framebufferHeight_ = height;
}

void PlayWindow::windowResized(GLFWwindow* window, int width, int height) {
    auto& play = *static_cast<PlayWindow*>(glfwGetWindowUserPointer(window));
    play.windowWidth_ = width, play.windowHeight_ = height;
}

std::optional<PointerState> PlayWindow::takePointerEvent() {
    // A key at the front blocks pointer events until takeKeys removes it.
    if (events_.empty() || !events_.front().pointer) return std::nullopt;
    // While settling, the event stays queued and the call returns nothing.
    if (settleFrames_ > 0) {
        --settleFrames_;
        return std::nullopt;
    }
    const PointerState oldest = *events_.front().pointer;
    events_.pop_front();
    // What a click opens (an option list) takes a few frames to be laid out and hit-tested.
    const bool down = oldest.buttons[0] || oldest.buttons[1] || oldest.buttons[2];
    // A release that follows a press starts the settle wait, so the next kSettleFrames calls
    // return nothing.
    if (lastTakenDown_ && !down) settleFrames_ = kSettleFrames;
    lastTakenDown_ = down;
    return oldest;
}

bool PlayWindow::shouldClose() const { return glfwWindowShouldClose(window_); }
void PlayWindow::close() { glfwSetWindowShouldClose(window_, GLFW_TRUE); }
void PlayWindow::setTitle(const std::string& title) { glfwSetWindowTitle(window_, title.c_str()); }
bool PlayWindow::keyHeld(int key) const { return glfwGetKey(window_, key) == GLFW_PRESS; }
void PlayWindow::swap() { glfwSwapBuffers(window_); }
// This wakes a waiting handleEvents, and GLFW allows the call from another thread such as liblo's.
void PlayWindow::wake() { glfwPostEmptyEvent(); }

void PlayWindow::handleEvents(double seconds) {
    // A positive time waits at most that long for an event. Otherwise it polls without blocking.
    if (seconds > 0.0) glfwWaitEventsTimeout(seconds);
    else glfwPollEvents();
}

std::vector<int> PlayWindow::takeKeys() {
    std::vector<int> keys;
    // Keys are taken in order up to the first pointer event, which stays queued.
    for (; !events_.empty() && !events_.front().pointer; events_.pop_front()) keys.push_back(events_.front().key);
    return keys;
}

void PlayWindow::toggleFullScreen() {
    // When already full screen, the window is restored to the windowed place saved when it went
    // full screen.
    if (glfwGetWindowMonitor(window_)) {
        glfwSetWindowMonitor(window_, nullptr, windowedX_, windowedY_, windowedWidth_, windowedHeight_, 0);
        return;
    }
    glfwGetWindowPos(window_, &windowedX_, &windowedY_);
    glfwGetWindowSize(window_, &windowedWidth_, &windowedHeight_);
    GLFWmonitor* monitor = monitorOf(window_);
    const GLFWvidmode* mode = glfwGetVideoMode(monitor);
    // Goes full screen on the monitor's current video mode, at its size and refresh rate.
    glfwSetWindowMonitor(window_, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
}

}  // namespace fx::tools
