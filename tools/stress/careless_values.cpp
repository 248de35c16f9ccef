/*
 * Generates what a careless host sends, with every value drawn from the shared Dice so that a seed
 * repeats a run. Each generator rolls either a named extreme (NaN, infinities, out-of-range
 * values, zero or huge sizes, a clock that jumps) or, in its default branch, an ordinary value, so
 * most calls still reach the plug-in's usual paths. aValue and parameterAt take ranges and option
 * values from the module's parameter descriptions, and aTime keeps a host clock that carries over
 * between calls.
 */
#include "tools/stress/careless_values.h"

#include <algorithm>
#include <cfloat>
#include <limits>

namespace fx::stress {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

}  // namespace

using player::ParameterDescription;

player::Image CarelessValues::aPicture(int width, int height) {
    player::Image picture(width, height);
    // Every byte is random first; the next loop then forces each alpha byte (indexes 3, 7, 11,
    // ...) to 255.
    for (size_t i = 0; i < picture.rgba.size(); ++i) picture.rgba[i] = static_cast<uint8_t>(dice_.below(256));
    for (size_t i = 3; i < picture.rgba.size(); i += 4) picture.rgba[i] = 255;
    return picture;
}

uint32_t CarelessValues::anIndex() {
    const uint32_t count = static_cast<uint32_t>(parameters_.size());
    // Cases 0 to 2 take three rolls in eight; the other five give a valid index. count plus 0..3
    // lands at or just past the end, and with no parameters the default gives 0, which is past it
    // too.
    switch (dice_.below(8)) {
    case 0: return std::numeric_limits<uint32_t>::max();
    case 1: return count + static_cast<uint32_t>(dice_.below(4));
    case 2: return static_cast<uint32_t>(dice_.bits());
    default: return count == 0 ? 0 : static_cast<uint32_t>(dice_.below(count));
    }
}

FFMixed CarelessValues::anIndexInput() {
    FFMixed input;
    input.PointerValue = nullptr;
    // One input in three gets random bits in the whole pointer-sized value; UIntValue is then
    // written over it, leaving the rest random.
    if (dice_.oneIn(3)) input.PointerValue = reinterpret_cast<void*>(static_cast<uintptr_t>(dice_.bits()));
    input.UIntValue = anIndex();
    return input;
}

const ParameterDescription* CarelessValues::parameterAt(uint32_t index) const {
    return index < parameters_.size() ? &parameters_[index] : nullptr;
}

float CarelessValues::aValue(const ParameterDescription* parameter) {
    const RangeStruct range = parameter ? parameter->range : RangeStruct{0.0f, 1.0f};
    // Cases 0 to 12 are fixed extremes or edge values, 13 is an end of the range, 14 is an option
    // value, and the rest draw within the range. Example: for range 0..1, case 11 gives -1 and
    // case 12 gives 2.
    switch (dice_.below(20)) {
    case 0: return kNaN;
    case 1: return kInf;
    case 2: return -kInf;
    case 3: return 1e30f;
    case 4: return -1e30f;
    case 5: return FLT_MAX;
    case 6: return 1e-40f;  // denormal
    case 7: return -0.0f;
    case 8: return -dice_.between(0.0f, 100.0f);
    case 9: return 11.7f;
    case 10: return 4294967296.0f;
    case 11: return range.min - 1.0f;
    case 12: return range.max + 1.0f;
    case 13: return dice_.oneIn(2) ? range.min : range.max;
    case 14:
        if (parameter && !parameter->optionValues.empty())
            return dice_.pick(parameter->optionValues) + dice_.between(-0.4f, 0.4f);
        [[fallthrough]];
    default: return dice_.between(range.min, range.max);
    }
}

FFGLViewportStruct CarelessValues::aViewport() {
    const uint32_t big = std::numeric_limits<uint32_t>::max();
    // Extreme ones cost seconds a frame on the software renderer: one in eight.
    switch (dice_.oneIn(8) ? dice_.below(11) : 11) {
    case 0: return {0, 0, 0, 24};
    case 1: return {0, 0, 32, 0};
    case 2: return {0, 0, 1, 1};
    case 3: return {0, 0, 6, 2306};
    case 4: return {0, 0, 2924, 259559769};
    case 5: return {0, 0, 259559769, 3};
    case 6: return {0, 0, big, big};
    case 7: return {0, 0, 65536, 65536};
    case 8: return {0x80000000u, 0x80000000u, 16, 16};
    case 9:
        return {static_cast<uint32_t>(dice_.bits()), static_cast<uint32_t>(dice_.bits()),
                static_cast<uint32_t>(dice_.bits()), static_cast<uint32_t>(dice_.bits())};
    // Sides up to 9000 each, so the area can pass the host's costly threshold.
    case 10: return {0, 0, static_cast<uint32_t>(dice_.between(1, 9000)), static_cast<uint32_t>(dice_.between(1, 9000))};
    default: {
        // A part of the host's framebuffer, as a host drawing several layers into one target
        // uses, from wide to a portrait twice as high.
        const int width = dice_.between(1, 64);
        // Example: width 10 gives a height of 1..20, while width 40 gives 1..48 because the cap of
        // 48 applies; the origin is 0..7 on each axis.
        return {static_cast<uint32_t>(dice_.below(8)), static_cast<uint32_t>(dice_.below(8)),
                static_cast<uint32_t>(width), static_cast<uint32_t>(dice_.between(1, std::min(48, 2 * width)))};
    }
    }
}

FFGLTextureStruct CarelessValues::aTexture(const std::vector<std::unique_ptr<player::HostTexture>>& textures) {
    // A true description of a random host texture, which rolls 0 to 5 then alter, leaving four in
    // ten unchanged; e.g. a hardware width of 32 gives a picture width of 96 in case 0.
    FFGLTextureStruct texture = dice_.pick(textures)->description();
    switch (dice_.below(10)) {
    case 0: texture.Width = texture.HardwareWidth * 3; break;  // a picture larger than its texture
    case 1: texture.Height = texture.HardwareHeight + 5; break;
    case 2: texture.Width = 0; break;
    case 3: texture.HardwareHeight = 0; break;
    case 4: texture.Handle = 0; break;
    case 5: texture.Width = texture.Height = std::numeric_limits<uint32_t>::max(); break;
    default: break;
    }
    return texture;
}

double CarelessValues::aTime() {
    switch (dice_.below(12)) {
    // Cases 1, 7 and the default move the stored clock, while 2 to 6 return a value without
    // touching it, so the next ordinary call carries on from the old time. Example: three default
    // rolls from 0 give 0.05.
    case 0: break;  // stalls
    // Steps back by up to 100 s, which can take the clock below zero.
    case 1: hostTime_ -= dice_.unit() * 100.0; break;
    case 2: return std::numeric_limits<double>::quiet_NaN();
    case 3: return std::numeric_limits<double>::infinity();
    case 4: return -std::numeric_limits<double>::infinity();
    case 5: return 1e300;
    case 6: return -dice_.unit() * 1e6;
    case 7: hostTime_ += 3600.0 * 24.0; break;
    default: hostTime_ += 1.0 / 60.0; break;
    }
    return hostTime_;
}

}  // namespace fx::stress
