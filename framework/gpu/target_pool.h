// Same-sized RGBA8 targets shared by every instance on one GL context, use-counted. Contexts
// may render on several threads: the list is locked, and only one context ever holds an entry.
// A holder uses its target within one frame.
#pragma once

#include <cstddef>
#include <list>

#include "framework/gpu/render_target.h"
#include <mutex>

#include "ffgl/ex/gl_contexts.h"

namespace fx {

struct PoolEntry {
    ffglex::ContextId context;
    int useCount;
    RenderTarget target;
};

class TargetPool;

// A holder's handle on one pool entry, handed back to its pool by the destructor. Move-only.
class PooledTarget {
public:
    PooledTarget() = default;
    ~PooledTarget();
    PooledTarget(PooledTarget&& other) noexcept;
    PooledTarget& operator=(PooledTarget&& other) noexcept;

    bool empty() const { return entry == nullptr; }
    // nullptr while empty.
    RenderTarget* target() const { return entry != nullptr ? &entry->target : nullptr; }

private:
    friend class TargetPool;
    TargetPool* pool = nullptr;
    PoolEntry* entry = nullptr;
};

class TargetPool {
public:
    static TargetPool& shared();

    // Afterwards the slot refers to an RGBA8 target of exactly width x height on the current
    // context. On failure the slot is empty.
    bool acquire(PooledTarget& slot, int width, int height);
    // Safe on an empty slot. The last holder's going deletes the target.
    void release(PooledTarget& slot);

    std::size_t size();
    // A context that is gone: its entries go without a GL call. The shared pool is told by the
    // context table.
    void forget(ffglex::ContextId context);

private:
    std::mutex mutex;
    std::list<PoolEntry> entries;  // a list: slots keep pointers to their entry
};

}  // namespace fx
