/*
 * Plays one-shot rig sounds through a source id that the caller owns and passes by reference. play
 * makes the source when needed and writes the new id back; release destroys it and clears the id.
 */
#include "game/player/rig_sound.h"

#include "engine/core/engine.h"
#include "game/state/saved_prefs.h"

namespace rig_sound {

eng::SourceId make_source(eng::Engine& engine) {
    eng::AudioService* audio = engine.service<eng::AudioService>();
    if (!audio) return {};
    eng::SourceParams p;
    p.spatial_blend = 0;
    return audio->create_source(p);
}

bool play(eng::Engine& engine, eng::SourceId& source, const std::string& clip, float volume) {
    eng::AudioService* audio = engine.service<eng::AudioService>();
    if (!audio || clip.empty()) return false;
    // Catches an id that was never filled as well as one whose source has gone.
    if (!audio->valid(source)) source = make_source(engine);
    audio->set_clip(source, clip);
    if (!saved::sound_on(saved::game_prefs(engine))) return false;
    audio->set_volume(source, volume);
    return audio->play(source);
}

void release(eng::Engine& engine, eng::SourceId& source) {
    if (eng::AudioService* audio = engine.service<eng::AudioService>();
        audio && audio->valid(source))
        audio->destroy_source(source);
    // Cleared even without a service, so a later play starts afresh.
    source = {};
}

} // namespace rig_sound
