// Render components in a headless engine: what is extracted, culled and counted each frame,
// per-object materials, the main camera, particles, terrain matching its collider, scatter.
#include "engine/content/content.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/colliders.h"
#include "engine/render/components.h"
#include "engine/render/internal/frame.h"

#include <gtest/gtest.h>

namespace eng {
namespace {

// Gives each test a fresh engine with a render service of 640 x 360 and a scene whose tagged main
// camera stands at (0, 2, -10) and looks along +Z. A test places its nodes, calls step() to run
// frames, and then reads the statistics or the renderer's own data.
class RenderScene : public ::testing::Test {
protected:
    void SetUp() override {
        register_render_types(engine.types());
        rs = &engine.add_service(
            std::make_unique<RenderSystem>(RenderSystemDesc{.width = 640, .height = 360}));
        scene = &engine.new_scene("Test");
        Node* cam = scene->create_node("Main Camera");
        cam->set_tag("MainCamera");
        cam->set_position({0, 2, -10});
        camera = cam->add_component<Camera>();
    }
    // Nothing is extracted until step() runs, so a test can still change the returned renderer
    // before its first frame.
    MeshRenderer* box_at(Vec3 p, int layer = 0) {
        Node* n = scene->create_node("Box");
        n->set_position(p);
        n->set_layer(layer);
        return n->add_component<MeshRenderer>();
    }
    // A frame is 1/60 s, so step(30) moves the scene on by half a second.
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine.frame(1 / 60.0);
    }

    // Owns the service, the scene and its nodes; the pointers below only refer to them.
    Engine engine{{.seed = 3}};
    RenderSystem* rs = nullptr;
    Scene* scene = nullptr;
    Camera* camera = nullptr;
};

// Five boxes are made. The disabled renderer and the inactive node are not extracted, which leaves
// 3. Of these, the one on layer 8 and the one behind the camera are culled, which leaves 1 drawn.
TEST_F(RenderScene, ExtractsActiveEnabledRenderersAndCullsByLayerAndView) {
    box_at({0, 0, 0});
    box_at({1, 0, 0}, 8); // layer the camera skips
    box_at({0, 0, -40});  // behind the camera
    box_at({2, 0, 0})->set_enabled(false);
    box_at({3, 0, 0})->node()->set_active(false);
    // The mask has one bit per layer; this clears bit 8 and keeps the others.
    camera->culling_mask = ~(1 << 8);
    step();
    EXPECT_EQ(rs->extract_stats().mesh_renderers, 3);
    EXPECT_EQ(rs->extract_stats().cameras, 1);
    EXPECT_EQ(rs->frame_stats().objects, 1);
    EXPECT_EQ(rs->frame_stats().culled, 2);
}

TEST_F(RenderScene, MainCameraPrefersTheTaggedOne) {
    Node* other = scene->create_node("Weapon Camera");
    // The tagged camera stays the main one even though this one is given a depth of its own.
    other->add_component<Camera>()->depth = 1;
    EXPECT_EQ(Camera::main(engine), camera);
    camera->node()->set_tag("Untagged");
    EXPECT_EQ(Camera::main(engine), camera); // the first camera
    // A disabled camera is passed over, so the untagged second one is chosen.
    camera->set_enabled(false);
    EXPECT_EQ(Camera::main(engine), other->get_component<Camera>());
}

TEST_F(RenderScene, EqualMaterialsAreSharedUntilAColourIsSetOnOne) {
    MeshRenderer* a = box_at({0, 0, 0});
    MeshRenderer* b = box_at({1, 0, 0});
    a->color = b->color = {0.2f, 0.4f, 0.1f, 1};
    step();
    // Two renderers with equal fields end up with the same material and the same mesh, without
    // being told to share.
    EXPECT_EQ(a->material_id(), b->material_id());
    EXPECT_EQ(a->mesh_id(), b->mesh_id());

    // Setting a named colour gives this renderer a material of its own, so the change cannot show
    // on b.
    a->set_color("_TintColor", {1, 0, 0, 0.5f});
    step();
    ASSERT_NE(a->material_id(), b->material_id());
    const Material* ma = rs->renderer().material(a->material_id());
    const Material* mb = rs->renderer().material(b->material_id());
    ASSERT_TRUE(ma && mb);
    EXPECT_EQ(ma->color("_TintColor"), (Color{1, 0, 0, 0.5f}));
    // b still uses the shared material, where this colour was not set and reads as white.
    EXPECT_EQ(mb->color("_TintColor"), Color::white());
    EXPECT_EQ(a->get_color("_TintColor"), (Color{1, 0, 0, 0.5f}));
    // The own copy starts from the renderer's colour, so setting one name does not lose the other.
    EXPECT_EQ(a->get_color("_Color"), (Color{0.2f, 0.4f, 0.1f, 1}));
    // Later changes reach the own copy in place.
    const MaterialId own = a->material_id();
    a->set_color("_Color", {0, 0, 1, 1});
    step();
    EXPECT_EQ(a->material_id(), own);
    EXPECT_EQ(rs->renderer().material(own)->color("_Color"), (Color{0, 0, 1, 1}));
}

TEST_F(RenderScene, ShapeChangesBuildANewMesh) {
    MeshRenderer* a = box_at({0, 0, 0});
    step();
    const MeshId first = a->mesh_id();
    // Changing a field is enough: the next frame notices it and builds the mesh that fits.
    a->size = {2, 1, 1};
    step();
    EXPECT_NE(a->mesh_id(), first);
    // The box is centred on its node, so a width of 2 reaches to x = 1.
    EXPECT_NEAR(a->local_bounds().max.x, 1.0f, 1e-4f);
    a->mesh = MeshRenderer::Kind::Cone;
    a->axis = RenderAxis::Z;
    a->height = 4;
    step();
    EXPECT_NEAR(a->local_bounds().max.z, 2.0f, 1e-4f); // the cone lies along +Z
}

// With no Light in the scene, the environment supplies the one light of the frame, in its own
// colour.
TEST_F(RenderScene, NoDirectionalLightMeansTheEnvironmentsSun) {
    auto* env = scene->create_node("Environment")->add_component<SceneEnvironment>();
    env->sun_direction = {0, -1, 0};
    env->sun_color = {1, 0.5f, 0.25f, 1};
    step();
    const auto& f = rs->renderer().frame();
    ASSERT_EQ(f.lights.size(), 1u);
    EXPECT_EQ(f.lights[0].color, env->sun_color);
    Node* sun = scene->create_node("Sun");
    sun->set_euler_angles({90, 0, 0});
    sun->add_component<Light>()->intensity = 2;
    step();
    // The new Light takes the place of the environment's sun and does not join it, so there is
    // still one light, not two.
    ASSERT_EQ(rs->renderer().frame().lights.size(), 1u);
    EXPECT_NEAR(rs->renderer().frame().lights[0].direction.y, -1, 1e-4f); // +Z turned down
}

TEST_F(RenderScene, TheShadowMapIsRedrawnOnlyWhenACasterOrTheViewMoves) {
    MeshRenderer* a = box_at({0, 0, 0});
    box_at({2, 0, 0});
    step();
    EXPECT_GT(rs->frame_stats().shadow_casters, 0);
    // The first frame has no earlier shadow map to reuse.
    EXPECT_FALSE(rs->frame_stats().shadow_reused);
    step();
    EXPECT_TRUE(rs->frame_stats().shadow_reused);
    // Moving one of the two casters is enough for a redraw. The frame after it stands still again
    // and reuses the new map.
    a->node()->set_position({0, 1, 0});
    step();
    EXPECT_FALSE(rs->frame_stats().shadow_reused);
    step();
    EXPECT_TRUE(rs->frame_stats().shadow_reused);
    // No caster moves here; the change of view alone forces the redraw.
    camera->node()->set_position({30, 2, -10});
    step();
    EXPECT_FALSE(rs->frame_stats().shadow_reused);
}

TEST_F(RenderScene, ParticlesRunAtTheNodeAndBurstOnEmit) {
    Node* n = scene->create_node("Smoke");
    n->set_position({0, 1, 0});
    auto* ps = n->add_component<ParticleSystem>();
    ps->preset = ParticleSystem::Preset::Smoke;
    // Turned off before the first frame, so the count stays at 0 until emit() is called.
    ps->play_on_awake = false;
    step();
    EXPECT_EQ(ps->particle_count(), 0u);
    ps->emit(10);
    // emit() adds its particles at once, without waiting for a frame.
    EXPECT_EQ(ps->particle_count(), 10u);
    step();
    EXPECT_EQ(rs->frame_stats().particles, 10);
    // Positions are in world space: the node stands at y = 1, and one frame moves a particle only
    // a little from there.
    EXPECT_NEAR(ps->emitter().particles()[0].position.y, 1, 0.5f);

    ps->set_emission_rate(60);
    ps->play();
    // 60 particles a second over half a second give about 30. Together with those still alive from
    // the burst of 10, the count passes 30.
    step(30);
    EXPECT_GT(ps->particle_count(), 30u);
    EXPECT_FLOAT_EQ(ps->get_emission_rate(), 60);
}

TEST_F(RenderScene, ParticlesWithoutLoopStopAfterTheirDuration) {
    auto* ps = scene->create_node("Fire")->add_component<ParticleSystem>();
    ps->preset = ParticleSystem::Preset::Fire;
    ps->loop = false;
    ps->duration = 0.5f;
    step();
    EXPECT_TRUE(ps->is_playing());
    // 40 frames are about 0.67 s, past the duration of 0.5 s.
    step(40);
    EXPECT_FALSE(ps->is_playing());
}

TEST_F(RenderScene, TerrainHeightsAreTheCollidersHeights) {
    Node* n = scene->create_node("Ground");
    n->set_position({10, -5, 0});
    auto* t = n->add_component<Terrain>();
    t->cells = 40;
    t->size = 200;
    t->height = 30;
    t->seed = 9;
    auto* tc = n->add_component<TerrainCollider>();
    tc->cells = 40;
    tc->size = 200;
    tc->height = 30;
    tc->seed = 9;
    const HeightField& f = t->field();
    const HeightField g = make_height_field({.cells = 40, .size = 200, .height = 30, .seed = 9});
    // The whole arrays must be equal, not just close. The same cells, size, height and seed have
    // to give the same ground wherever it is made, or things would float above what is drawn or
    // sink into it.
    EXPECT_EQ(f.heights, g.heights);
    // The world point x = 10 is the node's own centre, so it samples the field at (0, 0). The
    // node's y of -5 is added to the result.
    EXPECT_NEAR(t->height_at({10, 0, 0}), -5 + g.sample(0, 0), 1e-4f);
    step();
    EXPECT_EQ(rs->extract_stats().terrain_chunks, 25); // 40 cells in chunks of 8: 5 x 5
}

// The ground is drawn a region of 4 x 4 chunks at a time: every cell once, also where the
// last region along a side is narrower (40 cells: regions of 32 and 8); a camera going to and
// fro over a level's boundary finds the regions' meshes of both sides kept, not rebuilt.
TEST_F(RenderScene, TheGroundIsDrawnInRegionsOfChunks) {
    camera->far_clip = 5000;
    Node* n = scene->create_node("Ground");
    auto* t = n->add_component<Terrain>();
    t->cells = 40;
    t->size = 200;
    // 0 switches the coarser levels off, so the triangles drawn can be compared with those of the
    // full mesh.
    t->lod_distance = 0;
    // Moves the camera, runs one frame and returns the mesh ids in draw order with the sum of
    // their triangles. The scene holds nothing else to draw, so the items are all ground.
    const auto ground = [&](Vec3 eye) {
        camera->node()->set_position(eye);
        step();
        std::vector<uint32_t> meshes;
        size_t triangles = 0;
        for (const auto& it : rs->renderer().frame().items) {
            meshes.push_back(it.mesh);
            triangles += it.index_count / 3;
        }
        return std::pair{meshes, triangles};
    };
    const auto [regions, triangles] = ground({0, 50, -10});
    // 40 cells are 5 chunks a side, which take 2 regions a side, so 2 x 2.
    EXPECT_EQ(regions.size(), 4u);
    // An equal sum would not come out if a region left cells out or drew some twice.
    EXPECT_EQ(triangles, make_terrain_mesh(t->field(), t->look()).triangle_count());
    EXPECT_EQ(rs->extract_stats().terrain_chunks, 25);

    t->lod_distance = 40;
    const auto near = ground({0, 50, -10}).first;
    const auto far = ground({3000, 50, 0}).first;
    EXPECT_NE(far, near);
    // The ids are compared, not the shapes: a mesh built again would come back under a new id.
    EXPECT_EQ(ground({0, 50, -10}).first, near);
    EXPECT_EQ(ground({3000, 50, 0}).first, far);
}

TEST_F(RenderScene, ScatterPlacesSeededInstancesOfItsChildrenOnTheTerrain) {
    Node* ground = scene->create_node("Ground");
    auto* t = ground->add_component<Terrain>();
    t->cells = 32;
    t->size = 300;
    t->height = 20;
    Node* trees = scene->create_node("Trees", ground);
    auto* s = trees->add_component<Scatter>();
    s->count = 50;
    s->max_radius = 120;
    s->seed = 4;
    for (const char* part : {"Trunk", "Crown"})
        scene->create_node(part, trees)->add_component<MeshRenderer>();
    step();
    // Instances count trees, not parts: the trunk and the crown together still give 50.
    EXPECT_EQ(s->instances().size(), 50u);
    EXPECT_EQ(rs->extract_stats().scatter_instances, 50);
    EXPECT_FALSE(trees->child(0)->active_self()); // the model is only a template
    // The template parts are switched off, so they are drawn only through the scatter and not once
    // more as ordinary renderers.
    EXPECT_EQ(rs->extract_stats().mesh_renderers, 0);
    for (const Mat4& m : s->instances()) {
        // Column 3 of the matrix is the tree's position. Column 1 is its up axis, whose length is
        // the tree's scale, so the foot lies below the ground by sink times that scale.
        const Vec3 p(m[3]);
        EXPECT_LE(std::hypot(p.x, p.z), 120.5f);
        EXPECT_NEAR(p.y, t->height_at(p) - s->sink * glm::length(Vec3(m[1])), 1e-3f);
    }
    // Same seed, same forest.
    Node* again = scene->create_node("Trees 2", ground);
    // This node has no model below it and no frame runs before the comparison, so the places
    // follow from the settings and the terrain alone.
    auto* s2 = again->add_component<Scatter>();
    s2->count = 50;
    s2->max_radius = 120;
    s2->seed = 4;
    EXPECT_EQ(s2->instances(), s->instances());
}

TEST_F(RenderScene, DistantTerrainAndScatterAreDrawnCoarser) {
    camera->far_clip = 2000;
    camera->fov = 120;
    camera->node()->set_position({0, 60, -150});
    Node* ground = scene->create_node("Ground");
    auto* t = ground->add_component<Terrain>();
    t->cells = 64;
    t->size = 400;
    auto* s = scene->create_node("Trees", ground)->add_component<Scatter>();
    s->count = 200;
    s->max_radius = 190;
    s->max_slope = 90;
    scene->create_node("Trunk", s->node())->add_component<MeshRenderer>()->size = {0.2f, 2, 0.2f};
    auto* crown = scene->create_node("Crown", s->node())->add_component<MeshRenderer>();
    crown->mesh = MeshRenderer::Kind::Cone;
    crown->radius = 2;
    crown->height = 4;
    // Sets both distances, runs one frame and returns its triangle count; 0 switches the coarser
    // levels off. Each call below changes one distance only, so each drop in the count has a
    // single cause.
    const auto triangles = [&](float terrain_lod, float scatter_lod) {
        t->lod_distance = terrain_lod;
        s->lod_distance = scatter_lod;
        step();
        return rs->frame_stats().triangles;
    };
    const size_t full = triangles(0, 0);
    const size_t coarse_ground = triangles(60, 0);
    const size_t coarse_both = triangles(60, 60);
    EXPECT_LT(coarse_ground, full);
    EXPECT_LT(coarse_both, coarse_ground); // far trees: a half-segment crown and no trunk
    EXPECT_EQ(rs->extract_stats().scatter_instances, 200); // every tree is still there
}

TEST(RenderSceneBaked, BakedScatterDrawsWhatInstancingDrawsAsAFewMeshes) {
    // The same forest through both ways of drawing it, seen whole: from afar (every cell far)
    // and from above its middle (the cells under the camera near, the others far, a mix within
    // each baked group), then from afar again (the first bake comes back).
    struct Side {
        // Each side has an engine of its own with the same seed and the same scene. Only
        // bake_scatter differs, so a difference in the numbers can come only from the way the
        // forest is drawn.
        Engine engine{{.seed = 3}};
        RenderSystem* rs = nullptr;
        Node* cam = nullptr;
        explicit Side(bool bake) {
            register_render_types(engine.types());
            rs = &engine.add_service(std::make_unique<RenderSystem>(
                RenderSystemDesc{.width = 640, .height = 360, .bake_scatter = bake}));
            Scene& scene = engine.new_scene("Test");
            cam = scene.create_node("Main Camera");
            cam->set_tag("MainCamera");
            auto* lens = cam->add_component<Camera>();
            lens->far_clip = 3000;
            lens->fov = 110;
            auto* t = scene.create_node("Ground")->add_component<Terrain>();
            t->cells = 64;
            t->size = 600;
            auto* s = scene.create_node("Trees", t->node())->add_component<Scatter>();
            s->count = 300;
            s->max_radius = 280;
            s->max_slope = 90;
            s->lod_distance = 150;
            s->lod_min_size = 1;
            scene.create_node("Trunk", s->node())->add_component<MeshRenderer>()->size = {0.2f, 2,
                                                                                          0.2f};
            auto* crown = scene.create_node("Crown", s->node())->add_component<MeshRenderer>();
            crown->mesh = MeshRenderer::Kind::Cone;
            crown->radius = 2;
            crown->height = 4;
        }
        FrameStats at(Vec3 p, Vec3 euler_degrees) {
            cam->set_position(p);
            cam->set_euler_angles(euler_degrees);
            engine.frame(1 / 60.0);
            return rs->frame_stats();
        }
    };
    Side instanced(false), baked(true);
    const std::pair<Vec3, Vec3> views[] = {
        {{0, 120, -1400}, {0, 0, 0}}, {{0, 500, 0}, {90, 0, 0}}, {{0, 120, -1400}, {0, 0, 0}}};
    // Holds the triangle count of the distant view. That view comes first in the list, so the
    // value is set before the view from above is compared with it.
    size_t from_afar = 0;
    for (const auto& [eye, look] : views) {
        SCOPED_TRACE(eye.z);
        // Both sides go through the same views in the same order, so what one frame leaves behind
        // for the next is alike on both.
        const FrameStats a = instanced.at(eye, look), b = baked.at(eye, look);
        // Only the view from above has y = 500, and the value is copied unchanged, so an exact
        // comparison of floats works.
        if (eye.y == 500)
            EXPECT_GT(a.triangles, from_afar); // the near cells drawn finer
        else
            from_afar = a.triangles;
        EXPECT_EQ(a.culled, 0); // the whole forest in view, so both draw every tree
        // Baking may change how the triangles are grouped but not how many there are, also where
        // near and far cells share a group.
        EXPECT_EQ(b.triangles, a.triangles);
        EXPECT_LT(b.objects, a.objects / 10); // a mesh per group and part, not per tree
        EXPECT_EQ(baked.rs->extract_stats().scatter_instances, 300);
    }
}

TEST_F(RenderScene, ComponentsLoadFromContentWithTheirFields) {
    // The library looks up the component names of the text in the engine's types, which SetUp()
    // has already filled with the render types.
    ContentLibrary lib(SNIPER_CONTENT_DIR, engine.types());
    std::string error;
    // Loading has two steps: the text is first parsed and checked into a prepared form, and
    // build_scene() then creates the nodes from it. The asserts stop the test before it builds
    // from a failed parse.
    auto prepared = lib.prepare_text(R"({"nodes": [
        {"name": "Deer", "layer": 13, "components": [
            {"type": "MeshRenderer", "mesh": "Capsule", "radius": 0.3, "height": 1.4, "axis": "Z",
             "color": "#8a5a32", "shading": "Lit", "cast_shadows": false}]},
        {"name": "Env", "components": [{"type": "SceneEnvironment", "sky": "Night", "fog_end": 300}]},
        {"name": "Fx", "components": [{"type": "ParticleSystem", "preset": "Dust", "emission_rate": 5}]},
        {"name": "Lamp", "components": [{"type": "Light", "light_type": "Point", "range": 12}]}
    ]})",
                                     "inline.json", error);
    ASSERT_TRUE(prepared) << error;
    EXPECT_TRUE(error.empty()) << error;
    Scene& s = engine.new_scene("Loaded");
    ASSERT_TRUE(lib.build_scene(prepared, s, error)) << error;
    // The search runs over the engine, so it finds nodes of the scene just built beside the one
    // from SetUp().
    Node* deer = engine.find("Deer");
    ASSERT_TRUE(deer);
    auto* mr = deer->get_component<MeshRenderer>();
    ASSERT_TRUE(mr);
    EXPECT_EQ(mr->mesh, MeshRenderer::Kind::Capsule);
    EXPECT_EQ(mr->axis, RenderAxis::Z);
    EXPECT_FALSE(mr->cast_shadows);
    // The colour is taken as it is written, without a gamma conversion: 0x8a is 138, and 138 / 255
    // is about 0.541.
    EXPECT_NEAR(mr->color.r, 0x8a / 255.0f, 1e-3f);
    // Enum fields are written by the name of their value, such as "Night", "Capsule" or "Z".
    EXPECT_EQ(engine.find("Env")->get_component<SceneEnvironment>()->sky, SkyKind::Night);
    EXPECT_FLOAT_EQ(engine.find("Fx")->get_component<ParticleSystem>()->get_emission_rate(), 5);
}

} // namespace
} // namespace eng
