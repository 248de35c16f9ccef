// The panel drawn over the window after the effect (never into its picture): every parameter
// as the plug-in describes it, with a reset each and for all, the preset file, and the status line.
#pragma once

#include "tools/play/live_parameters.h"
#include "tools/play/play_window.h"

#include <memory>
#include <optional>
#include <string>

namespace fx::tools {

// Where the panel puts its rows, in window pixels from the top left: rows have fixed places,
// so a script (or a test) driving the panel with pointer events knows where each control is.
namespace panel_layout {
constexpr float kLeft = 8.0f, kTop = 8.0f, kWidth = 500.0f;
constexpr float kButtonsTop = 28.0f, kPresetTop = 54.0f, kRowsLeft = 8.0f;  // inside the panel
constexpr float kFirstRow = 86.0f;    // the first parameter row's top, below the title, buttons and preset
constexpr float kRowHeight = 22.0f;
constexpr float kControlLeft = 168.0f, kControlWidth = 200.0f;
constexpr float kControlHeight = 19.0f;  // the default font's 13 pixels and a 3-pixel frame each side
constexpr float kOptionHeight = 17.0f;   // a line of an open option list
}  // namespace panel_layout

struct PanelRequests {
    bool save = false, load = false;
};

class ParameterPanel {
public:
    // Dear ImGui on the window's context; its GL objects are made at the first draw.
    explicit ParameterPanel(const PlayWindow& window);
    ~ParameterPanel();  // with the window's context current
    ParameterPanel(const ParameterPanel&) = delete;
    ParameterPanel& operator=(const ParameterPanel&) = delete;

    // Draws one frame of the panel into the window's framebuffer; `pointer` is the pointer
    // event this frame handles, if any. `shown` false draws nothing and costs nothing but
    // keeping the pointer for the next frame shown.
    PanelRequests draw(LiveParameters& parameters, const std::string& status, bool shown,
                       const std::optional<PointerState>& pointer);

    // Whether a text field of the shown panel has the keyboard, so keys are typing and not commands.
    bool typing() const;
    std::string& presetPath() { return presetPath_; }

private:
    // Starts a frame of Dear ImGui with the window's sizes and the pointer as last applied.
    void beginFrame();
    void drawParameter(LiveParameters& parameters, size_t position);

    const PlayWindow& window_;
    std::string presetPath_ = "look.preset";
    double lastFrameSeconds_ = 0.0;
    bool typing_ = false;
    PointerState applied_;  // the pointer as the panel last saw it
};

}  // namespace fx::tools
