#include "framework/gpu/target_pool.h"

#include <utility>

#include "ffgl/ex/context_objects.h"
#include "ffgl/ex/no_destructor.h"

namespace fx {

namespace {

bool matches(const PoolEntry& entry, ffglex::ContextId context, int width, int height) {
    return entry.context == context && entry.target.hasSize(width, height);
}

}  // namespace

// A dropped slot leaves its pool alone: the entries of a context that is gone are forgotten by
// the context table.
PooledTarget::~PooledTarget() {
    if (pool != nullptr && !ffglex::DroppedNames::Active())
        pool->release(*this);
}

PooledTarget::PooledTarget(PooledTarget&& other) noexcept
    : pool(std::exchange(other.pool, nullptr)), entry(std::exchange(other.entry, nullptr)) {}

PooledTarget& PooledTarget::operator=(PooledTarget&& other) noexcept {
    if (this != &other) {
        if (pool != nullptr)
            pool->release(*this);
        pool = std::exchange(other.pool, nullptr);
        entry = std::exchange(other.entry, nullptr);
    }
    return *this;
}

TargetPool& TargetPool::shared() {
    static ffglex::NoDestructor<TargetPool> pool;  // outlives every static holder
    static const bool forgetsGoneContexts = [] {
        ffglex::ContextTable::Shared().OnForget([](ffglex::ContextId context) { pool.get().forget(context); });
        return true;
    }();
    (void)forgetsGoneContexts;
    return pool.get();
}

bool TargetPool::acquire(PooledTarget& slot, int width, int height) {
    const ffglex::ContextId context = ffglex::ContextTable::Shared().Current();
    // The slot's entry is only ever changed through the slot, on its holder's context.
    if (slot.entry != nullptr && matches(*slot.entry, context, width, height))
        return true;
    if (slot.pool != nullptr)
        slot.pool->release(slot);
    std::lock_guard<std::mutex> lock(mutex);
    for (PoolEntry& entry : entries) {
        if (matches(entry, context, width, height)) {
            ++entry.useCount;
            slot.pool = this;
            slot.entry = &entry;
            return true;
        }
    }
    // Made aside and moved in only when complete, so the pool never lists a half-made entry.
    std::list<PoolEntry> made(1);
    made.front().context = context;
    made.front().useCount = 1;
    if (!made.front().target.create(width, height, TargetFormat::RGBA8))
        return false;
    slot.pool = this;
    slot.entry = &made.front();
    entries.splice(entries.end(), made);
    return true;
}

void TargetPool::release(PooledTarget& slot) {
    PoolEntry* entry = slot.entry;
    slot.entry = nullptr;
    slot.pool = nullptr;
    if (entry == nullptr)
        return;
    std::lock_guard<std::mutex> lock(mutex);
    if (--entry->useCount > 0)
        return;
    entries.remove_if([entry](const PoolEntry& candidate) { return &candidate == entry; });
}

std::size_t TargetPool::size() {
    std::lock_guard<std::mutex> lock(mutex);
    return entries.size();
}

void TargetPool::forget(ffglex::ContextId context) {
    const ffglex::DroppedNames dropped;
    std::lock_guard<std::mutex> lock(mutex);
    entries.remove_if([context](const PoolEntry& entry) { return entry.context == context; });
}

}  // namespace fx
