// The hit marker: a shot that hits a target (a living one on the target layer, or a range
// target listening for shots) shows the cross at the crosshair for a quarter second of real
// time and plays the hit sound; a shot into the ground or a wall shows nothing.
#include "tests/game/weapon/weapon_fixture.h"

#include "game/weapon/HitMarker.h"

namespace {

using weapontest::WeaponTest;

struct HitMarking : WeaponTest {
    HitMarker* marker = nullptr;
    eng::Node* cross = nullptr;

    void SetUp() override {
        audio->add_clip(eng::make_clip("hit_marker", std::vector<float>(4800, 0.1f)));
        build({[](WeaponBehavior& w) { w.semiAuto = true; }});
        wall->set_active(false); // the fixture's wall counts hits; this one is bare stone
        eng::Node* hud = engine.scene().create_node("HUD");
        cross = engine.scene().create_node("Target Marker", hud);
        marker = hud->add_component<HitMarker>();
        marker->marker = cross;
        marker->sound = "hit_marker";
        marker->on_create(); // the marker was set after creation
        settle();
    }
    eng::Node* block(const char* name, float z, int layer) {
        eng::Node* n = engine.scene().create_node(name);
        n->set_position({0, 1, z});
        n->set_layer(layer);
        n->add_component<eng::BoxCollider>()->size = {40, 40, 1};
        return n;
    }
};

TEST_F(HitMarking, ATargetHitShowsTheCrossForAQuarterSecondOfRealTime) {
    eng::Node* stone = block("Stone Wall", 25, 0);
    stone->set_tag("Stone");
    tap_fire();
    EXPECT_EQ(marker->shown_count(), 0) << "a wall is no target";
    EXPECT_FALSE(cross->active_self());

    struct Case {
        const char* what;
        int layer;
        bool listens;
    };
    for (const Case& c :
         {Case{"an animal or a soldier", 13, false}, Case{"a range target", 0, true}}) {
        eng::Node* target = block(c.what, 10, c.layer);
        if (c.listens) target->add_component<weapontest::HitCounter>();
        step();
        const int before = marker->shown_count();
        step_seconds(0.5); // the rifle is ready again
        tap_fire();
        EXPECT_EQ(marker->shown_count(), before + 1) << c.what;
        EXPECT_TRUE(cross->active_self()) << c.what;
        EXPECT_EQ(clip_of(marker->sound_source()), "hit_marker");
        EXPECT_TRUE(audio->is_playing(marker->sound_source()));
        engine.set_time_scale(0.1f); // slow motion does not stretch it
        step_seconds(0.1);
        EXPECT_TRUE(cross->active_self()) << c.what;
        step_seconds(0.15);
        EXPECT_FALSE(cross->active_self()) << c.what;
        engine.set_time_scale(1);
        engine.destroy(target);
        step();
    }
}

TEST_F(HitMarking, AMarkerGoneLeavesTheWeaponSilent) {
    engine.destroy(marker->node());
    step();
    block("Deer", 10, 13);
    step();
    tap_fire(); // no marker answers; nothing breaks
    EXPECT_EQ(HitMarker::current(), nullptr);
}

TEST_F(HitMarking, AnOlderMarkerThatGoesReleasesItsSoundAndLeavesTheNewerAnswering) {
    marker->Show(); // the older marker has made its sound source
    const eng::SourceId older = marker->sound_source();
    ASSERT_TRUE(audio->valid(older));
    eng::Node* hud2 = engine.scene().create_node("HUD 2");
    auto* newer = hud2->add_component<HitMarker>();
    ASSERT_EQ(HitMarker::current(), newer);
    engine.destroy(marker->node());
    step();
    EXPECT_FALSE(audio->valid(older)) << "the older marker's source is released with it";
    EXPECT_EQ(HitMarker::current(), newer);
}

} // namespace
