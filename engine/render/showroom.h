// Showroom: a small world built only from the renderer API - terrain with scattered trees and
// rocks, animals and a soldier made of primitives, water, fire and smoke, a weapon view over
// the world, and a HUD. It is the visual check of every render feature, the demo the game
// executable shows until scenes are connected, and the scene the render test samples.
//
//   Showroom room(renderer, {.palette = ShowroomPalette::Mountain});
//   room.draw(renderer, {.width = w, .height = h, .time = t});  // one whole frame
#pragma once

#include "engine/render/renderer.h"

#include <string>
#include <vector>

namespace eng {

enum class ShowroomPalette { Mountain, Desert, Military, Zombie };
// "mountain", "desert", "military", "zombie"; false for anything else.
bool parse_palette(const std::string& name, ShowroomPalette& out);

struct ShowroomDesc {
    ShowroomPalette palette = ShowroomPalette::Mountain;
    uint64_t seed = 11;
    bool hud = true;
    bool weapon = true;
};

class Showroom {
public:
    Showroom(Renderer& r, const ShowroomDesc& desc = {});
    // begin_frame .. end_frame of one picture at time `f.time` (seconds).
    FrameStats draw(Renderer& r, const FrameDesc& f);

    // Where the main camera stands and what it looks at (for tests that sample the picture).
    Mat4 camera_world() const { return camera_; }
    // World position of the lit showcase model (a big rock).
    Vec3 showcase_position() const { return showcase_; }

private:
    void build_world(Renderer& r);
    void draw_hud(Renderer& r, const FrameDesc& f);

    ShowroomDesc desc_;
    Environment env_;
    HeightField field_;
    MeshId terrain_, tree_, rock_, deer_, soldier_, rifle_, hut_, fire_pit_;
    MaterialId ground_mat_, prop_mat_, deer_mat_, outline_mat_, weapon_mat_;
    std::vector<Mat4> trees_, rocks_;
    std::vector<Mat4> deer_at_;
    Mat4 soldier_at_{1}, hut_at_{1}, fire_at_{1};
    Mat4 camera_{1};
    Vec3 showcase_{0};
    ParticleEmitter fire_, smoke_;
    double last_time_ = -1;
};

} // namespace eng
