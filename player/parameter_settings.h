// Turns a user's "Name=value" into the index and value a host sends with SET_PARAMETER.
#pragma once

#include "player/host_driver.h"

#include <optional>
#include <string>

namespace fx::player {

struct ParameterSetting {
    uint32_t index;
    float value;
};

// The name must match a parameter's name exactly. Option parameters take an element label or an
// element index and send that element's value; others take a number inside their range.
std::optional<ParameterSetting> resolveSetting(const PluginDescription& plugin, const std::string& assignment,
                                               std::string& error);

}  // namespace fx::player
