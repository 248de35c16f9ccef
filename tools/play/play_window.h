// The live window: GLFW with an OpenGL 4.1 core context on the system's driver (a GPU where
// there is one), full screen on the monitor it is on, and the keys pressed in it.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct GLFWwindow;

namespace fx::tools {

// Where the pointer was and which of its three buttons were down after one event.
struct PointerState {
    double x = 0.0, y = 0.0;
    bool buttons[3] = {false, false, false};
};

class PlayWindow {
public:
    // A window sized for a picture of pictureWidth x pictureHeight; on `monitor` full screen
    // when given (or `fullScreen` on the primary one). Its context is current and the GL entry
    // points are loaded. Null with a message when there is no display or no OpenGL 4.1.
    static std::unique_ptr<PlayWindow> open(int pictureWidth, int pictureHeight, std::optional<int> monitor,
                                            bool fullScreen, std::string& error);
    ~PlayWindow();
    PlayWindow(const PlayWindow&) = delete;
    PlayWindow& operator=(const PlayWindow&) = delete;

    GLFWwindow* handle() const { return window_; }
    bool shouldClose() const;
    void close();
    void setTitle(const std::string& title);
    void toggleFullScreen();
    // The sizes as the window's events last gave them: asking the window system is a round
    // trip to its server, too slow for every frame.
    void framebufferSize(int& width, int& height) const { width = framebufferWidth_, height = framebufferHeight_; }
    void windowSize(int& width, int& height) const { width = windowWidth_, height = windowHeight_; }
    bool keyHeld(int key) const;
    void swap();

    // Handles the window's events, waiting for one at most `seconds` (0: only those waiting).
    void handleEvents(double seconds);
    // Wakes handleEvents from another thread.
    static void wake();
    // The keys pressed (GLFW key codes) before the oldest pointer event not yet taken, oldest
    // first: a key acts on what the events before it made of the panel.
    std::vector<int> takeKeys();
    // The pointer after the oldest of its events not yet taken, once the keys before it are
    // taken, one at a time: a press, a drag and a release that arrive together still reach the
    // panel as three frames.
    std::optional<PointerState> takePointerEvent();
    bool eventsWaiting() const { return !events_.empty(); }

private:
    explicit PlayWindow(GLFWwindow* window);
    static void keyPressed(GLFWwindow* window, int key, int scancode, int action, int mods);
    static void pointerMoved(GLFWwindow* window, double x, double y);
    static void buttonChanged(GLFWwindow* window, int button, int action, int mods);
    static void framebufferResized(GLFWwindow* window, int width, int height);
    static void windowResized(GLFWwindow* window, int width, int height);

    GLFWwindow* window_;
    struct Event {
        std::optional<PointerState> pointer;  // else a key
        int key = 0;
    };
    std::deque<Event> events_;
    PointerState pointer_;
    bool lastEventIsMove_ = false;
    // Frames given to the panel before the next event after a release, and at the start (its
    // first frames lay it out).
    static constexpr int kSettleFrames = 3;
    int settleFrames_ = kSettleFrames;
    bool lastTakenDown_ = false;
    int windowedX_ = 0, windowedY_ = 0, windowedWidth_ = 0, windowedHeight_ = 0;
    int framebufferWidth_ = 0, framebufferHeight_ = 0, windowWidth_ = 0, windowHeight_ = 0;
};

}  // namespace fx::tools
