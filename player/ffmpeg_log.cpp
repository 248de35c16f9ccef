/*
 * Routes FFmpeg's log output through one callback. When showLibraryLog(true) has been called,
 * every line goes to FFmpeg's default printer. Otherwise only error-or-worse lines are kept, and
 * just the latest one, which libraryReason hands out once and then clears. routeLibraryLog reads
 * the switch at the moment it is called, so showLibraryLog must come first for the log level to
 * match. The kept line is written from FFmpeg's logging calls and read by libraryReason, so one
 * mutex guards it.
 */
#include "player/ffmpeg_log.h"

#include "player/video_file.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include <atomic>
#include <cstdarg>
#include <mutex>

namespace fx::player {
namespace {

std::atomic<bool> libraryLogShown{false};
std::mutex lastLibraryErrorMutex;
std::string lastLibraryError;

void keepLibraryLine(void* object, int level, const char* format, va_list arguments) {
    if (libraryLogShown) {
        av_log_default_callback(object, level, format, arguments);
        return;
    }
    // FFmpeg's levels grow less severe as they rise, so warnings and info are dropped, while fatal
    // and panic lines are kept.
    if (level > AV_LOG_ERROR) return;
    char line[512];
    int printPrefix = 0;  // without the "[libx264 @ 0x...]" prefix
    // A line longer than the 512-byte buffer is cut to fit.
    av_log_format_line2(object, level, format, arguments, line, sizeof line, &printPrefix);
    std::string text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    const std::lock_guard<std::mutex> lock(lastLibraryErrorMutex);
    lastLibraryError = text;
}

}  // namespace

void showLibraryLog(bool shown) { libraryLogShown = shown; }

void routeLibraryLog() {
    // While the log is shown, the level is info, so more than errors reach the default printer.
    av_log_set_level(libraryLogShown ? AV_LOG_INFO : AV_LOG_ERROR);
    av_log_set_callback(keepLibraryLine);
}

std::string libraryReason() {
    const std::lock_guard<std::mutex> lock(lastLibraryErrorMutex);
    std::string reason = lastLibraryError.empty() ? "" : " (" + lastLibraryError + ")";
    // Clearing the line stops a later failure from repeating an old reason.
    lastLibraryError.clear();
    return reason;
}

std::string describeError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

}  // namespace fx::player
