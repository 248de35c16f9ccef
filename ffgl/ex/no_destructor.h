// A process-wide object that is never destroyed, so a host that releases instances from its own
// exit handlers still finds it, and that lives in the module's static storage rather than on the
// heap, so unloading the module leaves no allocation behind.
#pragma once

#include <new>
#include <utility>

namespace ffglex {

template <class T>
class NoDestructor {
public:
    template <class... Args>
    explicit NoDestructor(Args&&... args) {
        new (storage) T(std::forward<Args>(args)...);
    }
    NoDestructor(const NoDestructor&) = delete;
    NoDestructor& operator=(const NoDestructor&) = delete;

    T& get() { return *std::launder(reinterpret_cast<T*>(storage)); }

private:
    alignas(T) unsigned char storage[sizeof(T)];
};

}  // namespace ffglex
