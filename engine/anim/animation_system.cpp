/*
 * Keeps a list of handles to animation players and advances the active ones once per frame, in the
 * order they were added. install_animation is the way in: it registers the component types if
 * needed, then creates the service or returns the one already installed. The list does not own its
 * players, so one that is destroyed simply leaves a null handle, which is dropped after the
 * frame's walk.
 */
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
    // A second add is ignored, because a duplicate entry would advance the player twice per frame.
    for (const Handle<Animation>& h : players_)
        if (h.get() == &player) return;
    players_.emplace_back(&player);
}

void AnimationSystem::animate(Engine&, float dt) {
    // Cues may create players (appended, advanced from the next frame) or destroy them
    // (their handles read as null).
    const size_t n = players_.size();
    // Indexed rather than iterated, since an append during advance may reallocate the vector.
    for (size_t i = 0; i < n; ++i) {
        Animation* a = players_[i].get();
        if (a && a->is_active_and_enabled()) a->advance(dt);
    }
    // Erasing waits until the walk is over, as it would shift later players under the index.
    // Disabled players stay listed, and the rest keep their order.
    std::erase_if(players_, [](const Handle<Animation>& h) { return !h; });
}

void register_anim_types(TypeRegistry& reg) {
    // Lambdas pick one overload of play, stop and rewind.
    reg.add<Animation>("Animation")
        .field("clips", &Animation::clips)
        .field("clips_json", &Animation::clips_json)
        .field("clip", &Animation::clip)
        .field("play_automatically", &Animation::play_automatically)
        .op("play", [](Animation& a) { a.play(); })
        .op("stop", [](Animation& a) { a.stop(); })
        .op("rewind", [](Animation& a) { a.rewind(); })
        .op("sample", &Animation::sample)
        .op("play_clip", [](Animation& a, std::string_view clip) { a.play(clip); })
        .op("stop_clip", [](Animation& a, std::string_view clip) { a.stop(clip); });
    reg.add<Animator>("Animator")
        .field("rules", &Animator::rules)
        .field("parameters", &Animator::parameters)
        .field("entry_clip", &Animator::entry_clip)
        .field("entry_fade", &Animator::entry_fade)
        .op("set_true", [](Animator& a, std::string_view p) { a.set_bool(p, true); })
        .op("set_false", [](Animator& a, std::string_view p) { a.set_bool(p, false); })
        .op("set_trigger", &Animator::set_trigger)
        .op("reset_trigger", &Animator::reset_trigger);
}

AnimationSystem& install_animation(Engine& engine, const AnimationSystemDesc& desc) {
    // Both component types are registered together, so finding Animation answers for Animator too.
    if (!engine.types().find("Animation")) register_anim_types(engine.types());
    if (AnimationSystem* s = engine.service<AnimationSystem>()) {
        if (!desc.clip_folder.empty()) s->library().load_folder(desc.clip_folder);
        return *s;
    }
    return engine.add_service(std::make_unique<AnimationSystem>(desc));
}

} // namespace eng
