/*
 * Creates and checks both members of every ping-pong pair: four RGBA32F state rows and one RGBA8
 * atlas per member, plus a framebuffer that binds a member's four states as outputs 0 to 3.
 */
#include "framework/debris/debris_state.h"

namespace fx {

bool DebrisState::create() {
    // The && chain stops creating at the first failure.
    bool made = true;
    for (int member = 0; member < 2; ++member) {
        for (RenderTarget& state : members[member])
            made = made && state.create(kPieceCount, 1, TargetFormat::RGBA32F);
        made = made && atlas[member].create(kAtlasWidth, kAtlasHeight, TargetFormat::RGBA8) &&
               outputs[member].create() &&
               outputs[member].attach({members[member][0], members[member][1], members[member][2], members[member][3]});
    }
    // Any failure resets to a default-constructed state, dropping the targets already made.
    if (!made) {
        *this = DebrisState();
        return false;
    }
    // Clearing happens only once every target exists, so both members start with all pieces
    // zeroed.
    for (int member = 0; member < 2; ++member) {
        for (const RenderTarget& state : members[member])
            state.clear(0, 0, 0, 0);
        atlas[member].clear(0, 0, 0, 0);
    }
    return true;
}

bool DebrisState::exists() const {
    for (int member = 0; member < 2; ++member) {
        for (const RenderTarget& state : members[member])
            if (!state.exists())
                return false;
        if (!atlas[member].exists() || !outputs[member].exists())
            return false;
    }
    return true;
}

}  // namespace fx
