/*
 * Turns the two saved switches into what is heard and which toggle faces show. on_start() prepares
 * the switches, publishes the instance and finds the audio source that music and one-shots share.
 * The play methods read their switch afresh on each call, and the press methods store a new value
 * that the next call sees.
 */
#include "game/audio/SoundManager.h"

#include "engine/core/engine.h"
#include "game/state/constants.h"
#include "game/state/saved_prefs.h"

eng::Handle<SoundManager> SoundManager::instance;

bool SoundManager::sound_on() const {
    return saved::sound_on(saved::game_prefs(engine()));
}

bool SoundManager::music_on() const {
    return saved::music_on(saved::game_prefs(engine()));
}

// Keeps the two faces opposite: with `on` true, on_face is active and off_face is not. An empty
// handle is skipped and the other face is still set.
void SoundManager::show_faces(const eng::Handle<eng::Node>& on_face,
                              const eng::Handle<eng::Node>& off_face, bool on) {
    if (eng::Node* n = on_face.get()) n->set_active(on);
    if (eng::Node* n = off_face.get()) n->set_active(!on);
}

void SoundManager::on_start() {
    eng::Prefs& prefs = saved::game_prefs(engine());
    // Comes before the first sound_on() or music_on() below, so those read switches that exist.
    saved::create_sound_switches_if_missing(prefs);
    // The game shows only the sound toggle: the music faces are shrunk out of view, though
    // their active state still follows the setting below.
    for (const eng::Handle<eng::Node>* face : {&musicOnButton, &musicOffButton})
        if (eng::Node* n = face->get()) n->set_local_scale(eng::Vec3(0));
    instance = this;
    if (eng::AudioSource* src = get_component<eng::AudioSource>()) {
        // Set before PlayBgSound(), which returns at once while this handle is empty.
        audioSource = src;
        if (music_on()) PlayBgSound();
    }
    if (soundOnButton && soundOffButton) show_faces(soundOnButton, soundOffButton, sound_on());
    if (musicOnButton && musicOffButton) show_faces(musicOnButton, musicOffButton, music_on());
}

void SoundManager::PlayBgSound() {
    eng::AudioSource* src = audioSource.get();
    if (!src || !music_on()) return;
    src->set_loop(true);
    src->set_clip(bgSound);
    src->play();
}

void SoundManager::ResumeBgMusic() {
    PlayBgSound();
}

void SoundManager::StopBgMusic() {
    if (eng::AudioSource* src = audioSource.get()) src->stop();
}

void SoundManager::PlayOneShotSound(std::string ac) {
    eng::AudioSource* src = audioSource.get();
    // An empty name, such as an unset buttonSound, plays nothing.
    if (!src || !sound_on() || ac.empty()) return;
    src->play_one_shot(ac);
}

void SoundManager::PlayButtonSound() {
    PlayOneShotSound(buttonSound);
}

void SoundManager::SoundOfPress() {
    show_faces(soundOnButton, soundOffButton, true);
    saved::game_prefs(engine()).set_int(Constants::soundPref, 1);
}

void SoundManager::SoundOnPress() {
    show_faces(soundOnButton, soundOffButton, false);
    saved::game_prefs(engine()).set_int(Constants::soundPref, 0);
}

void SoundManager::MusicOfPress() {
    show_faces(musicOnButton, musicOffButton, true);
    // Stored before the restart: PlayBgSound() checks the switch again and would return on the old
    // 0.
    saved::game_prefs(engine()).set_int(Constants::musicPref, 1);
    ResumeBgMusic();
}

void SoundManager::MusicOnPress() {
    show_faces(musicOnButton, musicOffButton, false);
    saved::game_prefs(engine()).set_int(Constants::musicPref, 0);
    // StopBgMusic() does not look at the switch, so it still works after 0 is stored.
    StopBgMusic();
}
