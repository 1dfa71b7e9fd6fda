/*
 * Publishes the audio components to the type registry under string names, which is how scene
 * content sets their fields and how buttons and animation cues reach their methods. Each chain
 * ties one string to one member pointer, so a member can be renamed in C++ without touching
 * content as long as its string stays the same. Changing a string instead breaks the content that
 * uses it.
 */
#include "game/audio/register.h"

#include "engine/core/registry.h"
#include "game/audio/SoundManager.h"
#include "game/audio/SoundManagerTerrorist.h"
#include "game/audio/SplashMusic.h"

void register_game_audio_types(eng::TypeRegistry& reg) {
    // The strings follow the members' exact spelling, including the capital in "LevelFailSound"
    // and "Of" in "SoundOfPress" and "MusicOfPress"; content has to use the same forms.
    reg.add<SoundManager>("SoundManager")
        .field("audioSource", &SoundManager::audioSource)
        .field("bgSound", &SoundManager::bgSound)
        .field("buttonSound", &SoundManager::buttonSound)
        .field("levelCompleteSound", &SoundManager::levelCompleteSound)
        .field("LevelFailSound", &SoundManager::LevelFailSound)
        .field("soundOnButton", &SoundManager::soundOnButton)
        .field("soundOffButton", &SoundManager::soundOffButton)
        .field("musicOnButton", &SoundManager::musicOnButton)
        .field("musicOffButton", &SoundManager::musicOffButton)
        .op("PlayBgSound", &SoundManager::PlayBgSound)
        .op("ResumeBgMusic", &SoundManager::ResumeBgMusic)
        .op("StopBgMusic", &SoundManager::StopBgMusic)
        .op("PlayOneShotSound", &SoundManager::PlayOneShotSound)
        .op("PlayButtonSound", &SoundManager::PlayButtonSound)
        .op("SoundOfPress", &SoundManager::SoundOfPress)
        .op("SoundOnPress", &SoundManager::SoundOnPress)
        .op("MusicOfPress", &SoundManager::MusicOfPress)
        .op("MusicOnPress", &SoundManager::MusicOnPress);

    // Operations 5 and 6 are bound straight to the methods of the same number. The crossing to
    // voiceover6 and voiceover5 happens inside those methods, so swapping the names here as well
    // would cancel it out. `muted` and `Instance` have no entry, so they are reached from C++
    // only.
    reg.add<SoundManagerTerrorist>("SoundManagerTerrorist")
        .field("inGameLoopAudioSource", &SoundManagerTerrorist::inGameLoopAudioSource)
        .field("isMultipleSounds", &SoundManagerTerrorist::isMultipleSounds)
        .field("isSound", &SoundManagerTerrorist::isSound)
        .field("voiceover1", &SoundManagerTerrorist::voiceover1)
        .field("voiceover2", &SoundManagerTerrorist::voiceover2)
        .field("voiceover3", &SoundManagerTerrorist::voiceover3)
        .field("voiceover4", &SoundManagerTerrorist::voiceover4)
        .field("voiceover5", &SoundManagerTerrorist::voiceover5)
        .field("voiceover6", &SoundManagerTerrorist::voiceover6)
        .op("PlaySFXSound", &SoundManagerTerrorist::PlaySFXSound)
        .op("PlayVoice1", &SoundManagerTerrorist::PlayVoice1)
        .op("PlayVoice2", &SoundManagerTerrorist::PlayVoice2)
        .op("PlayVoice3", &SoundManagerTerrorist::PlayVoice3)
        .op("PlayVoice4", &SoundManagerTerrorist::PlayVoice4)
        .op("PlayVoice5", &SoundManagerTerrorist::PlayVoice5)
        .op("PlayVoice6", &SoundManagerTerrorist::PlayVoice6)
        .op("PlayPrevBtnSound", &SoundManagerTerrorist::PlayPrevBtnSound)
        .op("PlayMuteSound", &SoundManagerTerrorist::PlayMuteSound)
        .op("PlayUnMuteSound", &SoundManagerTerrorist::PlayUnMuteSound);

    // The three operations take no argument, so a cue needs only the name to start its sound.
    reg.add<SplashMusic>("SplashMusic")
        .field("firstSound", &SplashMusic::firstSound)
        .field("secondSound", &SplashMusic::secondSound)
        .field("logoSound", &SplashMusic::logoSound)
        .op("PlayFirstSound", &SplashMusic::PlayFirstSound)
        .op("PlaySecondSound", &SplashMusic::PlaySecondSound)
        .op("PlayLogoSound", &SplashMusic::PlayLogoSound);
}
