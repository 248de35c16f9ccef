// What a careless host sends: parameter indexes and values, viewports, input textures and host
// times, from the extreme (NaN, out of range, junk in unused bits) to the ordinary. Every value
// comes from the run's dice, so a seed names the same run.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ffgl/abi.h"
#include "player/host_gl.h"
#include "player/host_driver.h"
#include "tools/stress/dice.h"

namespace fx::stress {

class CarelessValues {
public:
    CarelessValues(Dice& dice, const std::vector<player::ParameterDescription>& parameters)
        : dice_(dice), parameters_(parameters) {}

    // A picture of random pixels, opaque.
    player::Image aPicture(int width, int height);

    // A parameter index, now and then past the last one or any 32-bit number.
    uint32_t anIndex();
    // An index in the low 32 bits; hosts may leave junk in the upper ones.
    FFMixed anIndexInput();
    // The parameter at `index`, or null where there is none.
    const player::ParameterDescription* parameterAt(uint32_t index) const;
    // A value for `parameter` (null: a value in 0..1): often in its range, else anything a float holds.
    float aValue(const player::ParameterDescription* parameter);

    FFGLViewportStruct aViewport();
    // One of `textures` as a host describes it, now and then wrongly.
    FFGLTextureStruct aTexture(const std::vector<std::unique_ptr<player::HostTexture>>& textures);
    // The host's clock: mostly steady, sometimes stalling, jumping back or far ahead, or not finite.
    double aTime();

private:
    Dice& dice_;
    const std::vector<player::ParameterDescription>& parameters_;
    double hostTime_ = 0.0;
};

}  // namespace fx::stress
