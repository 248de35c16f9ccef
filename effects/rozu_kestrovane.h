// The poster effect: luma bands painted from a short hue ramp, inked edges, optional relief.
#pragma once

#include "framework/fx_base.h"

class ROZU_Kestrovane : public FXBase {
public:
    ROZU_Kestrovane();
};
