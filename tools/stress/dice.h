// Seeded randomness that gives the same sequence on every platform and standard library
// (std distributions do not), so a seed names the same run on Linux and under Wine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace fx::stress {

class Dice {
public:
    explicit Dice(uint64_t seed) : engine_(seed) {}

    uint64_t bits() { return engine_(); }
    // 0 <= result < bound; bound > 0.
    uint64_t below(uint64_t bound) { return engine_() % bound; }
    int between(int low, int high) { return low + static_cast<int>(below(static_cast<uint64_t>(high - low) + 1)); }
    // 0 <= result < 1.
    double unit() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }
    float between(float low, float high) { return low + static_cast<float>(unit()) * (high - low); }
    bool oneIn(uint64_t n) { return below(n) == 0; }
    template <class T>
    const T& pick(const std::vector<T>& items) { return items[below(items.size())]; }

private:
    std::mt19937_64 engine_;
};

}  // namespace fx::stress
