// The rig's fixture: the shared headless engine, rig services and rig skeleton
// (tests/game/support/game_world.h) with a few plain WeaponBehavior objects in the holder.
// The gameplay screen's hooks count what the rig reports.
#pragma once

#include "engine/anim/animation.h"
#include "engine/anim/animation_system.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_service.h"
#include "engine/core/engine.h"
#include "engine/input/input_service.h"
#include "engine/physics/physics_system.h"
#include "engine/prefs/memory_prefs.h"
#include "engine/render/components.h"
#include "engine/sdk/sdk_types.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_service.h"
#include "game/player/CameraControl.h"
#include "game/player/ControlSettings.h"
#include "game/player/FPSPlayer.h"
#include "game/player/FPSRigidBodyWalker.h"
#include "game/player/HorizontalBob.h"
#include "game/player/InputControl.h"
#include "game/player/Ironsights.h"
#include "game/player/ScreenHooks.h"
#include "game/player/SmoothMouseLook.h"
#include "game/player/WeaponPivot.h"
#include "game/player/register.h"
#include "game/range/register.h"
#include "game/state/constants.h"
#include "game/state/register.h"
#include "game/weapon/PlayerWeapons.h"
#include "game/weapon/WeaponBehavior.h"
#include "game/weapon/register.h"
#include "tests/game/support/game_world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rigtest {

using game_test::read_file;

struct RigTest : ::testing::Test, game_test::GameWorld, game_test::RigServices, game_test::Rig {
    int game_overs = 0;
    std::vector<bool> slider_calls;
    int skin = -1;

    RigTest() : GameWorld(5) {
        eng::register_ui_types(engine.types());
        eng::register_physics_types(engine.types());
        eng::register_audio_types(engine.types());
        eng::register_anim_types(engine.types());
        eng::register_render_types(engine.types());
        eng::register_sdk_types(engine.types());
        register_state_types(engine.types());
        register_weapon_types(engine.types());
        register_player_types(engine.types());
        register_rig_types(engine.types());
        register_range_types(engine.types());
        static_cast<game_test::RigServices&>(*this) = game_test::add_rig_services(engine);
        // These cases play as a phone player does, through the on-screen controls.
        prefs->set_int(ControlSettings::kTouchControls,
                       static_cast<int>(ControlSettings::TouchControls::Always));
        add_clips({"pain_little", "pain_big", "pain_drown", "die", "hitmark", "switch", "block"},
                  48000);
        screen_hooks().game_over = [this] { ++game_overs; };
        screen_hooks().zoom_slider_active = [this](bool on) { slider_calls.push_back(on); };
        screen_hooks().apply_sniper_material = [this](int s) { skin = s; };
    }

    // A weapon object with the sprint clip the switcher lowers and raises.
    eng::Node* add_weapon(const std::string& name, bool owned) {
        eng::Node* w = engine.scene().create_node(name, holder);
        auto* anim = w->add_component<eng::Animation>();
        anim->clips_json =
            R"({"name": "RifleSprinting", "cues": [{"t": 0.5, "call": "NoSuchOperation"}]})";
        auto* wb = w->add_component<WeaponBehavior>();
        wb->haveWeapon = owned;
        wb->AnimationComponent = anim;
        weapons.push_back(w);
        return w;
    }

    // Builds the rig; `owned[i]` marks weapon i as owned. Components go in the order content
    // creates them: the children first, the root's FPSPlayer last.
    void build(std::vector<bool> owned = {true, true, true, true}) {
        Rig::build(engine.scene(),
                   {.add_weapons =
                        [&](Rig&) {
                            for (size_t i = 0; i < owned.size(); ++i)
                                add_weapon("Weapon " + std::to_string(i), owned[i]);
                        },
                    .after_switcher = [](Rig& r) { r.switcher->changesnd = "switch"; }});
        player->painLittle = "pain_little";
        player->painBig = "pain_big";
        player->die = "die";
        player->hitMarker = "hitmark";
    }

    WeaponBehavior* weapon(int i) {
        return weapons[static_cast<size_t>(i)]->get_component<WeaponBehavior>();
    }

    bool playing(eng::SourceId s) const { return audio->is_playing(s); }
};

} // namespace rigtest
