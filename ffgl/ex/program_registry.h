// The process-wide list of linked programs, so that instances on one GL context that build
// byte-identical sources share one GL program. The only lock in the plug-in guards it.
#pragma once

#include <cstddef>
#include <list>
#include <mutex>
#include <string>
#include <vector>

#include "ffgl/ex/gl.h"
#include "ffgl/ex/gl_contexts.h"

namespace ffglex {

template <class T>
class NoDestructor;

struct RegistryEntry {
    ContextId context;
    std::string key;
    GLuint program;  // 0 once found deleted behind the registry's back
    int useCount;
};

// vertex 0x01 geometry 0x01 fragment 0x01, then each varying followed by 0x02.
std::string ProgramKey(const std::string& vertex, const std::string& geometry,
                       const std::string& fragment, const std::vector<std::string>& varyings);

class ProgramRegistry {
public:
    static ProgramRegistry& Shared();

    // The first live entry for (context, key) with one more user, or nullptr. Runs GL
    // (glIsProgram) on the current context, which must be `context`.
    RegistryEntry* Acquire(ContextId context, const std::string& key);
    RegistryEntry* Add(ContextId context, std::string key, GLuint program);
    // Drops one user; when that was the last, forgets the entry and returns its program for
    // the caller to delete outside the lock (0 when nothing is left to delete).
    GLuint Release(RegistryEntry* entry);

    std::size_t EntryCount(ContextId context);
    // A context that is gone: its entries go without a GL call (their names died with it).
    void Forget(ContextId context);

private:
    friend class NoDestructor<ProgramRegistry>;
    ProgramRegistry() = default;

    std::mutex mutex;
    std::list<RegistryEntry> entries;  // a list: users keep pointers to their entry
};

}  // namespace ffglex
