// A loaded FFGL module (.so / .dll): its plugMain and, if present, SetLogCallback.
#pragma once

#include "ffgl/abi.h"

#include <memory>
#include <string>

namespace fx::player {

class PluginModule {
public:
    // Loads the module and hands it the host's log function when it exports SetLogCallback.
    // Returns nullptr and fills `error` when the file is missing, is not a loadable module or
    // exports no plugMain.
    static std::unique_ptr<PluginModule> load(const std::string& path, std::string& error);

    ~PluginModule();
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;

    FF_Main_FuncPtr plugMain() const { return plugMain_; }
    bool hasLogCallback() const { return hasLogCallback_; }
    const std::string& path() const { return path_; }

private:
    PluginModule(void* handle, std::string path, FF_Main_FuncPtr plugMain, bool hasLogCallback);

    void* handle_;
    std::string path_;
    FF_Main_FuncPtr plugMain_;
    bool hasLogCallback_;
};

}  // namespace fx::player
