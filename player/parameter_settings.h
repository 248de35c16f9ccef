// Turns a user's "Name=value" into the index and value a host sends with SET_PARAMETER.
#pragma once

#include "player/host_driver.h"

#include <optional>
#include <string>

namespace fx::player {

// A value held over the whole render, or a ramp from `value` to `endValue`, as a host's automation.
struct ParameterSetting {
    uint32_t index;
    float value;
    float endValue;

    bool ramps() const { return endValue != value; }
    // The value at `progress` through the render, 0 on the first frame and 1 on the last.
    float at(double progress) const { return static_cast<float>(value + (endValue - value) * progress); }
};

// The name matches a parameter's name or display name as matchName finds it. Option parameters
// take an element label (matched the same way) or an element index and send that element's
// value; others take a number inside their range, or a ramp "a:b" between two such numbers.
std::optional<ParameterSetting> resolveSetting(const PluginDescription& plugin, const std::string& assignment,
                                               std::string& error);

}  // namespace fx::player
