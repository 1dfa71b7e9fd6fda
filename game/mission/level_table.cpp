/*
 * Turns level table text and JSON values into checked data, tests sight lines against the ground,
 * and lights a scene from a fixed table of looks. The readers report failure by returning false,
 * with the reason in an error string or in the `JsonFields` they were given; `read_xz` alone gives
 * no reason, so its caller words the message. Nothing is kept between calls, and the looks are
 * constant.
 */
#include "game/mission/level_table.h"

#include "engine/content/content.h"
#include "engine/content/json_read.h"
#include "engine/core/engine.h"
#include "engine/render/components.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace level_table {

bool read_text(eng::Engine& engine, const std::string& file, std::string& text,
               std::string& error) {
    // The cast gives null both when the engine has no content object and when it has one of
    // another kind, so one test covers both.
    auto* library = dynamic_cast<eng::ContentLibrary*>(engine.content());
    if (!library) {
        error = "the level table needs the content library";
        return false;
    }
    std::filesystem::path path;
    std::string path_error;
    if (!library->content_file(file, path, path_error)) {
        error = "levelsFile: " + path_error;
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the level table " + path.string();
        return false;
    }
    // An empty file still returns true with empty text, which leaves its refusal to the JSON
    // parser.
    std::stringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

bool read_xz(const nlohmann::json& a, size_t size, eng::Vec3& out) {
    float x = 0, z = 0;
    // The size is tested before the elements are indexed, because indexing a const array past its
    // end is undefined; `size` must therefore be at least 2. Elements after the second are left to
    // the caller, and `out` changes only on success.
    if (!a.is_array() || a.size() != size ||
        !eng::json_to_float(a[0], -kMaxCoordinate, kMaxCoordinate, x) ||
        !eng::json_to_float(a[1], -kMaxCoordinate, kMaxCoordinate, z))
        return false;
    out = {x, 0.0f, z};
    return true;
}

bool read_start(eng::JsonFields& f, eng::Vec3& start, float& yaw) {
    const nlohmann::json* s = f.find("start");
    // A failure already recorded in `f` returns here, before the message below could be raised
    // over it.
    if (!f.ok()) return false;
    // `start` may already hold the new coordinates when the yaw is refused, so its value counts
    // only when the result is true.
    if (!s || !read_xz(*s, 3, start) || !eng::json_to_float((*s)[2], -3600, 3600, yaw))
        return f.fail("start", "must be [x, z, yaw] (metres, degrees)");
    return true;
}

bool read_fog(eng::JsonFields& f, float& start, float& end) {
    const nlohmann::json* fog = f.find("fog");
    if (!fog) return f.ok();
    // Both ends are read into locals, so a refused pair leaves the caller's values as they were.
    // Equal ends are refused too: [40, 40] fails, [40, 41] passes.
    float a = 0, b = 0;
    if (!fog->is_array() || fog->size() != 2 || !eng::json_to_float((*fog)[0], 0, 1e6f, a) ||
        !eng::json_to_float((*fog)[1], 0, 1e6f, b) || a >= b)
        return f.fail("fog", "must be [start, end] metres with start < end");
    start = a;
    end = b;
    return true;
}

bool ground_clears(const eng::Terrain* terrain, eng::Vec3 eye, eng::Vec3 target, float clearance,
                   float step) {
    const eng::Vec3 d = target - eye;
    // A 100 m line with `step` 30 gives 3 steps, sampled at 33.3 m and 66.7 m. The floor of 0.1
    // prevents division by zero, and the minimum of 2 gives even a very short line a test at its
    // midpoint.
    const int steps = std::max(2, static_cast<int>(glm::length(d) / std::max(step, 0.1f)));
    // Both end points are skipped, so the ground right at the eye or the target does not block the
    // line.
    for (int i = 1; i < steps; ++i) {
        const eng::Vec3 p = eye + d * (static_cast<float>(i) / static_cast<float>(steps));
        // With the line at 6 m and a clearance of 0.5, ground at 5.6 blocks and ground at exactly
        // 5.5 passes.
        if ((terrain ? terrain->height_at(p) : 0.0f) > p.y - clearance) return false;
    }
    return true;
}

namespace {

// The rows of `kLooks` are filled by position, so the field order here must match them; two
// swapped colours would still compile.
struct Look {
    const char* name;
    eng::Vec3 sun;
    eng::Color sun_color, zenith, horizon, fog, amb_sky, amb_ground;
    float intensity;
};

// Sun direction (toward the ground), colours, and the sun's strength.
const Look kLooks[] = {
    {"day",
     {-0.4f, -0.8f, 0.45f},
     {1.0f, 0.95f, 0.82f, 1},
     {0.20f, 0.45f, 0.85f, 1},
     {0.72f, 0.84f, 0.95f, 1},
     {0.72f, 0.84f, 0.95f, 1},
     {0.42f, 0.50f, 0.62f, 1},
     {0.28f, 0.25f, 0.22f, 1},
     1.1f},
    {"afternoon",
     {-0.6f, -0.5f, 0.62f},
     {1.0f, 0.86f, 0.66f, 1},
     {0.22f, 0.42f, 0.78f, 1},
     {0.86f, 0.80f, 0.70f, 1},
     {0.82f, 0.80f, 0.74f, 1},
     {0.42f, 0.46f, 0.55f, 1},
     {0.30f, 0.25f, 0.20f, 1},
     1.0f},
    {"dusk",
     {-0.85f, -0.2f, 0.5f},
     {1.0f, 0.58f, 0.32f, 1},
     {0.16f, 0.20f, 0.42f, 1},
     {0.95f, 0.55f, 0.35f, 1},
     {0.62f, 0.45f, 0.42f, 1},
     {0.30f, 0.30f, 0.42f, 1},
     {0.22f, 0.17f, 0.15f, 1},
     0.75f},
    // A high, hot sun over sand: pale sky that fades into an ochre haze at the horizon.
    {"desert_day",
     {-0.45f, -0.7f, 0.55f},
     {1.0f, 0.92f, 0.76f, 1},
     {0.22f, 0.46f, 0.80f, 1},
     {0.88f, 0.78f, 0.60f, 1},
     {0.86f, 0.74f, 0.56f, 1},
     {0.46f, 0.50f, 0.58f, 1},
     {0.36f, 0.27f, 0.18f, 1},
     1.0f},
    {"desert_evening",
     {-0.7f, -0.42f, 0.58f},
     {1.0f, 0.78f, 0.52f, 1},
     {0.24f, 0.38f, 0.70f, 1},
     {0.96f, 0.72f, 0.48f, 1},
     {0.90f, 0.70f, 0.50f, 1},
     {0.50f, 0.46f, 0.50f, 1},
     {0.40f, 0.30f, 0.20f, 1},
     1.0f},
    // Low red sun over concrete and steel; the floodlights carry the rest.
    {"base_dusk",
     {-0.88f, -0.24f, 0.42f},
     {1.0f, 0.52f, 0.30f, 1},
     {0.10f, 0.14f, 0.30f, 1},
     {0.86f, 0.46f, 0.30f, 1},
     {0.46f, 0.36f, 0.36f, 1},
     {0.30f, 0.32f, 0.42f, 1},
     {0.20f, 0.17f, 0.14f, 1},
     0.8f},
    // Moonlight: a dim blue key light, a dark sky and a blue-black haze.
    {"night",
     {-0.3f, -0.75f, 0.58f},
     {0.60f, 0.70f, 1.0f, 1},
     {0.02f, 0.03f, 0.08f, 1},
     {0.08f, 0.11f, 0.19f, 1},
     {0.07f, 0.09f, 0.16f, 1},
     {0.24f, 0.28f, 0.40f, 1},
     {0.10f, 0.10f, 0.13f, 1},
     0.8f},
    {"night_fires",
     {-0.7f, -0.4f, 0.55f},
     {0.80f, 0.66f, 0.74f, 1},
     {0.03f, 0.03f, 0.07f, 1},
     {0.20f, 0.10f, 0.07f, 1},
     {0.15f, 0.09f, 0.07f, 1},
     {0.28f, 0.22f, 0.30f, 1},
     {0.12f, 0.08f, 0.07f, 1},
     0.7f},
};

} // namespace

void apply_light(eng::Engine& engine, eng::SceneEnvironment* env, const std::string& light,
                 float fog_start, float fog_end) {
    if (!env) return;
    // The first row is the fallback for an unknown name, so "day" has to stay first.
    const Look* look = &kLooks[0];
    for (const Look& l : kLooks)
        if (light == l.name) look = &l;
    env->sun_direction = look->sun;
    env->sun_color = look->sun_color;
    env->sun_intensity = look->intensity;
    env->zenith_color = look->zenith;
    env->horizon_color = look->horizon;
    env->fog_color = look->fog;
    env->ambient_sky = look->amb_sky;
    env->ambient_ground = look->amb_ground;
    env->fog = true;
    env->fog_start = fog_start;
    env->fog_end = fog_end;
    // The light is turned along the same direction as the environment's sun, which keeps shading
    // and sky in agreement. If the light found is not directional, it is left alone and only the
    // environment changes.
    if (auto* sun = engine.find_component<eng::Light>();
        sun && sun->type == eng::LightType::Directional) {
        sun->node()->set_rotation(eng::look_rotation(look->sun));
        sun->color = look->sun_color;
        sun->intensity = look->intensity;
    }
}

} // namespace level_table
