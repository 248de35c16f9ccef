/*
 * Shares linked GL programs among instances on one context. Each entry is keyed by ContextId plus
 * a string built from the shader sources and varyings, and it counts its users. Acquire finds a
 * live match and raises its count; Add records a new program with count 1. Release lowers the
 * count and, at zero, removes the entry and returns the program name for the caller to delete.
 * Forget drops a gone context's entries without a GL call.
 */
#include "ffgl/ex/program_registry.h"

#include <algorithm>

#include "ffgl/ex/no_destructor.h"

namespace ffglex {

std::string ProgramKey(const std::string& vertex, const std::string& geometry,
                       const std::string& fragment, const std::vector<std::string>& varyings) {
    // The \x01 and \x02 separators keep the parts apart, so "ab" with "c" and "a" with "bc" give
    // different keys.
    std::string key = vertex + '\x01' + geometry + '\x01' + fragment + '\x01';
    for (const std::string& name : varyings)
        key += name + '\x02';
    return key;
}

ProgramRegistry& ProgramRegistry::Shared() {
    static ffglex::NoDestructor<ProgramRegistry> registry;  // outlives every static user
    // Runs on the first Shared call only, so the context table's forget hook is registered exactly
    // once.
    static const bool forgetsGoneContexts = [] {
        ContextTable::Shared().OnForget([](ContextId context) { registry.get().Forget(context); });
        return true;
    }();
    (void)forgetsGoneContexts;
    return registry.get();
}

RegistryEntry* ProgramRegistry::Acquire(ContextId context, const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex);
    for (RegistryEntry& entry : entries) {
        if (entry.context != context || entry.program == 0 || entry.key != key)
            continue;
        if (!glIsProgram(entry.program)) {
            // Deleted by someone else. Its name may be handed out again, so the entry must
            // never delete it when its last user lets go.
            entry.program = 0;
            continue;
        }
        ++entry.useCount;
        return &entry;
    }
    return nullptr;
}

RegistryEntry* ProgramRegistry::Add(ContextId context, std::string key, GLuint program) {
    std::lock_guard<std::mutex> lock(mutex);
    entries.push_back(RegistryEntry{context, std::move(key), program, 1});
    return &entries.back();
}

GLuint ProgramRegistry::Release(RegistryEntry* entry) {
    std::lock_guard<std::mutex> lock(mutex);
    // Release returns 0 while other users remain, and also when Acquire found the program deleted
    // elsewhere; so a 0 result means there is nothing to delete.
    if (--entry->useCount > 0)
        return 0;
    const GLuint program = entry->program;
    entries.remove_if([entry](const RegistryEntry& candidate) { return &candidate == entry; });
    return program;
}

std::size_t ProgramRegistry::EntryCount(ContextId context) {
    std::lock_guard<std::mutex> lock(mutex);
    return std::count_if(entries.begin(), entries.end(),
                         [context](const RegistryEntry& entry) { return entry.context == context; });
}

void ProgramRegistry::Forget(ContextId context) {
    std::lock_guard<std::mutex> lock(mutex);
    entries.remove_if([context](const RegistryEntry& entry) { return entry.context == context; });
}

}  // namespace ffglex
