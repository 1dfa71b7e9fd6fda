// SoundManager and SoundManagerTerrorist: the two sound switches, music that follows
// "musicPref", interface sounds that follow "soundPref", the voice player's own switch, and
// the persistent single instances. What is checked is what the mix carries.
#include "engine/audio/audio.h"
#include "engine/audio/clip.h"
#include "engine/core/engine.h"
#include "engine/prefs/memory_prefs.h"
#include "game/audio/SoundManager.h"
#include "game/audio/SoundManagerTerrorist.h"
#include "game/state/constants.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Fixture for both managers. The constructor installs the prefs and audio services, loads the test
// clips and hooks the mix, so a test judges sound by the energy the tap adds up and by the number
// of voices in use. Both single instances are static and outlive a test's engine, so they are
// reset before and after each test; without that, a manager from one test could be taken for the
// current one in the next.
struct Players : ::testing::Test {
    eng::Engine engine;
    eng::AudioService* audio = nullptr;
    eng::Prefs* prefs = nullptr;
    double energy = 0; // sum of squares the mix carried since the last `listen`

    Players() {
        Constants::reset();
        SoundManager::instance.reset();
        SoundManagerTerrorist::Instance.reset();
        prefs = &engine.add_service<eng::Prefs>(std::make_unique<eng::MemoryPrefs>());
        audio = &eng::install_audio(engine);
        // Each clip is a constant 0.25 with no silent stretch, so a voice that is playing adds
        // energy at whatever point the tap happens to look.
        for (const char* name : {"music", "click", "win", "loop", "voice1", "voice2"})
            audio->add_clip(eng::make_clip(name, std::vector<float>(4 * 48000, 0.25f)));
        // The tap receives interleaved stereo, hence frames * 2 samples.
        audio->set_tap([this](const float* pcm, size_t frames) {
            for (size_t i = 0; i < frames * 2; ++i)
                energy += double(pcm[i]) * pcm[i];
        });
    }
    ~Players() override {
        SoundManager::instance.reset();
        SoundManagerTerrorist::Instance.reset();
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine.frame(1 / 60.0);
    }
    // True when the mix is audible over a few frames, after one frame for fades to settle.
    bool audible(int frames = 6) {
        // This step comes before the reset so that the tail of a sound just stopped is not counted
        // as audible.
        step();
        energy = 0;
        step(frames);
        // One clip sample at full volume adds 0.25 * 0.25 = 0.0625, far over the limit, while a
        // rounding residue stays under it.
        return energy > 1e-3;
    }

    // Builds a manager in the current scene, so a scene must be made first. The clips and buttons
    // are assigned after the component is added, and the tests step a frame before they look at
    // the result.
    SoundManager* music_manager(bool with_source = true) {
        eng::Node* n = engine.scene().create_node("SoundManager");
        // The source must not start by itself, or music heard in a test would not prove that the
        // manager started it.
        if (with_source) n->add_component<eng::AudioSource>()->play_on_awake = false;
        auto* sm = n->add_component<SoundManager>();
        sm->bgSound = "music";
        sm->buttonSound = "click";
        sm->levelCompleteSound = "win";
        // Each pair joins the address of a button field to the name of the node created for it.
        for (auto [field, name] :
             {std::pair{&sm->soundOnButton, "SoundOn"}, std::pair{&sm->soundOffButton, "SoundOff"},
              std::pair{&sm->musicOnButton, "MusicOn"}, std::pair{&sm->musicOffButton, "MusicOff"}})
            *field = engine.scene().create_node(name);
        return sm;
    }
    uint32_t voices() const { return audio->voices_in_use(); }
};

// ---------------------------------------------------------------- SoundManager

TEST_F(Players, AFreshInstallTurnsBothSwitchesOnAndStartsTheMusic) {
    engine.new_scene("Menu");
    SoundManager* sm = music_manager();
    step();
    // Nothing in this test writes either key, so the values come from the manager's own first
    // frame.
    EXPECT_EQ(prefs->get_int("soundPref"), 1);
    EXPECT_EQ(prefs->get_int("musicPref"), 1);
    EXPECT_EQ(SoundManager::instance.get(), sm);
    EXPECT_TRUE(sm->audioSource->is_playing());
    EXPECT_TRUE(sm->audioSource->loop);
    EXPECT_TRUE(audible());
    EXPECT_TRUE(sm->soundOnButton->active_self());
    EXPECT_FALSE(sm->soundOffButton->active_self());
    // The music toggle is kept out of view but follows the setting.
    EXPECT_EQ(sm->musicOnButton->local_scale(), eng::Vec3(0));
    EXPECT_TRUE(sm->musicOnButton->active_self());
}

TEST_F(Players, SoundOffSilencesClicksAndStingsButNotTheMusic) {
    prefs->set_int("soundPref", 0);
    prefs->set_int("musicPref", 1);
    engine.new_scene("Menu");
    SoundManager* sm = music_manager();
    step();
    // The music already holds a voice, so the clicks are judged against this count and not against
    // zero.
    const uint32_t before = voices();
    sm->PlayButtonSound();
    sm->PlayOneShotSound(sm->levelCompleteSound);
    EXPECT_EQ(voices(), before);
    EXPECT_TRUE(sm->audioSource->is_playing());
    EXPECT_FALSE(sm->soundOnButton->active_self());
    EXPECT_TRUE(sm->soundOffButton->active_self());

    // The press handlers are named after the state being left: SoundOfPress stores 1 here, and
    // SoundOnPress stores 0 in a later test. The music pair works the same way.
    sm->SoundOfPress();
    EXPECT_EQ(prefs->get_int("soundPref"), 1);
    sm->PlayButtonSound();
    // The click takes a voice of its own beside the music instead of replacing it.
    EXPECT_EQ(voices(), before + 1);
}

TEST_F(Players, MusicOffStartsSilentAndItsToggleStartsTheMusicAtOnce) {
    prefs->set_int("soundPref", 1);
    prefs->set_int("musicPref", 0);
    engine.new_scene("Menu");
    SoundManager* sm = music_manager();
    step();
    EXPECT_FALSE(sm->audioSource->is_playing());
    EXPECT_FALSE(audible());
    sm->MusicOfPress();
    EXPECT_EQ(prefs->get_int("musicPref"), 1);
    EXPECT_TRUE(audible());
    sm->MusicOnPress();
    EXPECT_EQ(prefs->get_int("musicPref"), 0);
    // The setting is applied to the running source at once, with no scene load in between.
    EXPECT_FALSE(audible());
    sm->ResumeBgMusic(); // the gameplay screen's resume honours the setting
    EXPECT_FALSE(sm->audioSource->is_playing());
}

TEST_F(Players, PauseAndResumeRestartTheMusicFromItsStart) {
    engine.new_scene("GamePlay");
    SoundManager* sm = music_manager();
    step(30);
    sm->StopBgMusic();
    EXPECT_FALSE(audible());
    sm->ResumeBgMusic();
    EXPECT_TRUE(sm->audioSource->is_playing());
    // After the resume the source must hold the background clip, not a click or a sting.
    EXPECT_EQ(sm->audioSource->clip_data()->name, "music");
}

TEST_F(Players, WithoutAnAudioSourceTogglesStillWorkAndNothingPlays) {
    engine.new_scene("Menu");
    SoundManager* sm = music_manager(false);
    step();
    sm->PlayButtonSound();
    sm->PlayBgSound();
    // The first frame stored 1 for the missing key, so this press turns the setting to 0 and swaps
    // the buttons even though there is no source to play through.
    sm->SoundOnPress();
    EXPECT_EQ(prefs->get_int("soundPref"), 0);
    EXPECT_TRUE(sm->soundOffButton->active_self());
    EXPECT_EQ(voices(), 0u);
}

TEST_F(Players, TheInstanceReadsEmptyOnceItsSceneIsGone) {
    engine.new_scene("Menu");
    music_manager();
    step();
    // Replacing the scene destroys the manager's node. The instance must then read empty by
    // itself, since nothing in the test resets it.
    engine.new_scene("GamePlay started on its own");
    step();
    EXPECT_FALSE(SoundManager::instance);
}

// ---------------------------------------------------------------- SoundManagerTerrorist

struct Voices : Players {
    SoundManagerTerrorist* player = nullptr;
    // Unlike the music manager's source, this one keeps its default start behaviour, and its loop
    // accounts for one voice in the counts below.
    SoundManagerTerrorist* make(eng::Scene& s, bool is_sound = true) {
        eng::Node* n = s.create_node("VoicePlayer");
        auto* src = n->add_component<eng::AudioSource>();
        src->clip = "loop";
        src->loop = true;
        auto* p = n->add_component<SoundManagerTerrorist>();
        p->isSound = is_sound;
        p->voiceover1 = "voice1";
        p->voiceover2 = "voice2";
        return p;
    }
    void SetUp() override {
        player = make(engine.new_scene("Menu"));
        // The first frame lets the player register as the instance and move to the persistent
        // scene.
        step();
    }
};

TEST_F(Voices, MutingSilencesTheVoiceWithTheLoopAndUnmutingBringsBothBack) {
    EXPECT_TRUE(audible());
    player->PlayVoice1();
    // One voice for the loop and one for the voiceover.
    EXPECT_EQ(voices(), 2u);
    player->PlaySFXSound(false);
    EXPECT_FALSE(audible());
    player->PlaySFXSound(true);
    EXPECT_TRUE(audible());
    // Still two after unmuting: the loop and the voiceover are both there, and neither was started
    // a second time.
    EXPECT_EQ(voices(), 2u);
}

TEST_F(Voices, AVoiceStartedWhileMutedIsNotHeard) {
    player->PlaySFXSound(false);
    player->PlayVoice2();
    EXPECT_FALSE(audible());
}

TEST_F(Voices, ResumeNeverUnmutesAPlayerSwitchedOff) {
    player->PlayMuteSound();
    // PlayMuteSound clears isSound, and while that is false a resume through PlaySFXSound(true)
    // has no effect. PlayUnMuteSound is the call that brings the sound back.
    player->PlaySFXSound(true);
    EXPECT_TRUE(player->muted());
    EXPECT_FALSE(player->isSound);
    EXPECT_FALSE(audible());
    player->PlayUnMuteSound();
    EXPECT_TRUE(audible());
}

TEST_F(Voices, SwitchedOffInTheSceneItStartsMuted) {
    // The player from SetUp has to go first. While it is the instance, the new one would count as
    // a second copy and remove itself.
    SoundManagerTerrorist::Instance.reset();
    engine.destroy(player->node());
    step();
    player = make(engine.new_scene("Menu"), false);
    step();
    EXPECT_TRUE(player->muted());
    EXPECT_FALSE(audible());
}

TEST_F(Voices, ItPersistsAcrossLoadsAndASecondCopyRemovesItself) {
    EXPECT_EQ(player->node()->scene(), &engine.persistent_scene());
    SoundManagerTerrorist* copy = make(engine.new_scene("GamePlay"));
    // The copy is destroyed during the next frames, which leaves the raw pointer dangling; the
    // handle can still be asked and reads empty.
    const eng::Handle<SoundManagerTerrorist> copy_handle(copy);
    step(2);
    EXPECT_FALSE(copy_handle);
    EXPECT_EQ(SoundManagerTerrorist::Instance.get(), player);
    EXPECT_EQ(voices(), 1u); // one loop, not two
    // The persistent scene survives loads, so the node is destroyed explicitly here to show that
    // the instance clears with it.
    engine.destroy(player->node());
    step();
    EXPECT_FALSE(SoundManagerTerrorist::Instance);
}

} // namespace
