// Presets: the settings of a look kept in a file of "Name=value" lines (the --set syntax, ramps
// included; blank lines and # comments, also after a value, are skipped).
#pragma once

#include "player/parameter_settings.h"

#include <optional>
#include <string>
#include <vector>

namespace fx::tools {

// The settings a preset file holds; a failure names the file and line.
std::optional<std::vector<player::ParameterSetting>> readPreset(const player::PluginDescription& plugin,
                                                                const std::string& path, std::string& error);

// Every parameter a command line can set, at its value in `settings` or else its default, under
// a comment naming the plug-in and `tool`, the program that wrote it.
std::string presetText(const player::PluginDescription& plugin, const std::vector<player::ParameterSetting>& settings,
                       const std::string& tool);

// Adds `setting`, replacing an earlier one of the same parameter: the last one given wins.
void applySetting(std::vector<player::ParameterSetting>& settings, const player::ParameterSetting& setting);

// The settings of the preset at `presetPath` (if any), then of each --set assignment: the last
// one given for a parameter wins.
bool gatherSettings(const player::PluginDescription& plugin, const std::string& presetPath,
                    const std::vector<std::string>& assignments, std::vector<player::ParameterSetting>& settings,
                    std::string& error);

}  // namespace fx::tools
