// FFmpeg's own lines (encoder statistics, warnings, its errors) would bury the tool's
// progress and say less than its one-line messages: they reach the terminal only when asked
// for (showLibraryLog), and otherwise the last error is kept to give the reason in those
// messages.
#pragma once

#include <string>

namespace fx::player {

// Sends FFmpeg's log through the switch above; called before each file is opened.
void routeLibraryLog();

// " (the library's last error)" once, if it logged one since the last call.
std::string libraryReason();

// An FFmpeg error code in words.
std::string describeError(int code);

}  // namespace fx::player
