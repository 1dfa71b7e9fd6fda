// The shipped target prefabs and sounds: every one builds from content with the real types,
// carries what the rules expect of it, its clips bind to its parts, and the animals work
// end to end with real ray casts and the real bullet camera.
#include "targets_fixture.h"

#include "engine/anim/animator.h"
#include "engine/audio/synth.h"
#include "engine/content/content.h"
#include "engine/core/log.h"
#include "engine/render/components.h"
#include "game/targets/AI.h"
#include "game/targets/CharacterDamage.h"
#include "game/targets/EnemyAi.h"
#include "game/targets/ExplosiveObject.h"
#include "game/targets/HeliBlast.h"
#include "game/targets/NPCAttack.h"
#include "game/weapon/BulletMover.h"
#include "game/weapon/WeaponBehavior.h"

#include <fstream>
#include <set>
#include <sstream>

using namespace targets_test;

namespace {

// Builds prefabs through a real content library. The engine gets only a raw pointer to it, so the
// fixture keeps ownership and the library has to stay alive while prefabs are being spawned.
struct PrefabTest : TargetsTest {
    std::unique_ptr<eng::ContentLibrary> library;

    PrefabTest() {
        // The render types go into the registry before any prefab is built, since prefabs carry
        // components such as MeshRenderer that are created from it.
        eng::register_render_types(engine.types());
        library = std::make_unique<eng::ContentLibrary>(SNIPER_CONTENT_DIR, engine.types());
        engine.set_content(library.get());
    }
    eng::Node* spawn(const std::string& prefab, eng::Vec3 at = eng::Vec3(0)) {
        return engine.instantiate(eng::PrefabRef{prefab}, at, eng::identity_quat());
    }
    // The first node of the subtree tagged `tag`.
    static eng::Node* tagged(eng::Node* root, const std::string& tag) {
        eng::Node* found = nullptr;
        root->visit(true, [&](const eng::Node& n) {
            if (n.compare_tag(tag)) found = const_cast<eng::Node*>(&n);
            // Returns false as soon as a match is found, which tells the visit to stop. The
            // visitor receives const nodes, hence the const_cast for callers that go on to use the
            // node freely.
            return found == nullptr;
        });
        return found;
    }
    // Turns a physics hit into the RaycastHit that the weapon code takes. A miss returns the
    // default value, which tests as false, so callers assert on the result before using its node.
    // `to` only gives the aim, as the range is a fixed 1000, and the mask leaves out layer 11.
    RaycastHit cast(eng::Vec3 from, eng::Vec3 to) {
        RaycastHit out;
        auto hit = physics->ray_cast(from, to - from, 1000, ~(1u << 11));
        if (!hit) return out;
        out.node = hit->node;
        out.collider = hit->collider;
        out.point = hit->point;
        out.normal = hit->normal;
        out.is_trigger = hit->collider->is_trigger;
        return out;
    }
};

const char* kAnimals[] = {"animals/Deer", "animals/Wolf", "animals/Bear", "animals/Boar"};

} // namespace

TEST_F(PrefabTest, AnimalsCarryTheirTargetPartsAndClips) {
    for (const char* name : kAnimals) {
        // A new capture for each animal, so that a logged line can be blamed on the prefab being
        // checked.
        eng::LogCapture log;
        eng::Node* a = spawn(name, {0, 0, 50});
        ASSERT_NE(a, nullptr) << name << ": " << (log.lines().empty() ? "" : log.lines().back());
        EXPECT_EQ(a->layer(), 13) << name;
        EXPECT_TRUE(a->compare_tag("AnimalFlesh")) << name;
        EXPECT_NE(a->get_component<AnimalHandler>(), nullptr) << name;
        EXPECT_NE(a->get_component<eng::CapsuleCollider>(), nullptr) << name;
        EXPECT_NE(a->get_component<eng::MinimapMarker>(), nullptr) << name;
        ASSERT_NE(a->get_component<eng::PathFollower>(), nullptr) << name;
        EXPECT_FALSE(a->get_component<eng::PathFollower>()->enabled())
            << name << " stands until scared";
        eng::Node* head = tagged(a, "Head");
        ASSERT_NE(head, nullptr) << name;
        EXPECT_EQ(head->layer(), 13);
        EXPECT_NE(head->get_component<eng::SphereCollider>(), nullptr) << name;
        EXPECT_NE(head->get_component<AnimalHandler>(), nullptr) << name;
        // The deer is the one animal here that does not charge; the other three must also have an
        // attack collider, the enemy mark and an Attack clip.
        const bool charger = std::string(name) != "animals/Deer";
        if (charger) {
            auto* attack = a->get_component<AnimalAttack>();
            ASSERT_NE(attack, nullptr) << name;
            EXPECT_NE(attack->attackCollider.get(), nullptr) << name;
            EXPECT_TRUE(attack->attackCollider->node()->compare_tag("Attack")) << name;
            EXPECT_TRUE(a->get_component<DamageManager>()->isEnemy) << name;
        }
        // Every clip plays and binds every track to a part.
        auto* anim = a->get_component<eng::Animation>();
        std::vector<std::string> clips = {"Idle", "Graze", "Walk", "Run", "Death"};
        if (charger) clips.push_back("Attack");
        for (const std::string& c : clips) {
            ASSERT_TRUE(anim->has_clip(c)) << name << " " << c;
            anim->play(c);
            anim->advance(0.1f);
        }
        // Problems that the engine reports only in its log, while spawning or while playing the
        // clips above, would otherwise pass unnoticed, so each captured line counts as a failure.
        for (const std::string& line : log.lines())
            ADD_FAILURE() << name << ": " << line;
        // Strong shapes in several colours: a silhouette that reads at range.
        std::set<std::string> colours;
        int parts = 0;
        for (eng::MeshRenderer* m : a->get_components_in_children<eng::MeshRenderer>(true)) {
            ++parts;
            // The key is the colour's red, green and blue as text, so parts that differ only in
            // alpha count as one colour.
            colours.insert(std::to_string(m->color.r) + "," + std::to_string(m->color.g) + "," +
                           std::to_string(m->color.b));
        }
        EXPECT_GE(parts, 18) << name;
        EXPECT_GE(colours.size(), 5u) << name;
        // The next animal spawns at the same spot, so this one is removed and a step is run first.
        engine.destroy(a);
        step();
    }
}

TEST_F(PrefabTest, RunSwingsTheLegsAndDeathLaysTheAnimalOnItsSide) {
    eng::Node* deer = spawn("animals/Deer");
    auto* anim = deer->get_component<eng::Animation>();
    eng::Node* leg = deer->find_child("Model/Leg FL");
    ASSERT_NE(leg, nullptr);
    anim->play("Run");
    std::set<int> angles;
    for (int i = 0; i < 12; ++i) {
        anim->advance(0.05f);
        // Angles are sorted into buckets of ten degrees: 25 becomes 2 and 31 becomes 3. The twelve
        // samples cover 0.6 s of the run, and a leg that hardly moved would fill too few buckets.
        angles.insert(static_cast<int>(leg->local_euler_angles().x / 10));
    }
    EXPECT_GE(angles.size(), 4u) << "the leg swings through a range of angles";
    anim->play("Death");
    anim->advance(2.0f);
    // An upright model gives an up vector with y = 1, and one flat on its side gives 0. The limit
    // of 0.1 allows a tilt of about six degrees from level.
    const eng::Vec3 up = deer->find_child("Model")->rotation() * eng::kUp;
    EXPECT_LT(std::abs(up.y), 0.1f) << "lying on its side";
}

TEST_F(PrefabTest, SoldiersAndVehiclesAreWiredUp) {
    eng::LogCapture log;
    eng::Node* s = spawn("targets/Soldier", {0, 0, 30});
    ASSERT_NE(s, nullptr);
    // The scene gives each soldier its path.
    for (float x : {0.0f, 20.0f}) {
        eng::Node* wp = scene().create_node("wp");
        wp->set_position({x, 0, 30});
        s->get_component<eng::PathFollower>()->waypoints.push_back(wp);
    }
    auto* ai = s->get_component<EnemyAi>();
    ASSERT_NE(ai, nullptr);
    EXPECT_TRUE(s->compare_tag("Flesh"));
    EXPECT_NE(ai->anim.get(), nullptr);
    EXPECT_NE(ai->muzzleFlash.get(), nullptr);
    // The replacement is held as a prefab name, so this check alone does not prove that it can be
    // built; the spawn of the same name near the end does.
    EXPECT_EQ(ai->deadReplacement.name, "targets/SoldierRagdoll");
    EXPECT_NE(tagged(s, "Head"), nullptr);
    for (const char* c : {"walk", "run", "shoot"})
        EXPECT_TRUE(ai->anim->has_clip(c)) << c;

    eng::Node* npc = spawn("targets/NpcSoldier", {5, 0, 30});
    ASSERT_NE(npc, nullptr);
    EXPECT_NE(npc->get_component<CharacterDamage>(), nullptr);
    EXPECT_NE(npc->get_component<AI>()->NPCAttackComponent.get(), nullptr);

    eng::Node* heli = spawn("targets/Helicopter", {0, 20, 60});
    ASSERT_NE(heli, nullptr);
    // HeliBlast and its tag sit on the child named Helicopter, not on the prefab's root.
    auto* blast = heli->find_child("Helicopter")->get_component<HeliBlast>();
    ASSERT_NE(blast, nullptr);
    EXPECT_NE(blast->destroyedHeli.get(), nullptr);
    EXPECT_NE(blast->fireParticle.get(), nullptr);
    EXPECT_TRUE(heli->find_child("Helicopter")->compare_tag("Helicopter"));

    for (const char* name : {"targets/Car", "targets/ExplosiveDrum"}) {
        eng::Node* n = spawn(name, {-10, 0, 20});
        ASSERT_NE(n, nullptr) << name;
        EXPECT_NE(n->get_component<ExplosiveObject>(), nullptr) << name;
        EXPECT_EQ(n->layer(), 0) << name;
    }
    eng::Node* bullet = spawn("targets/BulletCam");
    ASSERT_NE(bullet, nullptr);
    EXPECT_NE(bullet->get_component<BulletMover>(), nullptr);
    EXPECT_TRUE(bullet->get_component<eng::SphereCollider>()->is_trigger);
    // This is the flag that the mountain hunt test expects to be true once the bullet camera has
    // done its work.
    EXPECT_TRUE(
        bullet->find_child("Camera")->get_component<eng::Animator>()->has_parameter("Finish"));
    EXPECT_NE(spawn("targets/SoldierRagdoll"), nullptr);
    // Nothing has been stepped until now, so this is where the spawned objects run together, and
    // anything they log while doing so reaches the loop below.
    step(3);
    for (const std::string& line : log.lines())
        if (line.find("level selected") == std::string::npos)
            ADD_FAILURE() << line; // the AI's own note
}

TEST_F(PrefabTest, MountainHuntWithRealRaysEndsWithTheBulletCamera) {
    // Two kills complete this mission, so the deer is an ordinary kill and the boar is the last
    // one, which brings in the bullet camera.
    mission(mode::Mountain, 2);
    eng::Node* cam = scene().create_node("Main Camera");
    cam->set_position({0, 1.6f, 0});
    eng::Node* muzzle = scene().create_node("BulletPos", cam);
    auto* gun = scene().create_node("Rifle")->add_component<WeaponBehavior>();
    // The test calls HitObject itself, so the weapon's own updates are kept out of the way. The
    // fields set below are what that call needs to launch the bullet.
    gun->set_enabled(false);
    gun->mainCamTransform = cam;
    gun->bulletPos = muzzle;
    gun->bulletPrefab = eng::PrefabRef{"targets/BulletCam"};
    eng::Node* deer = spawn("animals/Deer", {0, 0, 30});
    eng::Node* boar = spawn("animals/Boar", {6, 0, 25});
    step(2);

    RaycastHit first = cast(cam->position(), deer->position() + eng::Vec3(0, 1.15f, 0));
    ASSERT_TRUE(first) << "the deer's body is hit";
    EXPECT_TRUE(first.node->compare_tag("AnimalFlesh"));
    // The shot direction runs from the camera to the point hit, scaled to length one. This kill is
    // counted at once, unlike the last.
    gun->HitObject(first, glm::normalize(first.point - cam->position()), false);
    EXPECT_EQ(Constants::killCounter, 1);
    step();

    RaycastHit last = cast(cam->position(), boar->position() + eng::Vec3(0, 0.62f, 0));
    ASSERT_TRUE(last);
    gun->HitObject(last, glm::normalize(last.point - cam->position()), false);
    // The last kill is held back while the bullet flies: the counter stays at 1 and the HUD is
    // hidden. Only after the wait below does the counter reach 2, the mission complete once and
    // the HUD return.
    EXPECT_EQ(Constants::killCounter, 1);
    EXPECT_FALSE(hud->active_self());
    seconds(4);
    EXPECT_EQ(Constants::killCounter, 2);
    EXPECT_EQ(calls.game_complete, 1);
    EXPECT_TRUE(hud->active_self());
    EXPECT_TRUE(boar->get_component<eng::Animation>()->is_playing("Death"));
    // Instances are named after their prefab path with "(Clone)" added. The bullet must still
    // exist after the flight for its camera's flag to be read.
    eng::Node* bullet = engine.find("targets/BulletCam(Clone)");
    ASSERT_NE(bullet, nullptr);
    EXPECT_TRUE(bullet->find_child("Camera")->get_component<eng::Animator>()->get_bool("Finish"));
}

TEST_F(PrefabTest, TargetSoundRecipesSynthesize) {
    for (const char* name :
         {"animal_body_fall", "animal_gallop", "target_rotor_loop", "target_wreck_fire"}) {
        std::ifstream f(std::string(SNIPER_CONTENT_DIR) + "/sounds/" + name + ".json");
        std::stringstream text;
        text << f.rdbuf();
        std::string error;
        // The recipe goes in as JSON text, and any reason for failure comes back in `error`, which
        // is printed with the sound's name.
        eng::AudioClip clip = eng::synthesize(text.str(), name, error);
        EXPECT_TRUE(clip) << name << ": " << error;
    }
}

// A zombie felled by a head shot leaves its own model playing the keyed fall: it ends on its
// back (its front to the sky), above the ground, and nothing of it can be shot any more.
TEST_F(PrefabTest, AFelledZombieFallsOnItsBackAndLiesOutOfTheWay) {
    eng::LogCapture log;
    eng::Node* z = spawn("targets/Zombie", {0, 0, 20});
    ASSERT_NE(z, nullptr);
    step(0.1);
    z->get_component<CharacterDamage>()->ApplyDamage(1000, {0, 0, 1}, {0, 1.6f, 0}, nullptr, true,
                                                     false, nullptr, 0);
    step(0.1);
    // The corpse is a separate prefab that takes over from the zombie, so it is looked up by its
    // instance name and not through `z`.
    eng::Node* body = engine.find("targets/ZombieCorpse(Clone)");
    ASSERT_NE(body, nullptr);
    eng::Node* model = body->find_child("Model");
    ASSERT_NE(model, nullptr);
    auto* fall = body->get_component<eng::Animation>();
    ASSERT_NE(fall, nullptr);
    EXPECT_TRUE(fall->is_playing("death"));
    fall->advance(0.1f);
    // A y above 0.5 means the model leans less than 60 degrees from upright, so the fall has
    // started from standing and not jumped to its end.
    EXPECT_GT((model->rotation() * eng::kUp).y, 0.5f) << "still falling";
    fall->advance(1.5f);
    // The model's front is +Z, so on its back that axis points up. After 1.6 s of the clip, 0.95
    // allows about 18 degrees of error; a fall onto the face would give a negative value.
    EXPECT_GT((model->rotation() * eng::Vec3(0, 0, 1)).y, 0.95f) << "on its back";
    for (const char* part : {"Model/Torso/Head", "Model/Pelvis", "Model/Leg L/Shin/Foot"})
        EXPECT_GT(body->find_child(part)->position().y, 0.0f) << part;
    EXPECT_TRUE(body->get_components_in_children<eng::Collider>(true).empty());
    // Two kinds of line are tolerated: those containing "level selected" anywhere, and those that
    // begin with "prefs:".
    for (const std::string& line : log.lines())
        if (line.find("level selected") == std::string::npos && line.find("prefs:") != 0)
            ADD_FAILURE() << line;
}
