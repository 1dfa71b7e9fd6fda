// Audio module entry points: type registration for content, and installing the service.
//
//   eng::AudioService& audio = eng::install_audio(engine, {.sound_folder = content + "/sounds"});
//   // headless: each engine.frame(dt) mixes dt of sound; with a device:
//   platform->open_audio({}, audio.device_callback());
//
// What it does not do: open the audio device (engine/platform does).
#pragma once

#include "engine/audio/audio_service.h"
#include "engine/audio/audio_source.h"

#include <string>

namespace eng {

class Engine;
class TypeRegistry;

// Registers AudioSource (fields clip, volume, pitch, mute, loop, play_on_awake, spatial_blend,
// min_distance, max_distance, pan, rolloff; operations play, stop, pause, unpause) and
// AudioListener.
void register_audio_types(TypeRegistry& reg);

struct AudioInstallDesc {
    AudioServiceDesc service;
    std::string sound_folder; // recipes synthesised at install; empty for none
    // The recipes render on worker threads while the program goes on (see
    // AudioService::start_loading_sounds); a clip asked for waits for its recipe.
    bool sounds_in_background = false;
};

// Installs the audio service (once; later calls return the installed one), registers the
// types, and synthesises the sound folder's recipes into named clips (or starts to).
AudioService& install_audio(Engine& engine, const AudioInstallDesc& desc = {});

} // namespace eng
