// GL objects free their names in their destructors, on the context they were made on, which must
// be current then. What an instance makes on its context lives in one ContextObjects, made at GL
// initialisation and destroyed at GL de-initialisation. Destroyed anywhere else (the context is
// gone or not current, or the process exits with the instance alive), the objects are dropped: their
// names are forgotten without a GL call, as a destroyed context takes its names with it.
#pragma once

#include <memory>
#include <utility>

namespace ffglex {

// While one is open on this thread, GL objects destroyed on it forget their names.
class DroppedNames {
public:
    DroppedNames();
    ~DroppedNames();
    DroppedNames(const DroppedNames&) = delete;
    DroppedNames& operator=(const DroppedNames&) = delete;

    // Whether a scope is open on this thread: a GL object's destructor makes no GL call then.
    static bool Active();
};

template <class T>
class ContextObjects {
public:
    ContextObjects() = default;
    ~ContextObjects() { drop(); }
    ContextObjects(const ContextObjects&) = delete;
    ContextObjects& operator=(const ContextObjects&) = delete;

    // With the context current. Anything still held is dropped: it outlived a context that was
    // not current at its clean-up.
    void make(std::unique_ptr<T> made) {
        drop();
        objects = std::move(made);
    }
    // With the context current: the names are deleted.
    void destroy() { objects.reset(); }
    // Away from the context: the names are forgotten.
    void drop() {
        if (!objects) return;
        const DroppedNames dropped;
        objects.reset();
    }

    explicit operator bool() const { return objects != nullptr; }
    T& operator*() const { return *objects; }
    T* operator->() const { return objects.get(); }

private:
    std::unique_ptr<T> objects;
};

}  // namespace ffglex
