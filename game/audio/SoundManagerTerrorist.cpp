#include "game/audio/SoundManagerTerrorist.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"

eng::Handle<SoundManagerTerrorist> SoundManagerTerrorist::Instance;

void SoundManagerTerrorist::on_create() {
    if (Instance && Instance.get() != this) {
        // The persistent player from an earlier scene keeps playing; this copy goes.
        duplicate_ = true;
        eng::log_info("voice player: a second copy on '", node()->path(), "' removes itself");
        engine().destroy(node());
        return;
    }
    Instance = this;
}

void SoundManagerTerrorist::on_start() {
    if (duplicate_) return;
    // Made persistent here rather than at creation: the scene is still bringing its roots
    // live while components are created, and moving a root then would skip its neighbour.
    engine().make_persistent(node());
    eng::AudioSource* src = source();
    if (!src) {
        eng::log_warn("voice player: no AudioSource on '", node()->path(), "'; it stays silent");
        return;
    }
    src->set_mute(!isSound);
    if (!src->is_playing()) src->play();
}

eng::AudioSource* SoundManagerTerrorist::source() const {
    return get_component<eng::AudioSource>();
}

bool SoundManagerTerrorist::muted() const {
    const eng::AudioSource* src = source();
    return !src || src->mute;
}

void SoundManagerTerrorist::PlaySFXSound(bool play) {
    eng::AudioSource* src = source();
    if (!src) return;
    if (play && !isSound) return; // switched off by the player: stays muted
    src->set_mute(!play);
}

void SoundManagerTerrorist::play_voice(const std::string& clip) {
    eng::AudioSource* src = source();
    if (!src || clip.empty()) return;
    src->play_one_shot(clip);
}

void SoundManagerTerrorist::PlayVoice1() {
    play_voice(voiceover1);
}
void SoundManagerTerrorist::PlayVoice2() {
    play_voice(voiceover2);
}
void SoundManagerTerrorist::PlayVoice3() {
    play_voice(voiceover3);
}
void SoundManagerTerrorist::PlayVoice4() {
    play_voice(voiceover4);
}
void SoundManagerTerrorist::PlayVoice5() {
    play_voice(voiceover6);
}
void SoundManagerTerrorist::PlayVoice6() {
    play_voice(voiceover5);
}
void SoundManagerTerrorist::PlayPrevBtnSound() {
    play_voice(voiceover5);
}

void SoundManagerTerrorist::PlayMuteSound() {
    isSound = false;
    if (eng::AudioSource* src = source()) src->set_mute(true);
}

void SoundManagerTerrorist::PlayUnMuteSound() {
    isSound = true;
    if (eng::AudioSource* src = source()) src->set_mute(false);
}
