#include "ffgl/ex/gl_contexts.h"

#include <array>
#include <cstring>

#include "ffgl/ex/no_destructor.h"

namespace ffglex {

namespace {

using MarkerBytes = std::array<std::uint32_t, 4>;

// Puts back the copy-read binding it found: the host may hold one there.
class ScopedCopyReadBuffer {
public:
    explicit ScopedCopyReadBuffer(GLuint buffer) {
        glGetIntegerv(GL_COPY_READ_BUFFER_BINDING, &previous);
        glBindBuffer(GL_COPY_READ_BUFFER, buffer);
    }
    ~ScopedCopyReadBuffer() { glBindBuffer(GL_COPY_READ_BUFFER, static_cast<GLuint>(previous)); }
    ScopedCopyReadBuffer(const ScopedCopyReadBuffer&) = delete;
    ScopedCopyReadBuffer& operator=(const ScopedCopyReadBuffer&) = delete;

private:
    GLint previous = 0;
};

GLuint makeMarker(const MarkerBytes& bytes) {
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    if (buffer == 0) return 0;
    ScopedCopyReadBuffer binding(buffer);
    glBufferData(GL_COPY_READ_BUFFER, sizeof bytes, bytes.data(), GL_STATIC_READ);
    return buffer;
}

// A buffer can be bound to any target whatever it was made for, so reading a name that is
// now someone else's raises no GL error.
bool holdsMarker(GLuint buffer, const MarkerBytes& bytes) {
    if (buffer == 0 || glIsBuffer(buffer) != GL_TRUE) return false;
    ScopedCopyReadBuffer binding(buffer);
    GLint size = 0;
    GLint mapped = GL_FALSE;
    glGetBufferParameteriv(GL_COPY_READ_BUFFER, GL_BUFFER_SIZE, &size);
    glGetBufferParameteriv(GL_COPY_READ_BUFFER, GL_BUFFER_MAPPED, &mapped);
    if (size != static_cast<GLint>(sizeof bytes) || mapped != GL_FALSE) return false;
    MarkerBytes read{};
    glGetBufferSubData(GL_COPY_READ_BUFFER, 0, sizeof read, read.data());
    return read == bytes;
}

bool hasExtension(const char* name) {
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const auto* extension = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (extension != nullptr && std::strcmp(extension, name) == 0) return true;
    }
    return false;
}

ContextFacts readFacts() {
    ContextFacts facts;
    facts.parallelCompile = hasExtension("GL_KHR_parallel_shader_compile") ||
                            hasExtension("GL_ARB_parallel_shader_compile");
    return facts;
}

}  // namespace

// The id and a stamp of this table: another copy of the module in the process marks with other bytes.
ContextTable::ContextTable()
    : stamp(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(this)) ^
            static_cast<std::uint64_t>(fx::platform::monotonicNanoseconds())) {}

std::array<std::uint32_t, 4> ContextTable::markerOf(ContextId id) const {
    return {static_cast<std::uint32_t>(id), static_cast<std::uint32_t>(id >> 32), static_cast<std::uint32_t>(stamp),
            static_cast<std::uint32_t>(stamp >> 32)};
}

bool ContextTable::confirmed(const Entry& entry) const {
    return !entry.replaced && entry.handle == fx::platform::currentGLContext() &&
           holdsMarker(entry.marker, markerOf(entry.id));
}

ContextTable& ContextTable::Shared() {
    static NoDestructor<ContextTable> table;  // outlives every static user
    return table.get();
}

ContextTable::Entry* ContextTable::live(fx::platform::GLContextHandle handle) {
    for (Entry& entry : entries)
        if (entry.handle == handle && !entry.replaced) return &entry;
    return nullptr;
}

ContextTable::Entry& ContextTable::add(fx::platform::GLContextHandle handle) {
    entries.emplace_back();
    Entry& entry = entries.back();
    entry.handle = handle;
    entry.id = ++lastId;
    return entry;
}

ContextTable::Entry* ContextTable::find(ContextId id) {
    for (Entry& entry : entries)
        if (entry.id == id) return &entry;
    return nullptr;
}

ContextId ContextTable::Enter() {
    const fx::platform::GLContextHandle handle = fx::platform::currentGLContext();
    if (handle == nullptr) return 0;
    ContextId gone = 0;
    ContextId entered = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        Entry* entry = live(handle);
        if (entry != nullptr && entry->instances > 0 && !confirmed(*entry)) {
            // The context was destroyed with instances still in it, and this is a new one.
            entry->replaced = true;
            entry->marker = 0;
            gone = entry->id;
            entry = nullptr;
        } else if (entry != nullptr && entry->instances == 0) {
            // Nothing tells whether it is the same context: it starts afresh.
            entries.remove_if([entry](const Entry& candidate) { return &candidate == entry; });
            entry = nullptr;
        }
        if (entry == nullptr) {
            entry = &add(handle);
            entry->marker = makeMarker(markerOf(entry->id));
            if (entry->marker == 0) {
                entries.pop_back();
                return 0;
            }
        }
        ++entry->instances;
        entered = entry->id;
    }
    if (gone != 0) forget(gone);
    return entered;
}

void ContextTable::Leave(ContextId id) {
    bool lost = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        Entry* entry = find(id);
        if (entry == nullptr || --entry->instances > 0) return;
        // The marker is deleted only where it is seen: a new context at the handle has its own buffers.
        lost = !confirmed(*entry);
        if (!lost) glDeleteBuffers(1, &entry->marker);
        entries.remove_if([entry](const Entry& candidate) { return &candidate == entry; });
    }
    if (lost) forget(id);
}

bool ContextTable::IsCurrent(ContextId id) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        Entry* entry = find(id);
        if (entry == nullptr || entry->replaced) return false;
        if (entry->handle != fx::platform::currentGLContext()) return false;
        if (confirmed(*entry)) return true;
        entry->replaced = true;
        entry->marker = 0;
    }
    forget(id);
    return false;
}

ContextId ContextTable::Current() {
    const fx::platform::GLContextHandle handle = fx::platform::currentGLContext();
    if (handle == nullptr) return 0;
    std::lock_guard<std::mutex> lock(mutex);
    Entry* entry = live(handle);
    return entry != nullptr ? entry->id : add(handle).id;
}

ContextFacts ContextTable::CurrentFacts() {
    const fx::platform::GLContextHandle handle = fx::platform::currentGLContext();
    if (handle == nullptr) return {};
    std::lock_guard<std::mutex> lock(mutex);
    Entry* entry = live(handle);
    if (entry == nullptr) entry = &add(handle);
    if (!entry->factsRead) {
        entry->facts = readFacts();
        entry->factsRead = true;
    }
    return entry->facts;
}

bool ContextTable::HoldsCurrent(ContextId id) {
    const fx::platform::GLContextHandle handle = fx::platform::currentGLContext();
    std::lock_guard<std::mutex> lock(mutex);
    const Entry* entry = live(handle);
    return entry != nullptr && entry->id == id;
}

// A fixed table, so nothing of it stays on the heap when the module is unloaded.
void ContextTable::OnForget(Forget forgetter) {
    std::lock_guard<std::mutex> lock(mutex);
    for (Forget& slot : forgetters) {
        if (slot == nullptr) {
            slot = forgetter;
            return;
        }
    }
}

// Outside the table's lock: the tables take their own.
void ContextTable::forget(ContextId id) {
    std::array<Forget, kForgetters> toCall;
    {
        std::lock_guard<std::mutex> lock(mutex);
        toCall = forgetters;
    }
    for (Forget forgetter : toCall)
        if (forgetter != nullptr) forgetter(id);
}

}  // namespace ffglex
