/*
 * Collects plug-in log lines in one process-wide, mutex-guarded queue. add may echo a line to
 * standard error and keeps at most kCapacity unread lines, dropping the oldest. take hands over
 * the queue and empties it.
 */
#include "player/plugin_log.h"

#include <cstdio>

namespace fx::player {

PluginLog& PluginLog::process() {
    // Never destroyed: a plug-in may still log from the host's exit handlers.
    static PluginLog* const log = new PluginLog;
    return *log;
}

void PluginLog::add(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (echo_) std::fprintf(stderr, "[plug-in] %s\n", line.c_str());
    if (unread_.size() == kCapacity) unread_.pop_front();
    unread_.push_back(line);
}

std::vector<std::string> PluginLog::take() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> lines(unread_.begin(), unread_.end());
    unread_.clear();
    return lines;
}

void PluginLog::echo(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    echo_ = on;
}

}  // namespace fx::player
