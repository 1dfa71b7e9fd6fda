// AudioSource and AudioListener: the components that put sound on nodes.
//
// An AudioSource owns one source of the AudioService: its fields are what content sets, and
// whatever they hold is applied at the next operation and at every late update, so code may
// set a field or call the setter alike. A value the service refuses (NaN volume, negative
// pitch) is logged and the field returns to the last good value. The source's position
// follows its node, so a 3D source (spatial_blend > 0) sounds from where its node is.
// `play_on_awake` starts the clip whenever the component becomes active; deactivating it
// stops it; destroying it releases the source.
//
// An AudioListener makes its node the ears of the mix (the last one activated wins).
//
//   auto* src = node->add_component<eng::AudioSource>();
//   src->play_on_awake = false;
//   src->set_clip("rifle_shot");
//   src->play_one_shot(src->clip_data(), 0.8f);
//   src->play_scheduled(audio.dsp_time() + 0.1);
//
// What it does not do: Doppler (there is no velocity), or anything without an AudioService
// installed (then every operation logs once and does nothing).
#pragma once

#include "engine/audio/audio_service.h"
#include "engine/core/component.h"

#include <string>
#include <string_view>

namespace eng {

class AudioSource : public Component {
public:
    // --- content fields ---
    std::string clip; // clip name; "" for none
    float volume = 1; // 0..1
    float pitch = 1;  // >= 0; 0 holds silently
    bool mute = false;
    bool loop = false;
    bool play_on_awake = true;
    float spatial_blend = 0;  // 0 = 2D, 1 = 3D at the node's position
    float min_distance = 1;   // metres
    float max_distance = 500; // metres
    float pan = 0;            // -1 left .. +1 right
    Rolloff rolloff = Rolloff::Logarithmic;

    // --- operations ---
    void play();
    void play_scheduled(double dsp_time_seconds); // a past time plays at once
    void play_one_shot(const AudioClip& c, float volume_scale = 1);
    void play_one_shot(std::string_view clip_name, float volume_scale = 1);
    void stop();
    void pause();
    void unpause();
    bool is_playing() const;
    bool is_paused() const;

    // Sets the clip by name, or directly; a clip that is not registered under a name keeps
    // its own name in `clip`. A different clip cuts what the source plays.
    bool set_clip(std::string_view clip_name);
    void set_clip(const AudioClip& c);
    AudioClip clip_data() const { return clip_; }
    void set_volume(float v) { volume = v, sync(); }
    void set_pitch(float p) { pitch = p, sync(); }
    void set_mute(bool m) { mute = m, sync(); }
    void set_loop(bool l) { loop = l, sync(); }
    void set_pan(float p) { pan = p, sync(); }
    void set_spatial_blend(float b) { spatial_blend = b, sync(); }
    void set_min_distance(float m) { min_distance = m, sync(); }
    void set_max_distance(float m) { max_distance = m, sync(); }

    SourceId source_id() const { return id_; }

    void on_create() override;
    void on_activate() override;
    void on_deactivate() override;
    void on_late_update() override { sync(); }
    void on_destroy() override;

private:
    AudioService* audio() const;
    // Applies every field that changed since the last call.
    void sync();

    SourceId id_;
    AudioClip clip_;
    std::string applied_clip_;
    SourceParams applied_;
    mutable bool warned_ = false;
};

class AudioListener : public Component {
public:
    void on_activate() override;
    void on_deactivate() override;
};

} // namespace eng
