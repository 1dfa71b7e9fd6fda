// SoundManager: the scene's music and interface-sound player, and the owner of the two sound
// switches "soundPref" and "musicPref" (1 on, anything else off).
//
// What it does: at start it creates both switches on a first run, starts the scene's music
// when "musicPref" is 1 and sets the option toggle faces; it plays the button click and the
// mission stings only when "soundPref" is 1; the music toggle stops or restarts the music at
// once. Every sound goes through the audio source on its own node; without one it plays
// nothing and still keeps the switches and faces. The music always loops.
// What it does not do: persist across scene loads (each scene that has music carries one),
// mute by volume (a suppressed sound is simply not started), or stop a sound that is already
// playing when "soundPref" changes.
//
// Callers reach it through `SoundManager::instance`, which reads as empty in a scene without
// one (a gameplay scene started on its own), so every call is guarded:
//
//   if (SoundManager* sm = SoundManager::instance.get()) sm->PlayButtonSound();
//
// Clips are sound names of the audio service's library ("music_menu", "ui_click").
#pragma once

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/node.h"

#include <string>

class SoundManager : public eng::Component {
public:
    static eng::Handle<SoundManager> instance;

    eng::Handle<eng::AudioSource> audioSource; // the own node's source, found at start
    std::string bgSound;
    std::string buttonSound;
    std::string levelCompleteSound;
    std::string LevelFailSound;
    eng::Handle<eng::Node> soundOnButton, soundOffButton;
    eng::Handle<eng::Node> musicOnButton, musicOffButton;

    void PlayBgSound();
    void ResumeBgMusic(); // restarts the music from its start
    void StopBgMusic();
    void PlayOneShotSound(std::string ac);
    void PlayButtonSound();
    // "Of" presses are on the "off" face (switch on); "On" presses on the "on" face.
    void SoundOfPress();
    void SoundOnPress();
    void MusicOfPress();
    void MusicOnPress();

    void on_start() override;

private:
    bool sound_on() const;
    bool music_on() const;
    void show_faces(const eng::Handle<eng::Node>& on_face, const eng::Handle<eng::Node>& off_face,
                    bool on);
};
