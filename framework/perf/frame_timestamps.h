// A ring of GPU timestamp pairs, one pair per frame slot, written and read without ever
// waiting for the GPU. The performance log uses the GL queries; tests script the arrivals.
#pragma once

#include <array>
#include <cstdint>

#include "ffgl/ex/gl.h"

namespace fx {

class FrameTimestamps {
public:
    static constexpr int kSlots = 4;

    virtual ~FrameTimestamps() = default;

    virtual bool made() const = 0;
    virtual void make() = 0;     // on the current context
    virtual void release() = 0;  // safe when not made
    virtual void writeBegin(int slot) = 0;
    virtual void writeEnd(int slot) = 0;
    // True once the slot's end timestamp has arrived, with both in nanoseconds; false at once
    // while it is still in flight.
    virtual bool read(int slot, uint64_t& begin, uint64_t& end) = 0;
};

class GLFrameTimestamps final : public FrameTimestamps {
public:
    GLFrameTimestamps() = default;
    ~GLFrameTimestamps() override;  // frees the queries (see ffgl/ex/context_objects.h)
    GLFrameTimestamps(const GLFrameTimestamps&) = delete;
    GLFrameTimestamps& operator=(const GLFrameTimestamps&) = delete;
    bool made() const override { return queries[0] != 0; }
    void make() override;
    void release() override;
    void writeBegin(int slot) override;
    void writeEnd(int slot) override;
    bool read(int slot, uint64_t& begin, uint64_t& end) override;

    GLuint query(int slot, bool end) const { return queries[2 * slot + (end ? 1 : 0)]; }

private:
    std::array<GLuint, 2 * kSlots> queries{};
};

}  // namespace fx
