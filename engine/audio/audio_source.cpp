/*
 * Turns the plain fields of a scene component into calls on AudioService, which does the actual
 * playing. Creation obtains a source id that follows the node, and destruction gives it back. In
 * between, `sync` compares the public fields with the last accepted values and pushes only the
 * differences. Most playback calls sync first, so a field edited just before `play` is heard in
 * that playback. The listener component points the service's listener at its own node while
 * active.
 */
#include "engine/audio/audio_source.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"

namespace eng {

// Warns once per component, so calling this from every `sync` does not flood the log.
AudioService* AudioSource::audio() const {
    AudioService* a = engine().service<AudioService>();
    if (!a && !warned_) {
        log_warn("audio: AudioSource on '", node()->path(),
                 "' found no audio service; it stays silent");
        warned_ = true;
    }
    return a;
}

void AudioSource::on_create() {
    AudioService* a = audio();
    if (!a) return;
    id_ = a->create_source();
    if (!id_) return;
    a->set_follow(id_, node());
    // Starting from the service's own defaults makes the first `sync` push only the fields that
    // differ from them.
    applied_ = *a->params(id_);
    sync();
}

void AudioSource::on_activate() {
    sync();
    if (play_on_awake && clip_) play();
}

void AudioSource::on_deactivate() {
    if (AudioService* a = audio(); a && id_) a->stop(id_);
}

void AudioSource::on_destroy() {
    // Asks the engine directly, since a missing service needs no warning during teardown.
    if (AudioService* a = engine().service<AudioService>(); a && id_) a->destroy_source(id_);
    id_ = {};
}

void AudioSource::sync() {
    AudioService* a = audio();
    if (!a || !id_) return;
    if (clip != applied_clip_) {
        // Recorded before the lookup, so an unknown name is not looked up again on every sync; the
        // previous clip stays set.
        applied_clip_ = clip;
        if (clip.empty()) {
            clip_.reset();
            a->set_clip(id_, nullptr);
        } else if (!clip_ || clip_->name != clip) {
            if (AudioClip c = a->clip(clip)) { // a missing name is logged there, once per change
                clip_ = c;
                a->set_clip(id_, c);
            }
        }
    }
    // Each field: push it when it changed; when refused, return to the last good value.
    auto apply = [&](auto& field, auto& applied, auto setter) {
        if (field == applied) return;
        // With an accepted pitch of 1, setting the field to -1 is refused by the service, so the
        // field reads 1 again after the sync.
        if ((a->*setter)(id_, field))
            applied = field;
        else
            field = applied;
    };
    apply(volume, applied_.volume, &AudioService::set_volume);
    apply(pitch, applied_.pitch, &AudioService::set_pitch);
    apply(mute, applied_.mute, &AudioService::set_mute);
    apply(loop, applied_.loop, &AudioService::set_loop);
    apply(pan, applied_.pan, &AudioService::set_pan);
    apply(spatial_blend, applied_.spatial_blend, &AudioService::set_spatial_blend);
    apply(min_distance, applied_.min_distance, &AudioService::set_min_distance);
    apply(max_distance, applied_.max_distance, &AudioService::set_max_distance);
    apply(rolloff, applied_.rolloff, &AudioService::set_rolloff);
}

void AudioSource::play() {
    sync();
    if (AudioService* a = audio(); a && id_) a->play(id_);
}

void AudioSource::play_scheduled(double dsp_time_seconds) {
    sync();
    if (AudioService* a = audio(); a && id_) a->play_scheduled(id_, dsp_time_seconds);
}

void AudioSource::play_one_shot(const AudioClip& c, float volume_scale) {
    sync();
    if (AudioService* a = audio(); a && id_) a->play_one_shot(id_, c, volume_scale);
}

void AudioSource::play_one_shot(std::string_view clip_name, float volume_scale) {
    AudioService* a = audio();
    if (!a) return;
    if (AudioClip c = a->clip(clip_name)) play_one_shot(c, volume_scale);
}

void AudioSource::stop() {
    if (AudioService* a = audio(); a && id_) a->stop(id_);
}

void AudioSource::pause() {
    sync();
    if (AudioService* a = audio(); a && id_) a->pause(id_);
}

void AudioSource::unpause() {
    sync();
    if (AudioService* a = audio(); a && id_) a->unpause(id_);
}

bool AudioSource::is_playing() const {
    AudioService* a = engine().service<AudioService>();
    return a && a->is_playing(id_);
}

bool AudioSource::is_paused() const {
    AudioService* a = engine().service<AudioService>();
    return a && a->is_paused(id_);
}

bool AudioSource::set_clip(std::string_view clip_name) {
    if (clip_name.empty()) {
        set_clip(AudioClip{});
        return true;
    }
    AudioService* a = audio();
    if (!a) return false;
    AudioClip c = a->clip(clip_name);
    if (!c) return false;
    set_clip(c);
    return true;
}

void AudioSource::set_clip(const AudioClip& c) {
    clip_ = c;
    clip = c ? c->name : std::string();
    // Name and applied name change together, so the next `sync` sees no difference and does not
    // replace this clip by a lookup; a clip never added to the service works too.
    applied_clip_ = clip;
    if (AudioService* a = audio(); a && id_) a->set_clip(id_, c);
}

void AudioListener::on_activate() {
    if (AudioService* a = engine().service<AudioService>()) a->set_listener_node(node());
}

void AudioListener::on_deactivate() {
    AudioService* a = engine().service<AudioService>();
    // If another listener took over in the meantime, its node stays in place.
    if (a && a->listener_node() == node()) a->set_listener_node(nullptr);
}

} // namespace eng
