// AnimationSystem: the engine service that runs the animation phase of the frame.
//
// Holds the clip library and every animation player created in the engine. In frame phase 5
// (`animate`, after timed sequences and before late updates) it advances each active,
// enabled player by the frame's scaled time, in creation order, so a run is repeatable; at
// time scale 0 every player stands still.
//
//   eng::AnimationSystem& anim = eng::install_animation(engine, {.clip_folder = content +
//   "/anims"});
//   // content now creates Animation / Animator components; players advance each frame.
//
// What it does not do: cull players that are off screen, or run on a worker thread.
#pragma once

#include "engine/anim/clip_library.h"
#include "engine/core/handle.h"
#include "engine/core/subsystem.h"

#include <string>
#include <vector>

namespace eng {

class Animation;
class Engine;
class TypeRegistry;

struct AnimationSystemDesc {
    std::string clip_folder; // every *.json here goes into the library; "" = none
};

class AnimationSystem : public Subsystem {
public:
    explicit AnimationSystem(const AnimationSystemDesc& desc = {});

    ClipLibrary& library() { return library_; }
    // Players register themselves when they are created.
    void add_player(Animation& player);
    size_t player_count() const { return players_.size(); }

    void animate(Engine& engine, float dt_seconds) override;

private:
    ClipLibrary library_;
    std::vector<Handle<Animation>> players_;
};

// Registers Animation and Animator with their fields and operations.
void register_anim_types(TypeRegistry& reg);

// Installs the animation service (once; later calls return the installed one) and registers
// the animation types when they are not registered yet.
AnimationSystem& install_animation(Engine& engine, const AnimationSystemDesc& desc = {});

} // namespace eng
