/*
 * Reads preset files line by line, drops comments and surrounding blanks, and resolves each
 * remaining line with resolveSetting. Settings are merged so that a later one for the same
 * parameter replaces the earlier one. Presets are written back as text listing every non-text
 * parameter. gatherSettings layers the --set assignments over a preset in the order given, and
 * both go through applySetting.
 */
#include "tools/preset.h"

#include "player/description_text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace fx::tools {

using namespace player;

namespace {

std::string trimmed(const std::string& text) {
    // An all-blank line becomes empty so the reader skips it; "  a=1 \r" gives "a=1", which also
    // strips the carriage return of CRLF files.
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// A '#' at the start of a line or after a blank starts a comment, so labels may hold one.
std::string withoutComment(const std::string& line) {
    // "Mode=Red#2 # note" keeps "Mode=Red#2 ", and the caller then trims the trailing blank.
    for (size_t at = line.find('#'); at != std::string::npos; at = line.find('#', at + 1))
        if (at == 0 || line[at - 1] == ' ' || line[at - 1] == '\t') return line.substr(0, at);
    return line;
}

std::string valueText(const ParameterDescription& parameter, float value) {
    // Exact float equality picks the first option whose value matches and writes its label; any
    // other value is written with formatNumber.
    for (size_t i = 0; i < parameter.optionValues.size(); ++i)
        if (parameter.optionValues[i] == value) return parameter.optionLabels[i];
    return formatNumber(value);
}

}  // namespace

void applySetting(std::vector<ParameterSetting>& settings, const ParameterSetting& setting) {
    const auto same = std::find_if(settings.begin(), settings.end(),
                                   [&](const ParameterSetting& s) { return s.index == setting.index; });
    // Replaces in place, so the setting keeps the position of the first one given for that
    // parameter.
    if (same != settings.end()) *same = setting;
    else settings.push_back(setting);
}

std::optional<std::vector<ParameterSetting>> readPreset(const PluginDescription& plugin, const std::string& path,
                                                        std::string& error) {
    // errno is cleared so that only a value set by this open is reported; when the stream fails
    // without setting it, a generic reason is given.
    errno = 0;
    std::ifstream file(std::filesystem::u8path(path));
    if (!file) {
        error = "--preset '" + path + "': " + (errno ? std::strerror(errno) : "cannot open it");
        return std::nullopt;
    }
    std::vector<ParameterSetting> settings;
    // Counts every line read, blank and comment lines too, so the number in an error matches the
    // line in the file.
    int number = 0;
    for (std::string line; std::getline(file, line);) {
        ++number;
        line = trimmed(withoutComment(line));
        if (line.empty()) continue;
        const std::optional<ParameterSetting> setting = resolveSetting(plugin, line, error);
        if (!setting) {
            error = "--preset '" + path + "' line " + std::to_string(number) + ": " + error;
            return std::nullopt;
        }
        applySetting(settings, *setting);
    }
    return settings;
}

std::string presetText(const PluginDescription& plugin, const std::vector<ParameterSetting>& settings,
                       const std::string& tool) {
    std::string text = "# " + plugin.name + " preset, written by " + tool + " (Name=value, as --set takes them)\n";
    for (const ParameterDescription& parameter : plugin.parameters) {
        if (parameter.isText()) continue;
        const auto set = std::find_if(settings.begin(), settings.end(),
                                      [&](const ParameterSetting& s) { return s.index == parameter.index; });
        text += parameter.name + "=";
        // Unset parameters are written at their default, so the file pins every value, and a ramp
        // is written as start:end.
        if (set == settings.end()) text += valueText(parameter, parameter.defaultValue);
        else if (set->ramps()) text += valueText(parameter, set->value) + ":" + valueText(parameter, set->endValue);
        else text += valueText(parameter, set->value);
        text += "\n";
    }
    return text;
}

bool gatherSettings(const PluginDescription& plugin, const std::string& presetPath,
                    const std::vector<std::string>& assignments, std::vector<ParameterSetting>& settings,
                    std::string& error) {
    if (!presetPath.empty()) {
        const auto preset = readPreset(plugin, presetPath, error);
        if (!preset) return false;
        // The preset replaces whatever `settings` held, and the assignments are applied over it
        // afterwards.
        settings = *preset;
    }
    for (const std::string& assignment : assignments) {
        const std::optional<ParameterSetting> setting = resolveSetting(plugin, assignment, error);
        if (!setting) {
            error = "--set " + assignment + ": " + error;
            return false;
        }
        applySetting(settings, *setting);
    }
    return true;
}

}  // namespace fx::tools
