// Bot: plays a mission through the input service as a player would.
//
// What it does: every frame, before the engine runs it, the bot looks at the scene the way a
// player looks at the screen - where its camera points, which targets still stand (animals and
// soldiers whose body colliders are on, cars and helicopters still marked as targets, fuel
// drums), how far they are, what the HUD's kill counter reads - picks the surest target, and
// answers with input only: mouse motion to turn the view (a feedback loop that learns how far a
// pixel of motion turns the view, leading a moving target), the scope control to raise the
// scope for distant targets, a touch on the zoom slider for the strongest magnification on far
// ones, the fire control once the aim is steady on the target (a soldier's head), the reload
// key between targets, the forward key to walk into a task on its post (a chip to take, a
// computer to hack, standing still while the hack bar fills), and touches on the end dialog's
// buttons. With one kill left it turns to what a head shot has not managed (a vehicle, or a
// drum beside a soldier), and it keeps one vehicle for that last kill. A prisoner (tagged
// "Prisoner", kneeling bound among his guards) is never among its targets. It never calls the
// game's code.
//
// What it does not do: decide when a mission is over (the simulator reads the screen for that).
#pragma once

#include "engine/core/handle.h"
#include "engine/core/math.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace eng {
class Engine;
class InputService;
class Node;
} // namespace eng

class Bot {
public:
    explicit Bot(uint64_t seed) : seed_(seed) {}

    // Reads the scene and feeds this frame's input; call before Engine::frame.
    void think(eng::Engine& engine, double dt);
    // A touch (press and release over two frames) on the UI node named `name`; false when no
    // such node is on screen or another control is drawn over it.
    bool press_ui(eng::Engine& engine, const std::string& name);
    // Forgets what it learned about the previous scene (a new mission).
    void reset();

    int shots() const { return shots_; }

private:
    eng::Node* camera(eng::Engine& engine);
    bool read_counter(eng::Engine& engine, int& kills, int& total) const;
    const std::vector<eng::Node*>& tagged(eng::Engine& engine, const char* tag) const;
    eng::Node* pick_target(eng::Engine& engine, eng::Vec3 eye) const;
    // The targets worth a shot now, from what is on screen and the HUD's kill counter.
    std::vector<eng::Node*> candidates(eng::Engine& engine, eng::Vec3 eye) const;
    bool near_drum(eng::Engine& engine, const eng::Node* soldier,
                   const eng::Node* drum = nullptr) const;
    bool sees(eng::Engine& engine, eng::Vec3 eye, const eng::Node* n) const;
    bool visible_any(eng::Engine& engine, eng::Vec3 eye,
                     const std::vector<eng::Node*>& nodes) const;
    // Walks into a task volume on the post (a chip, a computer to hack); true while walking.
    bool walk_to_task(eng::Engine& engine, eng::InputService& input, eng::Vec3 eye, float yaw,
                      float pitch);

    uint64_t seed_;
    eng::Handle<eng::Node> target_;
    eng::Handle<eng::Node> player_, camera_, scope_, slider_;
    eng::Handle<eng::Node> last_camera_;
    float last_yaw_ = 0, last_pitch_ = 0;
    float sent_x_ = 0, sent_y_ = 0;
    float gain_x_ = 0.1f, gain_y_ = -0.1f; // degrees of view per pixel of mouse motion (learned)
    int steady_ = 0;
    float kick_ = 0; // degrees the view jumps up as a shot leaves (learned)
    bool kick_seen_ = false;
    int since_shot_ = -1;
    int fire_hold_ = 0;
    int cooldown_ = 0;
    int scope_tap_ = 0;
    int scope_wait_ = 0;
    int zoom_touch_ = 0;
    bool zoomed_in_ = false;
    int shots_ = 0;
    int debug_tick_ = 0;
    int real_shots_on_target_ = 0;
    long frame_ = 0;
    struct Skip {
        eng::Handle<eng::Node> node;
        long until = 0;
    };
    std::vector<Skip> skipped_;
    int shots_since_reload_ = 0;
    int reload_tap_ = 0;
    int ui_touch_ = 0;
    long long touch_id_ = 100;
    eng::Vec2 ui_touch_at_{0};
    eng::Vec2 zoom_at_{0};
    float mouse_x_ = 640, mouse_y_ = 360;
    bool walking_ = false;
    mutable eng::Handle<eng::Node> counter_, hack_bar_; // the HUD's kill counter and hack bar
    struct Tagged {
        long found_at = -1000, live_at = -1;
        std::vector<eng::Handle<eng::Node>> found;
        std::vector<eng::Node*> live;
    };
    mutable std::map<std::string, Tagged> tagged_;
    eng::Handle<eng::Node> tracked_; // the target whose motion the aim leads
    float tracked_yaw_ = 0, tracked_pitch_ = 0;
};
