/*
 * Owns one vertex array name. ensure generates it only when there is none, and keeps an existing
 * one. A move hands over the name and leaves the source at zero. The destructor deletes the name
 * unless ffglex::DroppedNames is active.
 */
#include "framework/gpu/vertex_array.h"

#include <utility>

#include "ffgl/ex/context_objects.h"

namespace fx {

VertexArray::~VertexArray() {
    if (!ffglex::DroppedNames::Active())
        release();
}

VertexArray::VertexArray(VertexArray&& other) noexcept : name(std::exchange(other.name, 0)) {}

VertexArray& VertexArray::operator=(VertexArray&& other) noexcept {
    if (this != &other) {
        release();
        name = std::exchange(other.name, 0);
    }
    return *this;
}

bool VertexArray::ensure() {
    // Zero means no name, so a failed generation is retried on the next call.
    if (name == 0)
        glGenVertexArrays(1, &name);
    return name != 0;
}

void VertexArray::release() {
    if (name != 0)
        glDeleteVertexArrays(1, &name);
    name = 0;
}

}  // namespace fx
