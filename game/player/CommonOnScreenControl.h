// CommonOnScreenControl: an empty component that on-screen controls may carry.
//
// No fields and no behaviour; nothing in the game refers to it. It is registered so content
// that names it loads.
#pragma once

#include "engine/core/component.h"

class CommonOnScreenControl : public eng::Component {};
