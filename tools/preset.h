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

// Every parameter a command line can set, at its value in `settings` or else its default.
std::string presetText(const player::PluginDescription& plugin, const std::vector<player::ParameterSetting>& settings);

// Adds `setting`, replacing an earlier one of the same parameter: the last one given wins.
void applySetting(std::vector<player::ParameterSetting>& settings, const player::ParameterSetting& setting);

}  // namespace fx::tools
