// The values a live host holds for one instance: set from the panel, keys, OSC, --set and
// presets (names and values matched as --set matches them), sent to the plug-in before the next
// frame, and read back from it as a host shows them.
#pragma once

#include "player/host_driver.h"
#include "player/parameter_settings.h"

#include <optional>
#include <string>
#include <vector>

namespace fx::tools {

class LiveParameters {
public:
    // Every parameter starts at its default, then takes `settings` (from --set and --preset).
    LiveParameters(const player::PluginDescription& plugin, const std::vector<player::ParameterSetting>& settings);

    const player::PluginDescription& plugin() const { return plugin_; }
    // The value sent for the parameter at `position` in the plug-in's list, and the one read back.
    float value(size_t position) const { return values_[position]; }
    const std::optional<float>& readBack(size_t position) const { return readBack_[position]; }

    void set(size_t position, float value);
    void reset(size_t position) { set(position, plugin_.parameters[position].defaultValue); }
    void resetAll();
    // "Name=value" as --set takes it (no ramps): false with the reason, changing nothing.
    bool assign(const std::string& assignment, std::string& error);
    // A preset file: false with the reason, changing nothing.
    bool loadPreset(const std::string& path, std::string& error);
    // Every value, as --save-preset writes it, naming `tool` as its writer.
    std::string presetText(const std::string& tool) const;

    // Whether a value changed since the last send.
    bool changed() const { return !pending_.empty(); }
    // Sends the changed values, then reads them back; false with the reason when the plug-in refuses one.
    bool send(const player::FFGLHost& host, FFInstanceID instance, std::string& error);
    // Sends every value (a new instance) and reads them back.
    bool sendAll(const player::FFGLHost& host, FFInstanceID instance, std::string& error);

private:
    void take(const player::ParameterSetting& setting);

    const player::PluginDescription& plugin_;
    std::vector<float> values_;
    std::vector<std::optional<float>> readBack_;
    std::vector<size_t> pending_;
};

}  // namespace fx::tools
