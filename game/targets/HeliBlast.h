// HeliBlast: swaps a shot-down helicopter for its wreck.
//
// When its object is deactivated (the helicopter's explosion does that), `destroyedHeli` is
// moved to the pose of `OriginalHeli` and shown, and the fire effect `fireParticle` is shown
// and told to play. It happens once: later deactivations of the object change nothing.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace eng {
class Node;
class TypeRegistry;
} // namespace eng

class HeliBlast : public eng::Component {
public:
    eng::Handle<eng::Node> destroyedHeli; // the wreck, inactive at start
    eng::Handle<eng::Node> OriginalHeli;  // the flying helicopter
    eng::Handle<eng::Node> fireParticle;  // fire effect with a particle system

    bool shown() const { return shown_; }

    void on_deactivate() override;

    static void register_type(eng::TypeRegistry& reg);

private:
    bool shown_ = false;
};
