#include "engine/anim/animation_system.h"

#include "engine/anim/animation.h"
#include "engine/anim/animator.h"
#include "engine/core/engine.h"

#include <algorithm>

namespace eng {

AnimationSystem::AnimationSystem(const AnimationSystemDesc& desc) {
    if (!desc.clip_folder.empty()) library_.load_folder(desc.clip_folder);
}

void AnimationSystem::add_player(Animation& player) {
    for (const Handle<Animation>& h : players_)
        if (h.get() == &player) return;
    players_.emplace_back(&player);
}

void AnimationSystem::animate(Engine&, float dt) {
    // Cues may create players (appended, advanced from the next frame) or destroy them
    // (their handles read as null).
    const size_t n = players_.size();
    for (size_t i = 0; i < n; ++i) {
        Animation* a = players_[i].get();
        if (a && a->is_active_and_enabled()) a->advance(dt);
    }
    std::erase_if(players_, [](const Handle<Animation>& h) { return !h; });
}

void register_anim_types(TypeRegistry& reg) {
    reg.add<Animation>("Animation")
        .field("clips", &Animation::clips)
        .field("clipsJson", &Animation::clipsJson)
        .field("clip", &Animation::clip)
        .field("playAutomatically", &Animation::playAutomatically)
        .op("Play", &Animation::op_play)
        .op("Stop", &Animation::op_stop)
        .op("Rewind", &Animation::op_rewind)
        .op("Sample", &Animation::op_sample)
        .op("PlayClip", &Animation::op_play_clip)
        .op("StopClip", &Animation::op_stop_clip);
    reg.add<Animator>("Animator")
        .field("rules", &Animator::rules)
        .field("parameters", &Animator::parameters)
        .field("entryClip", &Animator::entryClip)
        .field("entryFade", &Animator::entryFade)
        .op("SetTrue", &Animator::SetTrue)
        .op("SetFalse", &Animator::SetFalse)
        .op("SetTrigger", &Animator::SetTrigger)
        .op("ResetTrigger", &Animator::ResetTrigger);
}

AnimationSystem& install_animation(Engine& engine, const AnimationSystemDesc& desc) {
    if (!engine.types().find("Animation")) register_anim_types(engine.types());
    if (AnimationSystem* s = engine.service<AnimationSystem>()) {
        if (!desc.clip_folder.empty()) s->library().load_folder(desc.clip_folder);
        return *s;
    }
    return engine.add_service(std::make_unique<AnimationSystem>(desc));
}

} // namespace eng
