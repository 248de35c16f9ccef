/*
 * Loads a plug-in shared library with the platform loader and finds its plugMain entry. When the
 * module exports SetLogCallback, it is handed hostLog so the plug-in's messages reach the
 * process-wide PluginLog. The handle stays open for the PluginModule's lifetime and is closed in
 * its destructor, so plugMain stays callable while the object lives.
 */
#include "player/module.h"

#include "player/plugin_log.h"

#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace fx::player {
namespace {

// Null messages are dropped; all others go to the shared process log.
void FF_API_CALL hostLog(const char* message) {
    if (message) PluginLog::process().add(message);
}

#ifdef _WIN32
void* openModule(const std::filesystem::path& file, std::string& reason) {
    HMODULE module = LoadLibraryW(file.wstring().c_str());
    if (!module) reason = "Windows error " + std::to_string(GetLastError());
    return reinterpret_cast<void*>(module);
}
void* findSymbol(void* handle, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}
void closeModule(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }
#else
void* openModule(const std::filesystem::path& file, std::string& reason) {
    // RTLD_NOW resolves every symbol at load time, so a missing dependency fails here with
    // dlerror's reason. RTLD_LOCAL keeps the plug-in's symbols out of other modules' lookups.
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) reason = dlerror();
    return handle;
}
void* findSymbol(void* handle, const char* name) { return dlsym(handle, name); }
void closeModule(void* handle) { dlclose(handle); }
#endif

}  // namespace

PluginModule::PluginModule(void* handle, std::string path, FF_Main_FuncPtr plugMain, bool hasLogCallback)
    : handle_(handle), path_(std::move(path)), plugMain_(plugMain), hasLogCallback_(hasLogCallback) {}

PluginModule::~PluginModule() { closeModule(handle_); }

std::unique_ptr<PluginModule> PluginModule::load(const std::string& path, std::string& error) {
    // An absolute path keeps the loader from searching the library path for a bare name.
    std::error_code ec;
    // A path that cannot be made absolute and a file that does not exist both report "no such
    // file".
    const std::filesystem::path file = std::filesystem::absolute(std::filesystem::u8path(path), ec);
    if (ec || !std::filesystem::exists(file, ec)) {
        error = "cannot load '" + path + "': no such file";
        return nullptr;
    }
    std::string reason;
    void* handle = openModule(file, reason);
    if (!handle) {
        error = "cannot load '" + path + "': not a loadable module (" + reason + ")";
        return nullptr;
    }
    auto plugMain = reinterpret_cast<FF_Main_FuncPtr>(findSymbol(handle, "plugMain"));
    if (!plugMain) {
        // Closed here because no PluginModule owns the handle yet.
        closeModule(handle);
        error = "'" + path + "' is not an FFGL plug-in: it exports no plugMain";
        return nullptr;
    }
    auto setLogCallback = reinterpret_cast<FF_SetLogCallback_FuncPtr>(findSymbol(handle, "SetLogCallback"));
    // Registered once at load time, before plugMain is ever called.
    if (setLogCallback) setLogCallback(hostLog);
    return std::unique_ptr<PluginModule>(new PluginModule(handle, path, plugMain, setLogCallback != nullptr));
}

}  // namespace fx::player
