// SoundManagerTerrorist: the app-wide mission voice player: the in-game sound loop and six
// radio voice-overs, all through the audio source on its own node.
//
// What it does: it is created once and persists across scene loads (`Instance`); at start it
// applies its own switch `isSound` (muted when false) and starts the loop if it is not playing.
// The voice-overs play once over the loop through the same source, so muting the source
// silences both. `PlaySFXSound(true)` unmutes only while `isSound` allows: the gameplay
// screen's "Resume" and the ads manager's voice timer never bring back a player the player
// switched off. A second copy (a scene holding one loaded again) removes itself and the first
// stays.
// What it does not do: read "soundPref" or "musicPref" (it has its own switch), or stop the
// loop (it only mutes it).
//
//   if (SoundManagerTerrorist* v = SoundManagerTerrorist::Instance.get()) v->PlaySFXSound(false);
#pragma once

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"

#include <string>

class SoundManagerTerrorist : public eng::Component {
public:
    static eng::Handle<SoundManagerTerrorist> Instance;

    eng::Handle<eng::AudioSource> inGameLoopAudioSource; // kept for content; not read
    bool isMultipleSounds = false;                       // kept for content; not read
    bool isSound = true;
    std::string voiceover1, voiceover2, voiceover3, voiceover4, voiceover5, voiceover6;

    // false mutes the source; true unmutes it when `isSound` is on. `isSound` is not changed.
    void PlaySFXSound(bool play);
    void PlayVoice1();
    void PlayVoice2();
    void PlayVoice3();
    void PlayVoice4();
    void PlayVoice5(); // voiceover6
    void PlayVoice6(); // voiceover5
    void PlayPrevBtnSound();
    void PlayMuteSound();
    void PlayUnMuteSound();

    bool muted() const; // the source's mute state (true without a source)

    void on_create() override;
    void on_start() override;

private:
    eng::AudioSource* source() const;
    void play_voice(const std::string& clip);
    bool duplicate_ = false;
};
