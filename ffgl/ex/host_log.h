// Where the plug-in's messages go: one line each, prefixed with the plug-in's name, to the log
// function the host handed over (SetLogCallback), else to standard error; on Windows to the
// debugger output as well.
#pragma once

#include <string>

#include "ffgl/abi.h"

namespace ffglex {

// A null callback sends the lines to standard error again.
void SetHostLog(PFNLog callback);
// The name in front of every line; set once, when the plug-in registers.
void SetLogName(const std::string& pluginName);

// Line breaks inside the message become spaces and trailing ones are dropped.
void Log(const std::string& message);
// The same message is logged the first time only: for refusals that a host would otherwise see
// every frame.
void LogOnce(const std::string& message);

}  // namespace ffglex
