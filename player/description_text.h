// What a host sees of a plug-in, as the stable text that `ffgl-render --info` prints.
// Runs on different systems must give byte-identical text.
#pragma once

#include "player/host_driver.h"

#include <string>

namespace fx::player {

// Shortest text that reads back as the same float, independent of locale and C library.
std::string formatNumber(float value);

const char* parameterTypeName(uint32_t type);

// The option labels with their element values: "Auto"=0, "Full"=1.
std::string optionList(const ParameterDescription& parameter);

std::string describeForHost(const PluginDescription& plugin);

}  // namespace fx::player
