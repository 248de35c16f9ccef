// What a plug-in sent to the host's log function (SetLogCallback), kept until the host reads it
// and echoed to standard error when asked (ffgl-render --verbose). One per process: a log
// function takes no context, and plug-ins may log from several threads.
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace fx::player {

class PluginLog {
public:
    // The most lines kept unread; older ones make way.
    static constexpr std::size_t kCapacity = 1000;

    static PluginLog& process();

    void add(const std::string& line);
    // The lines logged since the last take, oldest first.
    std::vector<std::string> take();
    void echo(bool on);

private:
    std::mutex mutex_;
    std::deque<std::string> unread_;
    bool echo_ = false;
};

}  // namespace fx::player
