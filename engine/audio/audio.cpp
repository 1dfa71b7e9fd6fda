/*
 * Connects the audio module to an engine: it describes the audio components to the type registry
 * and creates the one AudioService. Installing registers the types first, then adds the service,
 * then loads the sound folder either at once or in the background.
 */
#include "engine/audio/audio.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"

namespace eng {

void register_audio_types(TypeRegistry& reg) {
    // Both types are registered in the same call, so finding AudioSource is enough to make a
    // repeated call do nothing.
    if (reg.find<AudioSource>()) return;
    reg.add<AudioSource>("AudioSource")
        .field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("pitch", &AudioSource::pitch)
        .field("mute", &AudioSource::mute)
        .field("loop", &AudioSource::loop)
        .field("play_on_awake", &AudioSource::play_on_awake)
        .field("spatial_blend", &AudioSource::spatial_blend)
        .field("min_distance", &AudioSource::min_distance)
        .field("max_distance", &AudioSource::max_distance)
        .field("pan", &AudioSource::pan)
        .field("rolloff", &AudioSource::rolloff, {"Logarithmic", "Linear"})
        .op("play", &AudioSource::play)
        .op("stop", &AudioSource::stop)
        .op("pause", &AudioSource::pause)
        .op("unpause", &AudioSource::unpause);
    reg.add<AudioListener>("AudioListener");
}

AudioService& install_audio(Engine& engine, const AudioInstallDesc& desc) {
    register_audio_types(engine.types());
    // With a service already installed, desc is ignored: its folder is not loaded and its settings
    // do not apply.
    if (AudioService* existing = engine.service<AudioService>()) return *existing;
    AudioService& audio = engine.add_service(std::make_unique<AudioService>(desc.service));
    // Both branches need a folder name; an empty one installs the service without sounds.
    if (!desc.sound_folder.empty() && desc.sounds_in_background) {
        const int n = audio.start_loading_sounds(desc.sound_folder);
        log_info("audio: ", n, " sound recipes rendering in the background from ",
                 desc.sound_folder);
    } else if (!desc.sound_folder.empty()) {
        const int n = audio.load_sounds(desc.sound_folder);
        log_info("audio: ", n, " sounds synthesised from ", desc.sound_folder);
    }
    return audio;
}

} // namespace eng
