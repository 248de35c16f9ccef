/*
 * Holds one value per parameter, by position in the plug-in's list, plus a pending list of
 * positions changed since the last send. Every change goes through set, which notes each position
 * once. Settings that name a parameter by its plug-in index reach positions through take. send
 * empties the pending list, pushes each non-text value to the instance and stores what the plug-in
 * reports back.
 */
#include "tools/play/live_parameters.h"

#include "tools/preset.h"

#include <algorithm>
#include <utility>

namespace fx::tools {

using namespace player;

LiveParameters::LiveParameters(const PluginDescription& plugin, const std::vector<ParameterSetting>& settings)
    : plugin_(plugin), readBack_(plugin.parameters.size()) {
    for (const ParameterDescription& parameter : plugin.parameters) values_.push_back(parameter.defaultValue);
    // Settings are applied after the defaults, so they override them, and every position they
    // touch starts out pending.
    for (const ParameterSetting& setting : settings) take(setting);
}

void LiveParameters::set(size_t position, float value) {
    values_[position] = value;
    // A position already pending is not added again, so many changes before a send cost one call.
    if (std::find(pending_.begin(), pending_.end(), position) == pending_.end()) pending_.push_back(position);
}

void LiveParameters::resetAll() {
    for (size_t position = 0; position < values_.size(); ++position)
        if (!plugin_.parameters[position].isText()) reset(position);
}

void LiveParameters::take(const ParameterSetting& setting) {
    // Every position with a matching index takes the value; a setting that matches none changes
    // nothing.
    for (size_t position = 0; position < plugin_.parameters.size(); ++position)
        if (plugin_.parameters[position].index == setting.index) set(position, setting.value);
}

bool LiveParameters::assign(const std::string& assignment, std::string& error) {
    const std::optional<ParameterSetting> setting = resolveSetting(plugin_, assignment, error);
    if (!setting) return false;
    // A ramp is rejected before take, so a refused assignment leaves the values as they were.
    if (setting->ramps()) {
        error = "a live value cannot ramp: give one value (" + assignment + ")";
        return false;
    }
    take(*setting);
    return true;
}

bool LiveParameters::loadPreset(const std::string& path, std::string& error) {
    const std::optional<std::vector<ParameterSetting>> settings = readPreset(plugin_, path, error);
    if (!settings) return false;
    // A preset is the whole look: what it does not name goes back to its default.
    resetAll();
    for (const ParameterSetting& setting : *settings) take(setting);
    return true;
}

std::string LiveParameters::presetText(const std::string& tool) const {
    std::vector<ParameterSetting> settings;
    for (size_t position = 0; position < values_.size(); ++position)
        settings.push_back({plugin_.parameters[position].index, values_[position], values_[position]});
    return fx::tools::presetText(plugin_, settings, tool);
}

bool LiveParameters::send(const FFGLHost& host, FFInstanceID instance, std::string& error) {
    // pending_ is emptied before sending, so changed() is false afterwards even when a value was
    // refused partway through.
    const std::vector<size_t> positions = std::exchange(pending_, {});
    for (size_t position : positions) {
        const ParameterDescription& parameter = plugin_.parameters[position];
        // Text parameters are not sent on this path, and their read-back stays unset.
        if (parameter.isText()) continue;
        if (!host.setParameter(instance, parameter.index, values_[position])) {
            error = "the plug-in refused " + parameter.name + " = " + std::to_string(values_[position]);
            return false;
        }
        // Read straight after setting, so readBack shows the plug-in's own view of the value just
        // sent.
        readBack_[position] = host.parameter(instance, parameter.index);
    }
    return true;
}

bool LiveParameters::sendAll(const FFGLHost& host, FFInstanceID instance, std::string& error) {
    // Cleared first so that no position is sent twice.
    pending_.clear();
    for (size_t position = 0; position < values_.size(); ++position) pending_.push_back(position);
    return send(host, instance, error);
}

}  // namespace fx::tools
