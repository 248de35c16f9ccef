/*
 * Draws a Dear ImGui panel over the play window in fixed places. It lists each visible, non-text
 * parameter with a reset button, a control suited to its kind and the value the plug-in reports
 * back, plus reset-all, save and load buttons, a preset path field and a status bar at the bottom.
 * draw is the per-frame entry: it records the pointer event, starts the frame through beginFrame
 * from the window's cached sizes and the stored pointer, and lays rows at panel_layout positions.
 * It then renders into the current framebuffer and returns the save and load presses. Edits go
 * straight into LiveParameters through set, reset and resetAll.
 */
#include "tools/play/parameter_panel.h"

#include "player/description_text.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_stdlib.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace fx::tools {

using namespace player;
using namespace panel_layout;

ParameterPanel::ParameterPanel(const PlayWindow& window) : window_(window) {
    // Checks that the ImGui headers match the compiled library before a context is made.
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // the layout is fixed: nothing to keep between runs
    ImGui::StyleColorsDark();
    // Its callbacks (keys and typed text for the preset field) chain to the window's own.
    ImGui_ImplGlfw_InitForOpenGL(window.handle(), true);
    // GLSL 4.10 matches the OpenGL 4.1 core context the window asks for.
    ImGui_ImplOpenGL3_Init("#version 410 core");
}

ParameterPanel::~ParameterPanel() {
    // The backends shut down in the reverse order of their initialisation, before the context they
    // use is destroyed.
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext();
}

bool ParameterPanel::typing() const { return typing_; }

namespace {

std::string shownName(const ParameterDescription& parameter) {
    // The display name is preferred, and the internal name is used when it is empty.
    return parameter.displayName.empty() ? parameter.name : parameter.displayName;
}

// The option nearest to `value`, as the plug-in counts a value between two of them.
int optionIndexOf(const ParameterDescription& parameter, float value) {
    // With an empty option list the result is 0. Ties keep the lower index because the comparison
    // is strict. For options 0, 0.5 and 1 and a value of 0.3, index 1 wins (0.2 away against 0.3).
    int nearest = 0;
    for (size_t i = 1; i < parameter.optionValues.size(); ++i)
        if (std::fabs(parameter.optionValues[i] - value) < std::fabs(parameter.optionValues[nearest] - value))
            nearest = static_cast<int>(i);
    return nearest;
}

std::string readBackText(const ParameterDescription& parameter, const std::optional<float>& value) {
    // "-" means the plug-in has not reported a value for this parameter.
    if (!value) return "-";
    // An option parameter without option values falls back to the number.
    if (parameter.isOption() && !parameter.optionValues.empty())
        return parameter.optionLabels[size_t(optionIndexOf(parameter, *value))];
    return formatNumber(*value);
}

}  // namespace

void ParameterPanel::drawParameter(LiveParameters& parameters, size_t position) {
    const ParameterDescription& parameter = parameters.plugin().parameters[position];
    // The part after "##" is hidden by ImGui but makes each control's id unique per parameter
    // index, so two parameters with the same shown name do not share state.
    const std::string id = "##" + std::to_string(parameter.index);
    if (ImGui::SmallButton(("R" + id).c_str())) parameters.reset(position);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("back to %s", formatNumber(parameter.defaultValue).c_str());
    ImGui::SameLine();
    ImGui::TextUnformatted(shownName(parameter).c_str());
    // The control starts at a fixed x, so pointer events aimed at kControlLeft land on it.
    ImGui::SameLine(kControlLeft);
    ImGui::SetNextItemWidth(kControlWidth);
    float value = parameters.value(position);
    if (parameter.isOption()) {
        // Combo takes an array of C strings. These point into optionLabels, which outlives the
        // call.
        std::vector<const char*> labels;
        for (const std::string& label : parameter.optionLabels) labels.push_back(label.c_str());
        int chosen = optionIndexOf(parameter, value);
        // The last argument is the list's height in items, so an open list shows every option
        // without scrolling.
        if (ImGui::Combo(id.c_str(), &chosen, labels.data(), static_cast<int>(labels.size()),
                         static_cast<int>(labels.size())))
            parameters.set(position, parameter.optionValues[size_t(chosen)]);
    } else if (parameter.type == FF_TYPE_BOOLEAN) {
        // Any value from 0.5 up shows as checked.
        bool on = value >= 0.5f;
        if (ImGui::Checkbox(id.c_str(), &on)) parameters.set(position, on ? 1.0f : 0.0f);
    } else if (parameter.type == FF_TYPE_EVENT) {
        ImGui::Button(("fire" + id).c_str());
        // An event is 1 exactly while the button is held. set runs only when that differs from the
        // current value, so a press and a release each give one set.
        const float held = ImGui::IsItemActive() ? 1.0f : 0.0f;
        if (held != value) parameters.set(position, held);
    } else {
        // An integer shows no decimals and is rounded before set, so a drag to 3.6 sends 4.
        const bool whole = parameter.type == FF_TYPE_INTEGER;
        if (ImGui::SliderFloat(id.c_str(), &value, parameter.range.min, parameter.range.max, whole ? "%.0f" : "%.3f"))
            parameters.set(position, whole ? std::round(value) : value);
    }
    ImGui::SameLine();
    // The text goes through "%s" so that a '%' in an option label is not read as a format.
    ImGui::TextDisabled("%s", readBackText(parameter, parameters.readBack(position)).c_str());
}

void ParameterPanel::beginFrame() {
    // The renderer's new frame makes its GL objects on first use.
    ImGui_ImplOpenGL3_NewFrame();
    // The sizes the window keeps and the window's own pointer events, one per frame, instead of
    // the GLFW backend's new frame: it asks the window system's server for the sizes, the focus
    // and the pointer, a round trip each, in every frame.
    ImGuiIO& io = ImGui::GetIO();
    int width = 0, height = 0, framebufferWidth = 0, framebufferHeight = 0;
    window_.windowSize(width, height);
    window_.framebufferSize(framebufferWidth, framebufferHeight);
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    // The framebuffer scale is set only for a window with a size, so a zero size cannot divide. A
    // 1280x720 window with a 2560x1440 framebuffer gives a scale of 2.
    if (width > 0 && height > 0)
        io.DisplayFramebufferScale = ImVec2(float(framebufferWidth) / float(width), float(framebufferHeight) / float(height));
    const double now = glfwGetTime();
    // The first frame assumes 1/60 s. Later frames take at least 0.1 ms, so two frames at the same
    // clock reading still give ImGui a positive delta.
    io.DeltaTime = lastFrameSeconds_ > 0.0 ? std::max(float(now - lastFrameSeconds_), 1e-4f) : 1.0f / 60.0f;
    lastFrameSeconds_ = now;
    // The pointer comes from applied_, not from the live pointer, so each frame handles at most
    // the one event draw was given.
    io.MousePos = ImVec2(static_cast<float>(applied_.x), static_cast<float>(applied_.y));
    for (int button = 0; button < 3; ++button) io.MouseDown[button] = applied_.buttons[button];
    ImGui::NewFrame();
}

PanelRequests ParameterPanel::draw(LiveParameters& parameters, const std::string& status, bool shown,
                                   const std::optional<PointerState>& pointer) {
    // The pointer is kept even when hidden, so the next shown frame starts from where it is now.
    if (pointer) applied_ = *pointer;
    typing_ = false;
    PanelRequests requests;
    // A hidden panel starts no ImGui frame, so typing stays false and no request is made.
    if (!shown) return requests;
    beginFrame();
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const float statusHeight = ImGui::GetFrameHeightWithSpacing();
    ImGui::SetNextWindowPos(ImVec2(kLeft, kTop));
    // The panel reaches down to 4 pixels above the status bar, but never less than the first row
    // plus one row.
    ImGui::SetNextWindowSize(ImVec2(kWidth, std::max(kFirstRow + kRowHeight, display.y - kTop - statusHeight - 4)));
    ImGui::SetNextWindowBgAlpha(0.85f);
    // The plug-in's name is both the title and the ImGui id of this window.
    ImGui::Begin(parameters.plugin().name.c_str(), nullptr,
                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                     ImGuiWindowFlags_NoSavedSettings);
    ImGui::SetCursorPos(ImVec2(kRowsLeft, kButtonsTop));
    if (ImGui::Button("Reset all")) parameters.resetAll();
    ImGui::SameLine();
    // The panel only reports the presses. The caller saves or loads with presetPath.
    requests.save = ImGui::Button("Save preset (S)");
    ImGui::SameLine();
    requests.load = ImGui::Button("Load preset (L)");
    ImGui::SetCursorPos(ImVec2(kRowsLeft, kPresetTop));
    ImGui::SetNextItemWidth(kWidth - 100);
    ImGui::InputText("preset", &presetPath_);
    // This is read right after the field, so it gives this frame's state.
    const bool typingPath = ImGui::IsItemActive();
    size_t row = 0;
    for (size_t position = 0; position < parameters.plugin().parameters.size(); ++position) {
        const ParameterDescription& parameter = parameters.plugin().parameters[position];
        // Text and hidden parameters get no row, and row counts only the drawn ones, so rows stay
        // packed: if parameter 0 is hidden, parameter 1 takes the top at 86.
        if (parameter.isText() || !parameter.visible) continue;
        ImGui::SetCursorPos(ImVec2(kRowsLeft, kFirstRow + kRowHeight * static_cast<float>(row++)));
        drawParameter(parameters, position);
    }
    ImGui::End();
    // The status bar spans the full width along the bottom edge.
    ImGui::SetNextWindowPos(ImVec2(0, display.y - statusHeight));
    ImGui::SetNextWindowSize(ImVec2(display.x, statusHeight));
    ImGui::SetNextWindowBgAlpha(0.7f);
    // NoInputs lets clicks on the status bar go through to what lies beneath it.
    ImGui::Begin("##status", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs |
                                          ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing);
    ImGui::TextUnformatted(status.c_str());
    ImGui::End();
    // Rendering happens once, after both windows are built, so one draw list set covers the panel
    // and the status bar.
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    // As this frame left the fields (the preset path, or a slider's value typed after a
    // Ctrl-click): ImGui's own flag lags a frame behind a click into a field or out of it.
    typing_ = typingPath || (ImGui::GetIO().WantTextInput && ImGui::IsAnyItemActive());
    return requests;
}

}  // namespace fx::tools
