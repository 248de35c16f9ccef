// The GL contexts the plug-in has met. A context's handle is an address that the next context can
// get back once it is destroyed, so everything kept per context (shared programs, pooled targets,
// timing queries, what the driver offers) is keyed by a ContextId that is never handed out twice.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <mutex>

#include "ffgl/ex/gl.h"
#include "platform/platform.h"

namespace ffglex {

template <class T>
class NoDestructor;

// 0: no context.
using ContextId = std::uint64_t;

// What the driver of one context offers, read on that context.
struct ContextFacts {
    // KHR_parallel_shader_compile (or its ARB form): a build's completion can be asked without waiting.
    bool parallelCompile = false;
};

class ContextTable {
public:
    static ContextTable& Shared();

    // An instance's GL initialisation, with its context current. The first instance on a context
    // leaves a marker there (a small buffer holding the id); a later one checks it, so a new
    // context at an old handle gets a new id and never the old context's names. 0 when no
    // context is current.
    ContextId Enter();
    // An instance's GL clean-up. The last instance out of a context deletes its marker when that
    // context is current; when it is not (the host destroyed it first), everything kept under
    // its id is forgotten without a GL call.
    void Leave(ContextId id);

    // Whether the context `id` names is current, as its marker shows (a read-back: not per frame).
    // A new context found at its handle ends the id.
    bool IsCurrent(ContextId id);

    // The current context's id (given to it on first sight); 0 when none is current.
    ContextId Current();
    // Read from the current context the first time they are asked for.
    ContextFacts CurrentFacts();

    // Whether the current context is the one `id` names, as far as the table knows (no GL call:
    // cheap enough for every frame).
    bool HoldsCurrent(ContextId id);

    // Called, without GL, with the id of a context that is gone: its names must be dropped,
    // never deleted. The few shared tables register once, when they are made.
    using Forget = void (*)(ContextId);
    void OnForget(Forget forget);

private:
    friend class NoDestructor<ContextTable>;
    ContextTable();

    struct Entry {
        fx::platform::GLContextHandle handle = nullptr;
        ContextId id = 0;
        GLuint marker = 0;  // while instances are in
        int instances = 0;
        bool factsRead = false;
        ContextFacts facts;
        bool replaced = false;  // a new context took its handle; only its last instances remain
    };

    std::array<std::uint32_t, 4> markerOf(ContextId id) const;
    // The entry's context is current and still holds its marker.
    bool confirmed(const Entry& entry) const;
    // Under the lock.
    Entry* live(fx::platform::GLContextHandle handle);
    Entry& add(fx::platform::GLContextHandle handle);
    Entry* find(ContextId id);
    void forget(ContextId id);

    std::mutex mutex;
    std::list<Entry> entries;  // few: one per context handle met
    static constexpr int kForgetters = 4;
    std::array<Forget, kForgetters> forgetters{};
    ContextId lastId = 0;
    const std::uint64_t stamp;
};

}  // namespace ffglex
