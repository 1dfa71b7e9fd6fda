// RangeBot: tries every weapon of the player rig on the shooting range, as a player would.
//
// What it does: before every frame the bot looks at the scene the way a player looks at the
// screen - where its camera points, which range targets stand and how far away they are,
// whether the scope picture is up, what the ammunition HUD reads, where the bullet marks
// appear - and answers with input only (keys, mouse motion, mouse buttons, wheel). For each
// weapon of the rig in turn it walks a few metres along the firing line with W/A/S/D, takes
// the weapon with its number key ("0" for the first, "1".."9" for the next ones), learns how
// the trigger behaves from a first long pull (one round: single shots; a few: bursts; a
// string: automatic), then works outward through the distance bands - 25, 50, 100, 200 and
// 300 m, and the rail target at 75 m for a weapon that fires strings - with the scope up from
// 50 m and the wheel zooming in from 200 m, until a band gives a knock-down or its trigger
// pulls run out; past 25 m a band without one ends the way out. It holds under the target by
// the kick it has seen (where the first round of a pull struck, or how far the view was
// thrown up as it left), tries the fire-mode key (B) once and, if the weapon changed its mode,
// fires it that way too, reloads with R when the magazine runs dry and after each weapon. It
// never calls the game's code.
//
// What a player sees is what it counts: a shot is a round the HUD's magazine count lost, a
// hit is a target that went down (RangeTarget `down` read off the scene) while that weapon
// was in hand.
//
// What it does not do: load the scene or step the engine (run_range_bot / run_range_autoplay
// do), or judge how well the weapons are tuned. `SNIPER_BOT_DEBUG=1` in the environment logs
// its pulls, knock-downs and stations to stderr.
//
//   RangeBot bot(seed);                       // the scene with the player rig is loaded
//   while (!bot.finished()) { bot.think(engine); engine.frame(1 / 60.0); }
//   bot.every_weapon_fired_and_hit();
#pragma once

#include "engine/core/handle.h"
#include "engine/core/math.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace eng {
class ContentLibrary;
class Engine;
class Node;
} // namespace eng

// How far out the bot goes; a shorter plan runs quicker (tests).
struct RangePlan {
    float farthest_metres = 300;   // the farthest distance band tried
    float wheel_zoom_metres = 200; // bands this far are shot with the wheel zoomed in
};

class RangeBot {
public:
    struct WeaponReport {
        std::string name;               // the weapon object's name
        bool selected = false;          // it came up in hand
        int shots = 0;                  // rounds the HUD's magazine count lost
        int hits = 0;                   // targets knocked down while it was in hand
        float farthest_hit = 0;         // metres to the farthest target it knocked down
        std::vector<std::string> modes; // "single", "burst", "automatic", in the order seen
    };

    explicit RangeBot(uint64_t seed, RangePlan plan = {});

    // Reads the scene and feeds this frame's input; call before Engine::frame.
    void think(eng::Engine& engine);
    bool finished() const { return finished_; }

    const std::vector<WeaponReport>& weapons() const { return weapons_; }
    int shots() const;
    int hits() const;
    int weapons_fired() const; // weapons that fired at least one round
    int weapons_hit() const;   // weapons that knocked at least one target down
    bool every_weapon_fired_and_hit() const;
    // Why the run could not go on (no player rig, no targets, ...); empty while all is well.
    const std::string& error() const { return error_; }
    // What went wrong along the way without stopping the run (a weapon that did not come up).
    const std::vector<std::string>& notes() const { return notes_; }

private:
    enum class Mode { Unknown, Single, Burst, Automatic };
    enum class Phase { Start, Walk, Select, Engage, Reload, Next, Done };
    struct Target {
        eng::Handle<eng::Node> node;  // the RangeTarget's node
        eng::Handle<eng::Node> plate; // the part to aim at (its largest collider, not the head)
        eng::Vec3 local_center{0};    // that collider's centre in the plate's space
        bool was_down = false;
    };
    struct Band {
        float metres;
        int pulls;          // trigger pulls it is worth
        bool extra = false; // a miss here does not end the way outward (the rail target)
    };

    bool look_around(eng::Engine& engine);
    void hold_key(const std::string& key, bool down);
    void observe(eng::Engine& engine);
    void drive(eng::Engine& engine);
    void aim_at(eng::Vec3 point, eng::Vec3 velocity, float kick_degrees);
    void release_all_keys();
    void tap_key(const std::string& key);
    void enter_select();
    void begin_weapon();
    void finish_weapon();
    void next_band();
    void engage();
    eng::Node* pick_target(eng::Engine& engine, float metres);
    eng::Vec3 aim_point(const Target& t) const;
    Target* find_target(const eng::Node* n);
    bool scope_up() const;
    void note(std::string text);

    std::mt19937_64 rng_;
    RangePlan plan_;
    std::string error_;
    std::vector<std::string> notes_;
    bool finished_ = false;

    // --- what the bot sees ---
    eng::Engine* engine_ = nullptr;
    eng::Handle<eng::Node> player_, camera_, magazine_, scope_picture_, zoom_slider_;
    std::vector<eng::Handle<eng::Node>> weapon_nodes_;
    std::vector<Target> targets_;
    // The bullet marks the rig leaves where rounds strike: where a round went, as a player sees
    // it, so the bot learns how far above the held aim the kick throws the first round.
    struct Mark {
        eng::Handle<eng::Node> node;
        eng::Vec3 local{0};
        bool shown = false;
    };
    std::vector<Mark> marks_;
    double now_ = 0; // game seconds
    eng::Vec3 eye_{0}, forward_{0, 0, 1};
    float yaw_ = 0, pitch_ = 0;
    eng::Vec3 prev_eye_{0}; // as seen before the last frame
    float prev_yaw_ = 0, prev_pitch_ = 0;
    int magazine_count_ = -1, reserve_count_ = -1;
    int held_ = -1; // the weapon index in hand, -1 none or switching

    // --- the look loop: degrees of view per pixel of mouse motion, learned as it goes ---
    float gain_x_ = 0.1f, gain_y_ = -0.1f;
    float sent_x_ = 0, sent_y_ = 0;
    bool have_last_ = false;
    float err_ = 1e9f; // degrees between the view and the last aim point
    int steady_ = 0;   // frames the aim has stayed within tolerance
    float mouse_x_ = 640, mouse_y_ = 360;

    // --- held controls ---
    std::vector<std::string> keys_held_;
    struct Tap {
        std::string key;
        int frames; // left to hold it
    };
    std::vector<Tap> taps_;
    double magazine_rose_at_ = -10; // game seconds the magazine count last went up
    int fire_frames_ = 0;           // frames left to hold the trigger
    bool fire_down_ = false;
    int scope_frames_ = 0;
    double scope_settle_until_ = 0;
    double wheel_next_ = 0;
    int wheel_steps_ = 0;

    // --- the plan ---
    Phase phase_ = Phase::Start;
    double phase_since_ = 0;
    int weapon_ = 0; // index being tried
    std::vector<eng::Vec3> stations_;
    std::vector<Band> bands_;
    size_t band_ = 0;
    int pulls_left_ = 0;
    bool band_hit_ = false;
    bool tried_other_mode_ = false;
    bool want_mode_key_ = false; // the fire-mode key is due once the weapon is settled
    Mode mode_ = Mode::Unknown;
    Mode previous_mode_ = Mode::Unknown; // before the fire-mode key was tried
    int pull_start_count_ = -1;          // magazine when the current pull began
    double pull_ends_ = -10;             // game seconds the last pull was let go
    double evaluate_at_ = 0;             // when its rounds are counted (0: nothing to count)
    double next_pull_ = 0;
    double cycle_seconds_ = 0.35; // wait between pulls, longer for a weapon that needs it
    int dry_pulls_ = 0;           // pulls in a row that fired nothing
    int full_magazine_ = 0;       // the most the HUD showed in the magazine of this weapon
    double last_reload_ = -10;
    int selects_ = 0; // number-key presses for this weapon
    double select_pressed_ = -10;
    double came_up_at_ = -1; // game seconds the weapon being tried was first seen in hand
    eng::Vec3 start_position_{0};
    eng::Vec3 last_player_position_{0};
    int still_frames_ = 0;
    // Degrees above the held aim the first round of a pull strikes, unscoped [0] and scoped
    // [1] (learned from the bullet marks).
    float kick_[2] = {0, 0};
    int kick_samples_[2] = {0, 0};
    bool measure_kick_ = false;
    bool pull_scoped_ = false;
    // The camera's own tilt on its mount (the kick, easing back to rest): before the first
    // round of a pull, and one frame after it, to extrapolate the tilt the round left with.
    float tilt_before_ = 0, tilt_after_ = 0;
    int tilt_wait_ = 0; // frames until the second look at the tilt (0: none pending)
    eng::Handle<eng::Node> aim_target_;
    eng::Vec3 aim_last_point_{0};
    bool aim_have_last_ = false;
    std::vector<WeaponReport> weapons_;
};

// A finished (or stopped) autoplay run of the range.
struct RangeRun {
    std::string scene;
    long frames = 0;
    double sim_seconds = 0;
    double wall_seconds = 0;
    uint64_t seed = 1;
    std::vector<RangeBot::WeaponReport> weapons;
    int shots = 0, hits = 0, weapons_fired = 0, weapons_hit = 0;
    bool ok = false; // every weapon fired and hit at least once
    std::string error;
    std::vector<std::string> notes;

    // One JSON object: scene, frames, sim_seconds, wall_seconds, seed, shots, hits, weapons
    // (how many fired), weapons_hit, per_weapon [...], and error when there is one.
    std::string json_line() const;
    int exit_code() const { return ok ? 0 : 1; }
};

// Plays the scene already loaded in `engine` with a RangeBot at a fixed step of 1/60 s until
// the bot is done or `max_frames` have run.
RangeRun run_range_bot(eng::Engine& engine, uint64_t seed, long max_frames, RangePlan plan = {});

// sniper-sim's `--scene NAME --autoplay`: loads the scene, plays it, prints the JSON line and
// returns the exit code (0 every weapon fired and hit, 1 otherwise or on a load failure, 2 an
// unknown scene). `frames` < 0 means the default cap.
int run_range_autoplay(eng::Engine& engine, eng::ContentLibrary& content, const std::string& scene,
                       long frames, uint64_t seed);
