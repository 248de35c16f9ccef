// Quick-start effect: one input texture, read through i_uv and inputTexture.
#pragma once

#include "ffgl/qs/plugin.h"

namespace ffglqs {

class Effect : public Plugin {
protected:
    Effect();
};

}  // namespace ffglqs
