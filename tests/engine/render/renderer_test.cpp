/*
 * Checks the renderer at two levels. The headless tests submit a frame and then read the counts
 * from end_frame and the lists in frame(): which items each camera sees, in what order, and how
 * they join into draws. The GL tests draw on an offscreen context and compare pixels of the
 * captured picture. Both follow the same order: begin_frame, then cameras, lights and draws, then
 * end_frame, and the results are read after that. Between them, plain tests cover fog error, image
 * halving and PNG writing on the CPU.
 */
#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/render/internal/frame.h" // the frame lists, to check culling and order
#include "engine/render/renderer.h"
#include "tests/support/offscreen_gl.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace eng {
namespace {

// Matrices apply from right to left, so a point is scaled along the object's own axes, then turned
// about y, then moved. The scale therefore never stretches the offset p, and a turned box keeps
// its proportions.
Mat4 at(Vec3 p, float yaw_degrees = 0, Vec3 scale = Vec3(1)) {
    return glm::scale(
        glm::translate(Mat4(1), p) * glm::mat4_cast(quat_from_euler({0, yaw_degrees, 0})), scale);
}

// --- headless: the frame is culled, sorted and counted without a GPU ---

class HeadlessRenderer : public ::testing::Test {
protected:
    // Each test gets a new renderer, so ids, materials and environment changes don't carry over to
    // the next one. A null renderer fails the assertion here, and gtest then skips the test body,
    // which would use r without checking.
    void SetUp() override {
        r = Renderer::create({});
        ASSERT_TRUE(r);
        box = r->create_mesh(make_box());
        mat = r->create_material({});
    }
    std::unique_ptr<Renderer> r;
    MeshId box;
    MaterialId mat;
};

TEST_F(HeadlessRenderer, CamerasSkipCulledLayersAndWhatIsOutOfView) {
    r->begin_frame({.width = 640, .height = 480});
    // The mask has one bit per layer; inverting 1 << 8 keeps every layer except 8.
    r->add_camera({.world = at({0, 0, -10}), .culling_mask = ~(1u << 8)});
    r->draw({.mesh = box, .material = mat, .world = at({0, 0, 0})});
    r->draw({.mesh = box, .material = mat, .world = at({0, 0, 0}), .layer = 8}); // culled layer
    r->draw({.mesh = box, .material = mat, .world = at({0, 0, -30})});           // behind
    r->draw({.mesh = box, .material = mat, .world = at({0, 0, 2000})});          // past far
    const Mat4 trees[3] = {at({-2, 0, 5}), at({2, 0, 5}), at({0, 0, 8})};
    r->draw_instanced({.mesh = box, .material = mat, .instances = trees});
    const FrameStats s = r->end_frame();
    EXPECT_EQ(s.cameras, 1);
    // Instances count as objects one by one: the box at the origin plus three trees. The three
    // single boxes on layer 8, behind the camera and past the far plane make up the culled count.
    // The triangles are those of the four objects seen, at 12 per box.
    EXPECT_EQ(s.objects, 1 + 3);
    EXPECT_EQ(s.culled, 3);
    EXPECT_EQ(s.triangles, size_t(4 * 12));
}

TEST_F(HeadlessRenderer, SeveralCamerasSeeTheirOwnLayers) {
    r->begin_frame({.width = 640, .height = 480});
    // Added out of order: the weapon view (depth 1) still draws after the world (depth 0).
    r->add_camera(
        {.world = at({0, 0, -5}), .depth = 1, .clear = ClearFlags::Depth, .culling_mask = 1u << 8});
    r->add_camera({.world = at({0, 0, -5}), .depth = 0, .culling_mask = ~(1u << 8)});
    r->draw({.mesh = box, .material = mat, .layer = 8});
    r->draw({.mesh = box, .material = mat, .layer = 0});
    r->draw({.mesh = box, .material = mat, .layer = 13});
    // Counts add up over the cameras: three boxes tested by two cameras make six results. The
    // world camera sees layers 0 and 13 and drops 8, the weapon camera sees 8 and drops the other
    // two, so three are seen and three culled.
    const FrameStats s = r->end_frame();
    EXPECT_EQ(s.objects, 3);
    EXPECT_EQ(s.culled, 3);
    // The cameras are sorted by depth, and visible is indexed in that sorted order, not in the
    // order they were added. So visible[0] belongs to the world camera although it was added
    // second.
    EXPECT_EQ(r->frame().cameras.front().depth, 0);
    ASSERT_EQ(r->frame().visible.size(), 2u);
    EXPECT_EQ(r->frame().visible[0].size(), 2u);
    EXPECT_EQ(r->frame().visible[1].size(), 1u);
}

TEST_F(HeadlessRenderer, OpaqueFirstBlendedBackToFrontOutlinesLast) {
    const MaterialId glass = r->create_material({.shading = Shading::Transparent});
    const MaterialId outline = r->create_material({.shading = Shading::Outline});
    r->begin_frame({.width = 640, .height = 480});
    r->add_camera({.world = at({0, 0, -10})});
    r->draw({.mesh = box, .material = outline, .world = at({0, 0, 0})}); // 0
    r->draw({.mesh = box, .material = glass, .world = at({0, 0, 2})});   // 1 near
    r->draw({.mesh = box, .material = glass, .world = at({0, 0, 20})});  // 2 far
    r->draw({.mesh = box, .material = mat, .world = at({0, 0, 5})});     // 3 opaque
    r->end_frame();
    // The numbers are positions in submission order. From the camera at z -10 the items lie 10,
    // 12, 30 and 15 away, so sorting by distance alone would give 2, 3, 1, 0. The opaque box goes
    // first so that the glass can blend over it, then the glass from far to near.
    EXPECT_EQ(r->frame().visible[0], (std::vector<uint32_t>{3, 2, 1, 0}));
}

// Repeats join after culling: each camera's opaque draws of one mesh and one material become
// one instanced draw holding every matrix near to far, whatever way they were listed; blended draws
// keep their own places back to front; a material changed between two draws of a frame keeps the
// later draw apart (joined, it would take the first one's colour); the sun's casters of one
// mesh join whatever their material.
TEST_F(HeadlessRenderer, RepeatsOfOneMeshAndMaterialJoinIntoOneInstancedDraw) {
    const MeshId cone = r->create_mesh(make_cone());
    const MaterialId red = r->create_material({.color = {1, 0, 0, 1}});
    const MaterialId glass = r->create_material({.shading = Shading::Transparent});
    // The camera moves a little between the frames, so the sun's map is drawn in both.
    const auto frame = [&](bool instancing, float camera_x) {
        // The same scene is drawn once with joining off, as the reference, and once with it on, so
        // the two sets of counts can be compared.
        r->set_instancing(instancing);
        // The previous run of this lambda left the material blue, so it has to be set back before
        // anything is drawn with it.
        r->material(red)->set_color("_Color", {1, 0, 0, 1});
        r->begin_frame({.width = 640, .height = 480});
        r->add_camera({.world = at({camera_x, 1, -10}), .culling_mask = ~(1u << 8)});
        r->add_light({.type = LightType::Directional, .direction = {0.3f, -1, 0.2f}});
        r->draw({.mesh = box, .material = mat, .world = at({-2, 0, 0})});  // 0
        r->draw({.mesh = cone, .material = mat, .world = at({0, 0, 0})});  // 1
        r->draw({.mesh = box, .material = red, .world = at({2, 0, 0})});   // 2
        r->draw({.mesh = box, .material = glass, .world = at({0, 0, 1})}); // 3
        r->draw({.mesh = box, .material = glass, .world = at({0, 0, 3})}); // 4
        const Mat4 row[2] = {at({-2, 0, 4}), at({2, 0, 4})};
        r->draw_instanced({.mesh = box, .material = mat, .instances = row});         // 5
        r->draw({.mesh = box, .material = mat, .world = at({0, 0, 6}), .layer = 8}); // 6 not seen
        // Draws take the colour as it is when they are submitted. Item 2 therefore stays red and
        // item 7 is blue, although both name the same material id.
        r->material(red)->set_color("_Color", {0, 0, 1, 1});
        r->draw({.mesh = box, .material = red, .world = at({0, 2, 0})}); // 7 now blue
        return r->end_frame();
    };
    const FrameStats listed = frame(false, 0);
    // This is a reference into the renderer, so the lists behind it change with the next frame.
    // The checks on the unjoined frame must come before the second call of the lambda.
    const auto& f = r->frame();
    EXPECT_EQ(f.draws[0], f.visible[0]);
    EXPECT_EQ(f.shadow_draws, f.shadow_casters);
    // The instanced pair is a single draw call here, although it counts as two objects.
    EXPECT_EQ(listed.draw_calls, 7 + 1 + 5); // seven seen, the sky, five casters (not the glasses)

    const FrameStats joined = frame(true, 0.5f);
    EXPECT_EQ(joined.objects, listed.objects) << "the same things are seen";
    EXPECT_EQ(joined.triangles, listed.triangles);
    // Items 0 and 5 share box and white material and become one draw, which takes the seven seen
    // items down to six.
    ASSERT_EQ(f.draws[0].size(), 6u)
        << "the white boxes join; cone, red, blue and the two glasses stay";
    std::vector<Mat4> white_boxes;
    std::vector<uint32_t> blended;
    for (uint32_t i : f.draws[0]) {
        const auto& it = f.items[i];
        if (it.material.shading == Shading::Transparent) blended.push_back(i);
        // The slot index tells the white boxes from the red, blue and glass ones, which use the
        // same mesh. One draw should be left after this line, and it has to hold three matrices
        // before the range below can be copied from the shared instance array.
        if (it.mesh != box.index || it.material.material_slot != mat.index) continue;
        ASSERT_EQ(it.instance_count, 3u);
        white_boxes.assign(f.instances.begin() + it.instance_first,
                           f.instances.begin() + it.instance_first + 3);
    }
    // From the camera at (0.5, 1, -10) the squared distances are 107.25, 199.25 and 203.25. The
    // small sideways shift of the camera makes the box at x 2 nearer than the one at x -2, the
    // reverse of the order in row, so the matrices must have been sorted one by one, not item by
    // item.
    EXPECT_EQ(white_boxes, (std::vector<Mat4>{at({-2, 0, 0}), at({2, 0, 4}), at({-2, 0, 4})}))
        << "near to far";
    EXPECT_EQ(blended, (std::vector<uint32_t>{4, 3})) << "back to front, unjoined";
    EXPECT_EQ(f.draws[0].size() - blended.size(), 4u);
    // Casters: every opaque box joins (the layer-8 one is not in the main camera's mask), the
    // cone apart.
    EXPECT_FALSE(joined.shadow_reused);
    // White, red and blue boxes share one caster draw, since their colour makes no difference to
    // the shadow map. With the sky that gives 6 + 1 + 2 = 9 calls, against 13 when nothing is
    // joined.
    EXPECT_EQ(f.shadow_draws.size(), 2u);
    EXPECT_EQ(joined.draw_calls, 6 + 1 + 2);
}

TEST_F(HeadlessRenderer, SunShadowCastersComeFromTheMainCamerasView) {
    r->begin_frame({.width = 640, .height = 480});
    r->add_camera({.world = at({0, 1, -10})});
    r->add_light({.type = LightType::Directional, .direction = {0.3f, -1, 0.2f}});
    r->draw({.mesh = box, .material = mat});
    r->draw({.mesh = box, .material = mat, .world = at({1, 0, 3}), .cast_shadows = false});
    r->draw({.mesh = box, .material = mat, .world = at({0, 0, 5000})});
    const FrameStats s = r->end_frame();
    EXPECT_TRUE(r->frame().shadows);
    // Of the three boxes, one has cast_shadows off and one stands 5000 units out, far from what
    // the camera sees, which leaves the box at the origin.
    EXPECT_EQ(s.shadow_casters, 1);

    // environment() gives access to the live settings, so the change holds for the next frame. The
    // sun and the box are still there, and the count drops to zero because of this switch alone.
    r->environment().shadows.enabled = false;
    r->begin_frame({.width = 640, .height = 480});
    r->add_camera({.world = at({0, 1, -10})});
    r->add_light({.type = LightType::Directional});
    r->draw({.mesh = box, .material = mat});
    EXPECT_EQ(r->end_frame().shadow_casters, 0);
}

TEST_F(HeadlessRenderer, MaterialCopiesAndNamedColours) {
    Material* m = r->material(mat);
    ASSERT_TRUE(m);
    m->set_color("_TintColor", {1, 0.5f, 0.5f, 0.4f});
    // The copy starts with the values the material has now, and from then on the two are separate.
    // Setting _TintColor and _Glow on the copy must leave the first material as it was.
    const MaterialId copy = r->clone_material(mat);
    r->material(copy)->set_color("_TintColor", {0, 0, 1, 1});
    r->material(copy)->set_color("_Glow", {0.2f, 0.2f, 0.2f, 1});
    EXPECT_EQ(r->material(mat)->color("_TintColor"), (Color{1, 0.5f, 0.5f, 0.4f}))
        << "the original keeps its tint";
    EXPECT_EQ(r->material(copy)->color("_TintColor"), (Color{0, 0, 1, 1}));
    EXPECT_TRUE(r->material(copy)->has_color("_Glow"));
    EXPECT_FALSE(r->material(mat)->has_color("_Glow"));
    // A name that was never set reads as white, which changes nothing when colours are multiplied
    // together.
    EXPECT_EQ(r->material(mat)->color("_Unknown"), Color::white());

    // What is drawn is the colour at submission: _Color times _TintColor.
    r->material(mat)->set_color("_Color", {0.5f, 1, 1, 1});
    r->begin_frame({.width = 64, .height = 64});
    r->add_camera({.world = at({0, 0, -5})});
    r->draw({.mesh = box, .material = mat});
    r->material(mat)->set_color("_Color", {0, 0, 0, 1});
    r->end_frame();
    // (0.5, 1, 1, 1) times (1, 0.5, 0.5, 0.4), channel by channel. The black set after draw() has
    // no effect on this frame, because the item carries its own copy of the colour.
    EXPECT_EQ(r->frame().items[0].material.color, Vec4(0.5f, 0.5f, 0.5f, 0.4f));

    r->destroy_material(copy);
    EXPECT_EQ(r->material(copy), nullptr);
}

TEST_F(HeadlessRenderer, StaleIdsAndMissingTexturesAreReportedNotFatal) {
    LogCapture log;
    const MeshId gone = r->create_mesh(make_sphere());
    r->destroy_mesh(gone);
    // Creating a mesh straight after destroying one gives the freed slot a chance to be used
    // again. A stale id must not start to mean the cone, or old handles would silently draw the
    // wrong mesh.
    const MeshId reused = r->create_mesh(make_cone());
    EXPECT_FALSE(r->valid(gone)) << "a destroyed id stays dead even when its slot is reused";
    EXPECT_TRUE(r->valid(reused));
    r->begin_frame({.width = 64, .height = 64});
    r->add_camera({.world = at({0, 0, -5})});
    // Drawing with a dead id drops the item and logs a message; the frame still completes with
    // zero objects.
    r->draw({.mesh = gone, .material = mat});
    r->draw({.mesh = gone, .material = mat});
    EXPECT_EQ(r->end_frame().objects, 0);
    EXPECT_TRUE(log.contains("unknown or destroyed mesh"));

    // Cleared so that the count below sees messages from the texture lookups alone.
    log.clear();
    const TextureId t1 = r->texture("/no/such/bark.png");
    const TextureId t2 = r->texture("/no/such/bark.png");
    EXPECT_EQ(t1, r->checker_texture());
    EXPECT_EQ(t2, r->checker_texture());
    int mentions = 0;
    // The comparison adds 1 for each logged line that names the missing picture. Two lookups must
    // give one line, while both still return the checker texture.
    for (const auto& l : log.lines())
        mentions += l.find("bark.png") != std::string::npos;
    EXPECT_EQ(mentions, 1) << "said once, not every frame";
}

// Each lit item knows the local lights that reach it, and repeats join only with those lit
// alike: a lamp then shades the members in its reach, not the whole batch.
TEST_F(HeadlessRenderer, RepeatsJoinPerSetOfLocalLights) {
    const MaterialId unlit = r->create_material({.shading = Shading::Unlit});
    r->begin_frame({.width = 640, .height = 480});
    r->add_camera({.world = at({0, 0, -10})});
    r->add_light({.type = LightType::Directional});
    r->add_light({.type = LightType::Point, .position = {40, 0, 40}, .intensity = 0}); // dark
    // The lamp reaches 3 units. The boxes at x 4 and x 6 are 8 and 10 away from it, and the box at
    // x -4 stands right at its position.
    r->add_light({.type = LightType::Point, .position = {-4, 0, 5}, .range = 3});
    for (float x : {4.0f, 6.0f, -4.0f}) // two out of the lamp's reach, one in it
        r->draw({.mesh = box, .material = mat, .world = at({x, 0, 5})});
    r->draw({.mesh = box, .material = unlit, .world = at({-4, 1, 5})}); // takes no light
    r->end_frame();
    const auto& f = r->frame();
    ASSERT_EQ(f.local_lights.size(), 1u) << "the dark light is left out";
    // The entry is an index into the lights as they were added: the sun is 0, the dark light 1 and
    // the lamp 2. The sun is not a local light and does not appear in the list.
    EXPECT_EQ(f.local_lights[0], 2u);
    ASSERT_EQ(f.draws[0].size(), 3u);
    // Each counter goes up when a draw of its kind also has the expected lights value: 0 where no
    // lamp reaches and 1 for the box at the lamp. With exactly three draws, each counter must end
    // at 1. The sun does not show in lights, so the joined pair reads 0 although the sun shines on
    // it.
    int joined_dark = 0, single_lit = 0, unlit_dark = 0;
    for (uint32_t i : f.draws[0]) {
        const auto& it = f.items[i];
        if (it.material.shading == Shading::Unlit)
            unlit_dark += it.lights == 0;
        else if (it.instance_count == 2)
            joined_dark += it.lights == 0;
        else
            single_lit += it.lights == 1u;
    }
    EXPECT_EQ(joined_dark, 1);
    EXPECT_EQ(single_lit, 1);
    EXPECT_EQ(unlit_dark, 1);
}

TEST_F(HeadlessRenderer, MinimisedFramesDrawNothingAndCaptureNothing) {
    // A minimised window has a size of 0 by 0. The usual calls must still go through, with an
    // empty capture and a refused screenshot as the outcome.
    r->begin_frame({.width = 0, .height = 0});
    r->add_camera({});
    r->draw({.mesh = box, .material = mat});
    r->end_frame();
    EXPECT_TRUE(r->capture().empty());
    LogCapture log;
    EXPECT_FALSE(r->screenshot("/tmp/never-written.png"));
    EXPECT_TRUE(log.contains("no picture"));
}

// Mipmap levels made on the CPU: each pixel the rounded mean of the block it covers; sides of
// 1 average only what there is; an odd last row or column is left out.
// How far fog blended from the vertices can be from fog per pixel.
TEST(VertexFogError, SmallWhereFogChangesLittleAcrossATriangle) {
    const FogDesc linear{.start = 200, .end = 950}, dense{.density = 0.01f};
    // Two steps of an 8-bit colour channel, about 0.0078. An error up to this size counts as small
    // in the table below.
    const float step = 2.0f / 255;
    struct Case {
        const char* what;
        // Held by reference, so the two fog descriptions must outlive the table.
        const FogDesc& fog;
        float distance, radius, edge;
        bool small;
    } cases[] = {
        {"all nearer than the start", linear, 100, 50, 30, true},
        {"all past the end", linear, 2000, 500, 300, true},
        {"ground cells 16 m across, under the viewer to past the end", linear, 400, 700, 16, true},
        {"trees far in the fog", linear, 600, 40, 4, true},
        {"ground cells 60 m across in the fog", linear, 700, 100, 60, false},
        {"a wall from beside the viewer into the fog", linear, 150, 140, 280, false},
        {"small faces in thick fog", dense, 80, 10, 0.5f, true},
        {"large faces in thick fog", dense, 80, 40, 60, false},
    };
    for (const Case& c : cases) {
        // The viewer is at the origin and the mesh's centre lies straight ahead; radius and edge
        // give its extent and the size of its triangles. With centre 100 and radius 50 everything
        // is nearer than 150, below the fog start at 200, so there is nothing to get wrong. The
        // wall reaches from 10 to 290 and crosses the start with edges of 280, so blending between
        // its vertices misses the bend in the fog.
        const float e = vertex_fog_error(c.fog, Vec3(0), Vec3(0, 0, c.distance), c.radius, c.edge);
        EXPECT_GE(e, 0) << c.what;
        // Compared in both directions: an estimate that is too low for the big triangles fails
        // just like one that is too high for the small ones.
        EXPECT_EQ(e <= step, c.small) << c.what << ": " << e;
    }
    // Uses the wall's numbers from the table, which give a large error while the fog is on.
    FogDesc off = linear;
    off.enabled = false;
    EXPECT_EQ(vertex_fog_error(off, Vec3(0), Vec3(0, 0, 150), 140, 280), 0);
}

TEST(HalfSize, LevelsAverageTheirBlocks) {
    // Builds an opaque-grey pattern row by row with equal colour channels and a fixed alpha of
    // 200, so one number per pixel describes the picture. It needs w times h values, as nothing
    // pads the buffer.
    const auto grey = [](int w, int h, std::vector<uint8_t> values) {
        Bitmap b{.width = w, .height = h};
        for (uint8_t v : values)
            b.rgba.insert(b.rgba.end(), {v, v, v, 200});
        return b;
    };
    struct Case {
        Bitmap in;
        int w, h;
        std::vector<uint8_t> out;
    } cases[] = {
        {grey(2, 2, {0, 10, 20, 31}), 1, 1, {15}}, // 15.25
        {grey(4, 2, {0, 0, 100, 100, 0, 0, 100, 100}), 2, 1, {0, 100}},
        {grey(1, 2, {10, 21}), 1, 1, {16}},      // a column: 15.5 rounds up
        {grey(3, 1, {10, 20, 200}), 1, 1, {15}}, // odd column left out
        {grey(1, 1, {77}), 1, 1, {77}},
    };
    for (const Case& c : cases) {
        const Bitmap half = half_size(c.in);
        ASSERT_EQ(half.width, c.w);
        ASSERT_EQ(half.height, c.h);
        // Pixels are four bytes, so i * 4 is red and i * 4 + 3 is alpha. For the 4 by 2 picture
        // the left block holds four zeros and the right block four times 100, which gives 0 and
        // 100.
        for (size_t i = 0; i < c.out.size(); ++i) {
            EXPECT_EQ(half.rgba[i * 4], c.out[i])
                << c.in.width << "x" << c.in.height << " pixel " << i;
            EXPECT_EQ(half.rgba[i * 4 + 3], 200) << "alpha is filtered like colour";
        }
    }
    // An empty picture has no blocks to average and must come back empty.
    EXPECT_TRUE(half_size(Bitmap{}).empty());
}

// Our own PNG writer: what it writes reads back the same, opaque pictures as RGB and
// translucent ones with their alpha.
TEST(WritePng, ReadsBackTheSamePixels) {
    // The process id keeps test runs that share the temporary folder from writing over each
    // other's file.
    const auto path = std::filesystem::temp_directory_path() /
                      ("render_test_write-" + std::to_string(getpid()) + ".png");
    for (const uint8_t alpha : {uint8_t(255), uint8_t(90)}) {
        // An odd width and 185 pixels in all. The casts to uint8_t wrap on purpose: at pixel 37
        // the red value 259 becomes 3, so neighbouring pixels differ and a shifted row or swapped
        // channel would show.
        Bitmap img{.width = 37, .height = 5};
        for (int i = 0; i < img.width * img.height; ++i)
            img.rgba.insert(img.rgba.end(),
                            {uint8_t(i * 7), uint8_t(255 - i), uint8_t(i * i), alpha});
        ASSERT_TRUE(write_png(img, path.string()));
        bool ok = false;
        const Bitmap back = load_image(path.string(), &ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(back.width, img.width);
        EXPECT_EQ(back.height, img.height);
        // Compares all four channels. The opaque picture, stored without alpha, must come back
        // with alpha filled in as 255.
        EXPECT_EQ(back.rgba, img.rgba) << "alpha " << int(alpha);
    }
    std::filesystem::remove(path);
    LogCapture log;
    // A path that cannot be opened gives false and a log line naming it, rather than an exception.
    EXPECT_FALSE(write_png(checker_image(), "/no/such/folder/shot.png"));
    EXPECT_TRUE(log.contains("/no/such/folder/shot.png"));
}

// --- GL: real pictures on an offscreen context ---

class GlRenderer : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // One context and renderer serve the whole suite. Settings made by one test are still
        // there for the next, which is why the tests that draw set the environment first and
        // destroy their meshes at the end.
        gl_ = new test_support::OffscreenGl({.width = 320, .height = 240});
    }
    static void TearDownTestSuite() {
        delete gl_;
        gl_ = nullptr;
    }
    void SetUp() override {
        // Without a working context the test is skipped here and its body does not run, so r() is
        // not used on a renderer that was never made.
        if (!gl_->ok()) GTEST_SKIP() << gl_->skip_reason();
    }
    static Renderer& r() { return *gl_->renderer(); }
    // No fog and no shadows: each surface shows its own lit colour.
    static void set_clear_environment() {
        Environment env;
        env.fog.enabled = false;
        env.shadows.enabled = false;
        r().set_environment(env);
    }
    // Owned by the suite: created before its first test and deleted after its last.
    static inline test_support::OffscreenGl* gl_ = nullptr;
};

// Gives the colour as 0 to 1 and drops alpha. Row 0 is the top of the picture, and x and y must
// lie inside it.
Vec3 rgb(const Bitmap& img, int x, int y) {
    const uint8_t* p = img.pixel(x, y);
    return Vec3(p[0], p[1], p[2]) / 255.0f;
}
// The weights add up to 1, so white gives 1 and black 0, and green counts most, as it does to the
// eye.
float luma(Vec3 c) {
    return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}

TEST_F(GlRenderer, SkyGroundLitModelAndUiAllShow) {
    Renderer& rr = r();
    rr.set_environment({});
    const MeshId ground = rr.create_mesh(make_plane({.size = {400, 400}}));
    const MeshId box = rr.create_mesh(make_box({.size = {3, 3, 3}}));
    const MaterialId grass = rr.create_material({.color = {0.3f, 0.6f, 0.2f, 1}});
    const MaterialId stone = rr.create_material({.color = {0.8f, 0.8f, 0.8f, 1}});
    rr.begin_frame({.width = 320, .height = 240});
    rr.add_camera({.world = at({0, 2, -10}), .fov_degrees = 60});
    // Sun from the left: the box, turned 45 degrees, shows a lit left face and a shaded right one.
    rr.add_light(
        {.type = LightType::Directional, .direction = {1, -0.4f, 0.1f}, .intensity = 1.2f});
    rr.draw({.mesh = ground, .material = grass});
    rr.draw({.mesh = box, .material = stone, .world = at({0, 2, 0}, 45)});
    rr.ui().quad({.rect = {8, 8, 40, 20}, .color = {0.9f, 0.1f, 0.1f, 1}, .corner_radius = 4});
    rr.ui().text({.text = "OK", .position = {60, 26}, .size = 18});
    const FrameStats st = rr.end_frame();
    EXPECT_EQ(st.objects, 2);
    const Bitmap img = rr.capture();
    ASSERT_EQ(img.width, 320);
    ASSERT_EQ(img.height, 240);

    const Vec3 sky = rgb(img, 200, 4), grass_px = rgb(img, 160, 236);
    EXPECT_GT(sky.b, sky.r + 0.1f) << "blue sky at the top";
    EXPECT_GT(grass_px.g, grass_px.r) << "green ground below";
    EXPECT_GT(grass_px.g, grass_px.b);
    // Turned by 45 degrees, the box points a vertical edge at the camera, in the middle of the
    // picture at x 160. Its sides reach about 44 pixels out, so 18 pixels to the left and right
    // lie well inside the two visible faces.
    const Vec3 lit = rgb(img, 160 - 18, 120), shade = rgb(img, 160 + 18, 120);
    EXPECT_GT(luma(lit), luma(shade) + 0.15f) << "the sun side is brighter";
    // The middle of the red rectangle, which runs from (8, 8) to (48, 28), away from its rounded
    // corners.
    const Vec3 ui = rgb(img, 28, 18);
    EXPECT_GT(ui.r, 0.8f);
    EXPECT_LT(ui.g, 0.2f);
    // Text: some white pixels in the text's box.
    int white = 0;
    // Counts bright pixels in an area instead of probing one, so the check does not depend on the
    // exact shape of the letters.
    for (int y = 10; y < 28; ++y)
        for (int x = 60; x < 90; ++x)
            white += luma(rgb(img, x, y)) > 0.9f;
    EXPECT_GT(white, 10);

    rr.destroy_mesh(ground);
    rr.destroy_mesh(box);
}

TEST_F(GlRenderer, WeaponViewDrawsOverTheWorldAfterADepthClear) {
    Renderer& rr = r();
    rr.set_environment({});
    const MeshId box = rr.create_mesh(make_box());
    const MaterialId wall = rr.create_material({.shading = Shading::Unlit, .color = {0, 0, 1, 1}});
    const MaterialId gun = rr.create_material({.shading = Shading::Unlit, .color = {1, 1, 0, 1}});
    rr.environment().fog.enabled = false;
    rr.begin_frame({.width = 320, .height = 240});
    rr.add_camera({.world = at({0, 0, 0}), .culling_mask = ~(1u << 8)});
    // Clearing depth but not colour keeps the world picture and forgets how near the wall was.
    // Without that clear, the box at z 5 would fail the depth test against the wall, whose front
    // is at z 2.5.
    rr.add_camera({.world = at({0, 0, 0}),
                   .near_clip = 0.01f,
                   .depth = 1,
                   .clear = ClearFlags::Depth,
                   .culling_mask = 1u << 8});
    rr.draw(
        {.mesh = box, .material = wall, .world = at({0, 0, 3}, 0, {20, 20, 1})}); // a wall in front
    rr.draw({.mesh = box,
             .material = gun,
             .world = at({0, 0, 5}, 0, Vec3(0.5f)),
             .layer = 8}); // behind it
    rr.draw(
        {.mesh = box, .material = gun, .world = at({0, 0, 5}, 0, Vec3(0.5f))}); // layer 0: hidden
    rr.end_frame();
    const Bitmap img = rr.capture();
    const Vec3 centre = rgb(img, 160, 120), edge = rgb(img, 20, 120);
    EXPECT_GT(centre.r, 0.9f) << "the weapon camera's object shows through the wall";
    EXPECT_LT(centre.b, 0.1f);
    EXPECT_GT(edge.b, 0.9f);
    rr.destroy_mesh(box);
}

TEST_F(GlRenderer, ScreenshotAtAMultipleOfTheWindow) {
    Renderer& rr = r();
    rr.set_environment({});
    const MeshId ground = rr.create_mesh(make_plane({.size = {400, 400}}));
    const MaterialId grass = rr.create_material({.color = {0.3f, 0.6f, 0.2f, 1}});
    rr.begin_frame({.width = 320, .height = 240, .time = 1});
    rr.add_camera({.world = at({0, 2, -10})});
    rr.add_light({.type = LightType::Directional, .direction = {0.3f, -1, 0.2f}});
    rr.draw({.mesh = ground, .material = grass});
    rr.end_frame();
    const auto path = std::filesystem::temp_directory_path() /
                      ("render_test_shot-" + std::to_string(getpid()) + ".png");
    // Removes any file left by an earlier run, so the picture loaded below must come from this
    // screenshot.
    std::filesystem::remove(path);
    ASSERT_TRUE(rr.screenshot(path.string(), 2));
    bool ok = false;
    const Bitmap back = load_image(path.string(), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(back.width, 640);
    EXPECT_EQ(back.height, 480);
    // Not a blank picture: the top (sky) and the bottom (ground) differ.
    EXPECT_GT(glm::distance(rgb(back, 320, 150), rgb(back, 320, 470)), 0.1f);
    std::filesystem::remove(path);
    rr.destroy_mesh(ground);
}

// A frame captured as it is drawn is the picture a redraw of it gives; the picture is
// handed out once.
TEST_F(GlRenderer, CapturedFrameIsThePictureOfThatFrame) {
    Renderer& rr = r();
    rr.set_environment({});
    const MeshId box = rr.create_mesh(make_box({.size = {3, 3, 3}}));
    const MaterialId stone = rr.create_material({.color = {0.8f, 0.5f, 0.3f, 1}});
    // Must be asked for before the frame is drawn, since the picture is taken while that frame is
    // being drawn.
    rr.capture_next_frame();
    rr.begin_frame({.width = 320, .height = 240});
    rr.add_camera({.world = at({0, 2, -10})});
    rr.add_light({.type = LightType::Directional, .direction = {1, -0.4f, 0.1f}});
    rr.draw({.mesh = box, .material = stone, .world = at({0, 2, 0}, 30)});
    rr.ui().text({.text = "OK", .position = {60, 26}, .size = 18});
    rr.end_frame();
    const Bitmap shot = rr.take_capture();
    ASSERT_EQ(shot.width, 320);
    ASSERT_EQ(shot.height, 240);
    // Byte for byte: capture() supplies the redraw that the picture taken during the frame is
    // measured against.
    EXPECT_EQ(shot.rgba, rr.capture().rgba);
    EXPECT_TRUE(rr.take_capture().empty());
    rr.destroy_mesh(box);
}

// Every mipmap level is there: a textured plane seen from far away samples the small levels,
// which show the texture's mean colour (a texture missing levels samples black).
TEST_F(GlRenderer, FarTexturesSampleTheirSmallMipLevels) {
    Renderer& rr = r();
    Environment env;
    env.fog.enabled = false;
    rr.set_environment(env);
    // The width is even, so i % 2 is the column's parity: odd columns are pure red and even ones
    // pure blue. No texel holds both colours, so purple at the centre can come only from
    // averaging. Either mean is about 0.5, comfortably above the 0.3 asked for.
    Bitmap stripes{.width = 64, .height = 64};
    for (int i = 0; i < 64 * 64; ++i)
        stripes.rgba.insert(stripes.rgba.end(),
                            {uint8_t(i % 2 ? 255 : 0), 0, uint8_t(i % 2 ? 0 : 255), 255});
    rr.name_texture("test stripes", rr.create_texture(stripes));
    const MeshId plane = rr.create_mesh(make_plane({.size = {1, 1}}));
    const MaterialId m = rr.create_material({.shading = Shading::Unlit, .texture = "test stripes"});
    rr.begin_frame({.width = 320, .height = 240});
    // The green background gives away a plane that misses the centre, since the stripes contain no
    // green.
    rr.add_camera({.world = at({0, 0, 0}),
                   .fov_degrees = 60,
                   .clear = ClearFlags::Color,
                   .clear_color = {0, 1, 0, 1}});
    // Face the camera: the plane lies in XZ, turned up to stand across the view, 4 pixels wide.
    rr.draw({.mesh = plane,
             .material = m,
             .world = glm::translate(Mat4(1), Vec3(0, 0, 40)) *
                      glm::rotate(Mat4(1), glm::radians(-90.0f), Vec3(1, 0, 0))});
    rr.end_frame();
    const Bitmap img = rr.capture();
    const Vec3 centre = rgb(img, 160, 120);
    EXPECT_GT(centre.r, 0.3f) << "red and blue stripes average to purple";
    EXPECT_GT(centre.b, 0.3f);
    EXPECT_LT(centre.g, 0.1f) << "the plane covers the centre";
    rr.destroy_mesh(plane);
}

// The same box, rotated and stretched unevenly, drawn as a single draw, as an instance and with
// the stretch baked into its vertices: each face is lit by its true normal all three ways.
TEST_F(GlRenderer, UnevenlyScaledMeshesAreLitByTheirTrueFaceNormals) {
    Renderer& rr = r();
    set_clear_environment();
    // The 25 degree turn is applied first and the uneven stretch after it, so the box is sheared
    // and its faces no longer meet at right angles. Normals carried along by this same matrix
    // would point off the faces; they need its inverse transpose.
    const Mat4 world =
        glm::rotate(at({0, 1, 6}, 35, Vec3(3, 0.6f, 1.2f)), glm::radians(25.0f), Vec3(1, 0, 0));
    const MeshId box = rr.create_mesh(make_box());
    MeshData baked_data;
    append(baked_data, make_box(), world);
    const MeshId baked = rr.create_mesh(baked_data);
    const MaterialId stone = rr.create_material({.color = {0.8f, 0.7f, 0.6f, 1}});
    // Camera, light and size are shared by the three pictures, so any difference comes from the
    // way the box was submitted.
    const auto picture = [&](const std::function<void()>& draw) {
        rr.begin_frame({.width = 320, .height = 240});
        rr.add_camera({.world = at({0, 1, 0}), .clear = ClearFlags::Color});
        rr.add_light({.type = LightType::Directional, .direction = {0.6f, -0.5f, 0.7f}});
        draw();
        rr.end_frame();
        return rr.capture();
    };
    const Bitmap want = picture([&] { rr.draw({.mesh = baked, .material = stone}); });
    const Bitmap single =
        picture([&] { rr.draw({.mesh = box, .material = stone, .world = world}); });
    const Mat4 instances[1] = {world};
    const Bitmap instanced = picture(
        [&] { rr.draw_instanced({.mesh = box, .material = stone, .instances = instances}); });
    int covered = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            // Three empty pictures would also match each other, so the bright pixels are counted
            // to prove that the box is in view.
            covered += want.pixel(x, y)[0] > 100;
            for (const Bitmap* b : {&single, &instanced})
                for (int c = 0; c < 3; ++c)
                    ASSERT_NEAR(b->pixel(x, y)[c], want.pixel(x, y)[c], 2) << x << "," << y;
        }
    EXPECT_GT(covered, 1000) << "the box fills part of the view";
    rr.destroy_mesh(box);
    rr.destroy_mesh(baked);
}

// Fog follows each pixel's own distance on the ground, whether the ground is two triangles
// reaching from under the viewer deep into the fog or a fine grid of small ones.
TEST_F(GlRenderer, FogFollowsEachPixelsDistance) {
    Renderer& rr = r();
    Environment env;
    // The fog is black and the ground an unlit white, so a pixel's brightness is simply 1 minus
    // the fog at that point.
    env.fog = {.enabled = true, .color = {0, 0, 0, 1}, .start = 20, .end = 220};
    env.shadows.enabled = false;
    rr.set_environment(env);
    const MaterialId white = rr.create_material({.shading = Shading::Unlit});
    const Vec3 eye(0, 12, -200);
    const Mat4 cam = glm::translate(Mat4(1), eye) *
                     glm::mat4_cast(look_rotation(glm::normalize(Vec3(0.2f, -0.35f, 1))));
    // 1 leaves triangles that span the whole plane; 200 gives cells 2 units across. Both must
    // match the same per-pixel formula.
    for (int subdivisions : {1, 200}) {
        SCOPED_TRACE(subdivisions);
        const MeshId ground =
            rr.create_mesh(make_plane({.size = {400, 400}, .subdivisions = subdivisions}));
        rr.begin_frame({.width = 320, .height = 240});
        rr.add_camera({.world = cam, .clear = ClearFlags::Color, .clear_color = {0, 0, 1, 1}});
        rr.draw({.mesh = ground, .material = white});
        rr.end_frame();
        const Bitmap img = rr.capture();
        // Half of the 60 degree view the camera has by default. If that default changes, the rays
        // worked out below no longer match the picture.
        const float t = std::tan(glm::radians(30.0f)), aspect = 320.0f / 240;
        int checked = 0;
        for (int y = 0; y < 240; y += 7)
            for (int x = 0; x < 320; x += 7) {
                // Turns a pixel into a ray in camera space, where forward is z 1. The 0.5 aims at
                // the pixel's centre, and y is flipped because rows count downwards.
                const Vec3 view((2 * (float(x) + 0.5f) / 320 - 1) * t * aspect,
                                (1 - 2 * (float(y) + 0.5f) / 240) * t, 1);
                const Vec3 dir = glm::mat3(cam) * view;
                // Rays at or above the horizon never meet the ground, and one almost level would
                // divide by nearly zero on the next line.
                if (dir.y >= -1e-3f) continue;
                const Vec3 hit = eye + dir * (-eye.y / dir.y);
                // The plane ends at 200; staying 10 units inside keeps edge pixels, which mix with
                // the background, out of the check.
                if (std::abs(hit.x) > 190 || std::abs(hit.z) > 190) continue;
                // The expected fog: a point 120 units away gives (120 - 20) / 200 = 0.5, so the
                // pixel should be half as bright as plain white.
                const float fog = std::clamp((glm::distance(eye, hit) - 20) / 200, 0.0f, 1.0f);
                EXPECT_NEAR(img.pixel(x, y)[0] / 255.0f, 1 - fog, 4.0f / 255) << x << "," << y;
                ++checked;
            }
        // The 7 pixel grid has 35 rows of 46 samples, 1610 in all. Many are skipped, and this
        // makes sure that enough are left to mean something.
        EXPECT_GT(checked, 300);
        rr.destroy_mesh(ground);
    }
}

// A lamp over a large plane lights a pool that fades with distance (per pixel: the plane's
// corners are far out of its reach) and leaves what is beyond its range as it was; a small
// sphere beside it (lit per vertex) is bright on the side that faces the lamp.
TEST_F(GlRenderer, ALampLightsAPoolOnTheGroundAndTheSideOfASphereFacingIt) {
    Renderer& rr = r();
    set_clear_environment();
    const MeshId ground = rr.create_mesh(make_plane({.size = {40, 40}}));
    const MeshId ball = rr.create_mesh(make_sphere({.radius = 0.8f, .segments = 24, .rings = 16}));
    const MaterialId grey = rr.create_material({.color = {0.5f, 0.5f, 0.5f, 1}});
    // Looks down from 20 units up. The tiny z part keeps the direction off the exact vertical,
    // where an upright view has no defined heading.
    const Mat4 cam = glm::translate(Mat4(1), Vec3(0, 20, 0)) *
                     glm::mat4_cast(look_rotation(glm::normalize(Vec3(0, -1, 0.001f))));
    rr.begin_frame({.width = 320, .height = 240});
    rr.add_camera({.world = cam, .fov_degrees = 60, .near_clip = 0.3f, .far_clip = 100});
    rr.add_light({.type = LightType::Point, .position = {0, 1, 0}, .intensity = 2, .range = 6});
    rr.draw({.mesh = ground, .material = grey});
    rr.draw({.mesh = ball, .material = grey, .world = at({0, 1, 2.5f})});
    rr.end_frame();
    const Bitmap img = rr.capture();
    // Repeats the camera's angle, shape and clip planes from above; if either side changes alone,
    // seen() reads the wrong pixels.
    const Mat4 vp =
        glm::perspectiveLH_NO(glm::radians(60.0f), 320.0f / 240, 0.3f, 100.0f) * glm::inverse(cam);
    // Projects a world point to its pixel and returns the brightness there. Dividing by w gives -1
    // to 1, so a point on the view axis lands at x 160, y 120. The clamp keeps points at the
    // border inside the picture.
    const auto seen = [&](Vec3 p) {
        const Vec4 c = vp * Vec4(p, 1);
        const int x = int((c.x / c.w * 0.5f + 0.5f) * 320),
                  y = int((0.5f - c.y / c.w * 0.5f) * 240);
        return luma(rgb(img, std::clamp(x, 0, 319), std::clamp(y, 0, 239)));
    };
    // The distances to the lamp at (0, 1, 0) are about 1.4, 3.3, 9.1 and 13.1. With a range of 6,
    // the first two are inside the pool and the last two outside. z is -1 to stay clear of the
    // sphere.
    const float under = seen({0, 0, -1}), rim = seen({-3, 0, -1}), out = seen({-9, 0, -1}),
                far_out = seen({-13, 0, -1});
    EXPECT_GT(under, out + 0.3f) << "the pool under the lamp";
    EXPECT_GT(rim, out + 0.02f) << "fading towards its edge";
    EXPECT_LT(rim, under - 0.1f);
    EXPECT_NEAR(out, far_out, 0.02f) << "beyond its range the ground is as it was";
    // Both points lie on the sphere's surface, 0.57 above its centre and 0.57 towards or away from
    // the lamp (0.8 divided by the root of 2). Being on the upper half, both can be seen from
    // above.
    const float facing = seen({0, 1.57f, 1.93f}), away = seen({0, 1.57f, 3.07f});
    EXPECT_GT(facing, away + 0.15f) << "the sphere's side towards the lamp";
    rr.destroy_mesh(ground);
    rr.destroy_mesh(ball);
}

// The see-through outline shows an object behind a wall; an additive surface adds its colour to
// what is behind it.
TEST_F(GlRenderer, OutlinesShowThroughWallsAndAdditiveSurfacesAdd) {
    Renderer& rr = r();
    set_clear_environment();
    const MeshId box = rr.create_mesh(make_box());
    const MaterialId wall =
        rr.create_material({.shading = Shading::Unlit, .color = {0.2f, 0.2f, 0.2f, 1}});
    const MaterialId seen =
        rr.create_material({.shading = Shading::Outline, .color = {1, 0.1f, 0.1f, 1}});
    const MaterialId glow =
        rr.create_material({.shading = Shading::Additive, .color = {0, 0.6f, 0, 1}});
    rr.begin_frame({.width = 320, .height = 240});
    rr.add_camera(
        {.world = at({0, 0, 0}), .clear = ClearFlags::Color, .clear_color = {0, 0, 0, 1}});
    rr.draw({.mesh = box, .material = wall, .world = at({0, 0, 5}, 0, Vec3(20, 20, 0.2f))});
    rr.draw({.mesh = box, .material = seen, .world = at({-1.5f, 0, 9})});
    rr.draw({.mesh = box, .material = glow, .world = at({1.5f, 0, 3})});
    rr.end_frame();
    const Bitmap img = rr.capture();
    // The outlined box is at z 9, behind the wall at z 5, and the glowing one at z 3 in front of
    // it. The offset of 104 pixels is the glow's centre: 1.5 / 3 times about 208 pixels. The last
    // sample is bare wall, for comparison.
    const Vec3 behind = rgb(img, 160 - 40, 120), added = rgb(img, 160 + 104, 120),
               plain = rgb(img, 160, 30);
    EXPECT_GT(behind.r, plain.r + 0.3f) << "the outlined box shows through the wall";
    EXPECT_GT(added.g, plain.g + 0.4f) << "the glow adds green to the wall";
    // The glow has no red, so adding it leaves the wall's red at 0.2. A surface that replaced the
    // wall would bring it down to 0.
    EXPECT_NEAR(added.r, plain.r, 0.02f);
    rr.destroy_mesh(box);
}

TEST_F(GlRenderer, ABrokenShaderIsAnErrorWithItsLog) {
    LogCapture log;
    // A second renderer on the shared context's API, so the injected text goes through a real
    // shader compiler. Creation must fail with a null result and pass the reason to the log.
    auto broken = Renderer::create(
        {.api = gl_->platform().graphics().api, .inject_shader_error = "this is not GLSL"});
    EXPECT_EQ(broken, nullptr);
    EXPECT_TRUE(log.contains("failed to compile"));
}

} // namespace
} // namespace eng
