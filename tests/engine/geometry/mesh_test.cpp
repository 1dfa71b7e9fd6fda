/*
 * Checks generated shapes, merged meshes and terrain by their geometry: winding, normals, extents,
 * texture coordinates, colours and sampled heights. A shared helper recomputes each face normal
 * from the order of its corners, so the winding and the stored normals are held to the same value.
 * The terrain tests follow the data from a descriptor to a height field, and from a height field
 * and a look to a coloured mesh.
 */
#include "engine/geometry/mesh.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

namespace eng {
namespace {

// Every face of a convex shape centred on the origin must face away from the centre, or the
// renderer's back-face culling would hide it.
void expect_closed_and_outward(const MeshData& m, const char* what) {
    // A failed ASSERT leaves only this helper, so the caller's size checks still run. The first
    // two also keep the loop's reads at i + 1 and i + 2 inside the index list.
    ASSERT_FALSE(m.empty()) << what;
    ASSERT_EQ(m.indices.size() % 3, 0u) << what;
    ASSERT_EQ(m.vertices.size(), m.indices.size())
        << what << ": flat shading gives each face its own vertices";
    for (size_t i = 0; i < m.indices.size(); i += 3) {
        const Vertex& a = m.vertices[m.indices[i]];
        const Vertex& b = m.vertices[m.indices[i + 1]];
        const Vertex& c = m.vertices[m.indices[i + 2]];
        const Vec3 centroid = (a.position + b.position + c.position) / 3.0f;
        // Swapping two corners flips this normal, which is how wrong winding shows up. A triangle
        // without area gives NaN, and comparisons with NaN fail, so it is reported too.
        const Vec3 face_n =
            glm::normalize(glm::cross(b.position - a.position, c.position - a.position));
        EXPECT_GT(glm::dot(face_n, centroid), 0) << what << " face " << i / 3 << " faces inwards";
        EXPECT_NEAR(glm::dot(a.normal, face_n), 1, 1e-4) << what << ": the normal is the face's";
        EXPECT_EQ(a.normal, c.normal) << what;
    }
}

TEST(Primitives, ShapesAreClosedFacetedAndSizedAsAsked) {
    struct Case {
        const char* name;
        MeshData mesh;
        // Full extents, not half: radius 1.5 gives a sphere 3 across, and the capsule's height of
        // 3 already includes its round ends.
        Vec3 size;
    } cases[] = {
        {"box", make_box({.size = {2, 1, 4}}), {2, 1, 4}},
        {"sphere", make_sphere({.radius = 1.5f, .segments = 16, .rings = 8}), {3, 3, 3}},
        {"capsule", make_capsule({.radius = 0.5f, .height = 3}), {1, 3, 1}},
        {"cylinder", make_cylinder({.radius = 0.5f, .height = 2, .segments = 16}), {1, 2, 1}},
        {"cone", make_cone({.radius = 1, .height = 2, .segments = 16}), {2, 2, 2}},
    };
    for (auto& c : cases) {
        expect_closed_and_outward(c.mesh, c.name);
        const Bounds b = c.mesh.bounds();
        const Vec3 size = b.max - b.min;
        // The tolerance is 3% of each side, so 0.12 on the box's side of 4 and 0.03 on its side of
        // 1.
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(size[k], c.size[k], 0.03f * c.size[k]) << c.name << " axis " << k;
        // The outward check above also relies on this, as it measures directions from the origin.
        EXPECT_NEAR(glm::length(b.center()), 0, 1e-4) << c.name;
    }
}

TEST(Primitives, PlaneFacesUpWithOneTextureAcross) {
    const MeshData p = make_plane({.size = {10, 4}, .subdivisions = 3});
    // Three subdivisions give 3 x 3 cells of two triangles each.
    EXPECT_EQ(p.triangle_count(), 18u);
    // The limits start inverted, so the first vertex replaces both.
    Vec2 lo(1e9f), hi(-1e9f);
    for (const auto& v : p.vertices) {
        EXPECT_NEAR(v.normal.y, 1, 1e-5);
        lo = glm::min(lo, v.uv), hi = glm::max(hi, v.uv);
    }
    EXPECT_NEAR(lo.x, 0, 1e-5);
    EXPECT_NEAR(hi.y, 1, 1e-5);
}

TEST(Primitives, AppendMovesTintsAndReorientsParts) {
    MeshData m;
    // The scale applies before the move: the unit box grows to span -1 to 1 in y, then rises by 5,
    // which puts its top at 6.
    append(m, make_box(),
           glm::translate(Mat4(1), Vec3(0, 5, 0)) * glm::scale(Mat4(1), Vec3(1, 2, 1)),
           {1, 0, 0, 1});
    append(m, make_box(), Mat4(1), {0, 0, 1, 1});
    // Two boxes of 12 triangles, each triangle with three vertices of its own.
    ASSERT_EQ(m.vertices.size(), 72u);
    EXPECT_EQ(m.indices.back(), 71u); // the second part's indices are offset
    const Bounds b = m.bounds();
    EXPECT_NEAR(b.max.y, 6, 1e-5);
    EXPECT_EQ(m.vertices.front().color, Vec4(1, 0, 0, 1));
    EXPECT_EQ(m.vertices.back().color, Vec4(0, 0, 1, 1));
    // The first box is stretched in y only, so its normals keep unit length only if they are
    // normalised after the transform.
    for (const auto& v : m.vertices)
        EXPECT_NEAR(glm::length(v.normal), 1, 1e-5);
}

TEST(Terrain, HeightFieldIsSeededAndSampledBetweenPoints) {
    // Cells are 320 / 32 = 10 units wide and the field runs from -160 to 160, so -155 is the
    // centre of the first cell. 32 cells need 33 points a side.
    const TerrainDesc d{.cells = 32, .size = 320, .height = 50, .seed = 4};
    const HeightField a = make_height_field(d), b = make_height_field(d);
    TerrainDesc other = d;
    other.seed = 5;
    const HeightField c = make_height_field(other);
    EXPECT_EQ(a.heights, b.heights);
    EXPECT_NE(a.heights, c.heights);
    ASSERT_EQ(a.heights.size(), 33u * 33u);
    for (float h : a.heights) {
        EXPECT_GE(h, 0);
        EXPECT_LE(h, 50);
    }
    // Cell corners sample exactly; a cell centre is the mean of its corners; outside clamps.
    EXPECT_FLOAT_EQ(a.sample(-160, -160), a.at(0, 0));
    EXPECT_NEAR(a.sample(-155, -155), (a.at(0, 0) + a.at(1, 0) + a.at(0, 1) + a.at(1, 1)) / 4,
                1e-4);
    EXPECT_FLOAT_EQ(a.sample(-1000, -1000), a.at(0, 0));
    EXPECT_GT(a.normal(0, 0).y, 0);

    const HeightField flat =
        make_height_field({.cells = 32, .size = 320, .height = 50, .flatten_radius = 40});
    // The point (30, -20) is about 36 units from the centre, inside the flattened radius of 40.
    EXPECT_NEAR(flat.sample(0, 0), flat.sample(30, -20), 1e-4);
}

TEST(Terrain, ColoursFollowHeightBandsAndSlope) {
    HeightField f;
    f.cells = 2;
    f.size = 20;
    // A low flat row, a steep step up, then a high flat row.
    f.heights = {0, 0, 0, 0, 0, 0, 30, 30, 30};
    TerrainLook look;
    look.bands = {{0.5f, {0, 1, 0, 1}}, {1, {1, 1, 1, 1}}};
    look.steep_color = {0.5f, 0.5f, 0.5f, 1};
    // Without jitter the colours can be compared exactly below.
    look.jitter = 0;
    const MeshData m = make_terrain_mesh(f, look);
    ASSERT_EQ(m.triangle_count(), 8u);
    bool saw_low = false, saw_steep = false;
    // Steps by whole triangles, which holds because each face has its own three vertices.
    for (size_t i = 0; i < m.vertices.size(); i += 3) {
        const Vec4 c = m.vertices[i].color;
        const float y = (m.vertices[i].position.y + m.vertices[i + 1].position.y +
                         m.vertices[i + 2].position.y) /
                        3;
        if (m.vertices[i].normal.y > 0.99f && y < 1) saw_low = saw_low || c == Vec4(0, 1, 0, 1);
        // The climb is 30 over a cell 10 wide, so the normal's y is 10 / sqrt(10² + 30²), about
        // 0.32.
        if (m.vertices[i].normal.y < 0.5f) saw_steep = saw_steep || c == Vec4(0.5f, 0.5f, 0.5f, 1);
        EXPECT_GT(m.vertices[i].normal.y, 0) << "terrain faces point up";
    }
    EXPECT_TRUE(saw_low);
    EXPECT_TRUE(saw_steep);
}

} // namespace
} // namespace eng
