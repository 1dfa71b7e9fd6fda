#include "app/sniper-sim/range_bot.h"

#include "engine/content/content.h"
#include "engine/core/engine.h"
#include "engine/input/input_service.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_system.h"
#include "engine/render/components.h"
#include "engine/ui/graphic.h"
#include "game/range/RangeTarget.h"
#include "game/weapon/PlayerWeapons.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace {

constexpr double kStep = 1.0 / 60.0;
constexpr long kDefaultFrames = 60L * 60 * 4; // four minutes of game time at most

constexpr double kSceneSettleSeconds = 2.4; // the rig refuses weapon changes for the first 2 s
constexpr double kReadySeconds = 0.9;       // a weapon that came up is ready to fire after this
constexpr double kSelectRetrySeconds = 1.5; // a number key that did nothing is pressed again
constexpr double kWalkTimeout = 8;
constexpr double kReloadTimeout = 4;
constexpr double kBandTimeout = 15;
constexpr float kStationReach = 0.3f; // metres from a station that count as there
constexpr float kScopeFrom = 40;      // metres: the scope comes up for bands this far
constexpr int kWheelSteps = 6;
constexpr float kAimGain = 0.55f; // share of the aim error corrected per frame
constexpr double kLearnPullSeconds = 0.7;
constexpr double kAutoPullSeconds = 0.35;
constexpr double kTapSeconds = 2 * kStep;
constexpr double kRoundsSettleSeconds = 0.3; // rounds of a pull are counted this long after it
constexpr int kDryPullsBeforeGivingUp = 6;
constexpr float kBandSlack = 0.12f; // share of a band's distance a target may differ by

// Distances worked through with every weapon, nearest first, and the trigger pulls each is
// worth; a weapon stops going farther at the first band past 25 m that gives no knock-down.
struct BandPlan {
    float metres;
    int pulls;
};
constexpr BandPlan kBands[] = {{25, 5}, {50, 5}, {100, 6}, {200, 6}, {300, 6}};
constexpr BandPlan kMoverBand{75, 5}; // the rail target, for a weapon that fires strings
constexpr BandPlan kOtherModeBands[] = {{50, 4}, {100, 4}};

// Stations along the firing line, metres from where the player starts (x right, z downrange).
// They keep clear of the ammunition table's trigger to the right, so the reserve counts stay
// what the weapons came with.
const eng::Vec3 kStations[] = {{0, 0, 0},        {-2.2f, 0, 0},     {1.2f, 0, 0.4f},
                               {-3.6f, 0, 0.3f}, {-1.0f, 0, -0.4f}, {-2.8f, 0, -0.6f}};

float yaw_of(eng::Vec3 f) {
    return glm::degrees(std::atan2(f.x, f.z));
}
float pitch_of(eng::Vec3 f) {
    return glm::degrees(std::asin(std::clamp(f.y, -1.0f, 1.0f)));
}

// Learns one look axis's signed degrees per pixel from what the last motion did.
void learn(float& gain, float sent, float observed) {
    if (std::abs(sent) < 3) return;
    const float g = observed / sent;
    if (!std::isfinite(g) || std::abs(g) < 0.004f || std::abs(g) > 2) return;
    gain = (g > 0) != (gain > 0) ? g : gain + (g - gain) * 0.3f;
}

// The magazine and reserve counts of the ammunition HUD ("12 / 72").
bool read_counts(const eng::Node* magazine, int& mag, int& reserve) {
    const eng::Text* t = magazine && magazine->active_in_hierarchy()
                             ? magazine->get_component<eng::Text>()
                             : nullptr;
    if (!t) return false;
    int a = -1, b = -1;
    const int n = std::sscanf(t->text().c_str(), "%d / %d", &a, &b);
    if (n < 1 || a < 0) return false;
    mag = a;
    reserve = n == 2 ? b : -1;
    return true;
}

// The magazine line of the ammunition HUD the weapon switcher puts up: the text named
// "Magazine" (a weapon model may have a part of that name too).
eng::Node* find_magazine(const eng::Engine& engine) {
    const eng::Node* found = nullptr;
    engine.for_each_node(true, [&](const eng::Node& n) {
        if (n.name() == "Magazine" && n.get_component<eng::Text>()) found = &n;
        return found == nullptr;
    });
    return const_cast<eng::Node*>(found);
}

const char* mode_name(int mode) {
    static const char* const names[] = {"unknown", "single", "burst", "automatic"};
    return names[std::clamp(mode, 0, 3)];
}

std::string key_of(int index) {
    return index == 0 ? "0" : std::to_string(index);
}

} // namespace

RangeBot::RangeBot(uint64_t seed, RangePlan plan) : rng_(seed), plan_(plan) {
    stations_.assign(std::begin(kStations), std::end(kStations));
    // The seed decides the order the stations are visited in (the first stays where the
    // player starts).
    std::shuffle(stations_.begin() + 1, stations_.end(), rng_);
}

int RangeBot::shots() const {
    int n = 0;
    for (const auto& w : weapons_)
        n += w.shots;
    return n;
}

int RangeBot::hits() const {
    int n = 0;
    for (const auto& w : weapons_)
        n += w.hits;
    return n;
}

int RangeBot::weapons_fired() const {
    return static_cast<int>(
        std::count_if(weapons_.begin(), weapons_.end(), [](const auto& w) { return w.shots > 0; }));
}

int RangeBot::weapons_hit() const {
    return static_cast<int>(
        std::count_if(weapons_.begin(), weapons_.end(), [](const auto& w) { return w.hits > 0; }));
}

bool RangeBot::every_weapon_fired_and_hit() const {
    return !weapons_.empty() && weapons_fired() == static_cast<int>(weapons_.size()) &&
           weapons_hit() == static_cast<int>(weapons_.size());
}

void RangeBot::note(std::string text) {
    if (std::getenv("SNIPER_BOT_DEBUG")) std::fprintf(stderr, "rangebot: %s\n", text.c_str());
    notes_.push_back(std::move(text));
}

// Finds the rig, its weapons, the HUD and the targets, once the scene has them.
bool RangeBot::look_around(eng::Engine& engine) {
    eng::Node* player = engine.find("FPS Player");
    eng::Node* camera = player ? player->find_child("Look/Main Camera") : nullptr;
    const PlayerWeapons* switcher =
        camera ? camera->get_component_in_children<PlayerWeapons>(true) : nullptr;
    if (!player || !camera || !switcher) return false;
    player_ = player;
    camera_ = camera;
    weapon_nodes_ = switcher->weaponOrder;
    weapons_.clear();
    for (const auto& h : weapon_nodes_)
        weapons_.push_back({.name = h ? h->name() : std::string("(missing)")});
    scope_picture_ = player->find_child("HUD/Scope");
    zoom_slider_ = engine.find("Zoom Slider", true);
    magazine_ = find_magazine(engine);
    marks_.clear();
    if (eng::Node* marks = player->find_child("Weapon Effects/Marks"))
        for (const auto& c : marks->children())
            marks_.push_back(
                {.node = c.get(), .local = c->local_position(), .shown = c->active_self()});

    targets_.clear();
    for (RangeTarget* rt : engine.find_components<RangeTarget>(true)) {
        Target t{.node = rt->node()};
        // Aim at the target's largest face that is not its head.
        float best = 0;
        for (eng::Collider* c : rt->node()->get_components_in_children<eng::Collider>(true)) {
            if (c->is_trigger || c->node()->compare_tag("Head")) continue;
            float area = 0;
            if (auto* b = dynamic_cast<eng::BoxCollider*>(c))
                area = b->size.x * b->size.y;
            else if (auto* s = dynamic_cast<eng::SphereCollider*>(c))
                area = 3.14159f * s->radius * s->radius;
            if (area > best) {
                best = area;
                t.plate = c->node();
                t.local_center = c->center;
            }
        }
        if (t.plate) targets_.push_back(t);
    }
    return true;
}

eng::Vec3 RangeBot::aim_point(const Target& t) const {
    const eng::Node* p = t.plate.get();
    return p ? p->transform_point(t.local_center) : eng::Vec3(0);
}

RangeBot::Target* RangeBot::find_target(const eng::Node* n) {
    for (Target& t : targets_)
        if (t.node.get() == n) return &t;
    return nullptr;
}

bool RangeBot::scope_up() const {
    const eng::Node* s = scope_picture_.get();
    const eng::Node* z = zoom_slider_.get();
    return (s && s->active_in_hierarchy()) || (z && z->active_in_hierarchy());
}

void RangeBot::think(eng::Engine& engine) {
    if (finished_) return;
    engine_ = &engine;
    now_ = engine.time().time;
    auto* input = engine.service<eng::InputService>();
    if (!input) {
        error_ = "the engine has no input service";
        finished_ = true;
        return;
    }
    if (phase_ == Phase::Start && !player_) {
        if (!look_around(engine)) {
            if (engine.time().time_since_scene_load() > 3) {
                error_ = "the scene has no player rig (FPS Player with Look/Main Camera and its "
                         "PlayerWeapons)";
                finished_ = true;
            }
            return;
        }
        if (weapons_.empty())
            error_ = "the player rig has no weapons";
        else if (targets_.empty())
            error_ = "the scene has no range targets";
        if (!error_.empty()) {
            finished_ = true;
            return;
        }
    }
    if (!player_ || !camera_) {
        error_ = "the player rig went away";
        finished_ = true;
        release_all_keys();
        return;
    }
    observe(engine);
    drive(engine);
}

void RangeBot::observe(eng::Engine& engine) {
    eng::Node* cam = camera_.get();
    prev_eye_ = eye_;
    prev_yaw_ = yaw_;
    prev_pitch_ = pitch_;
    eye_ = cam->position();
    forward_ = cam->forward();
    yaw_ = yaw_of(forward_);
    pitch_ = pitch_of(forward_);

    // The weapon in hand: the one weapon object that is shown.
    int held = -1, shown = 0;
    for (size_t i = 0; i < weapon_nodes_.size(); ++i)
        if (const eng::Node* w = weapon_nodes_[i].get(); w && w->active_in_hierarchy()) {
            held = static_cast<int>(i);
            ++shown;
        }
    if (shown != 1) held = -1;

    int mag = -1, reserve = -1;
    const bool counted = read_counts(magazine_.get(), mag, reserve);
    if (!magazine_) magazine_ = find_magazine(engine);

    // Rounds that left: the magazine count fell while the same weapon stayed in hand and the
    // trigger was pulled lately (a reload or a switch only ever raises or replaces it).
    bool round_left = false;
    if (counted && held >= 0 && held == held_ && magazine_count_ >= 0 && mag < magazine_count_ &&
        (fire_down_ || now_ < pull_ends_ + kRoundsSettleSeconds)) {
        weapons_[held].shots += magazine_count_ - mag;
        round_left = true;
    }

    // Where the first round of a pull struck, against where the view was held: the kick.
    eng::Vec3 struck{0};
    int marks_moved = 0;
    for (Mark& m : marks_) {
        const eng::Node* n = m.node.get();
        if (!n) continue;
        const bool moved = n->active_self() && (!m.shown || n->local_position() != m.local);
        m.shown = n->active_self();
        m.local = n->local_position();
        if (moved) {
            struck += n->position();
            ++marks_moved;
        }
    }
    // The camera's tilt on its mount, degrees up: the kick throws it up as a round leaves and
    // it eases back to rest by the same share every frame.
    const float tilt = pitch_of(cam->local_rotation() * eng::kForward);
    const int k = pull_scoped_ ? 1 : 0;
    auto learn_kick = [&](float above) {
        if (!(std::abs(above) < 10)) return;
        kick_[k] = kick_samples_[k] == 0 ? above : kick_[k] + (above - kick_[k]) * 0.35f;
        ++kick_samples_[k];
    };
    if (round_left && measure_kick_) {
        if (marks_moved > 0) {
            // Where the round struck, seen against where the view was held.
            const eng::Vec3 to = struck / static_cast<float>(marks_moved) - prev_eye_;
            learn_kick(pitch_of(glm::normalize(to)) - prev_pitch_);
        } else {
            // Nothing struck within the weapon's reach (over or beside everything): the kick
            // follows from the tilt one and two frames after the round left.
            tilt_after_ = tilt - tilt_before_;
            tilt_wait_ = 1;
        }
    } else if (tilt_wait_ > 0 && --tilt_wait_ == 0) {
        const float second = tilt - tilt_before_;
        const float first = tilt_after_;
        const float at_shot = second > 0.01f && second < first ? first * first / second : first;
        learn_kick(at_shot);
    }
    if (!fire_down_ && evaluate_at_ == 0 && tilt_wait_ == 0) tilt_before_ = tilt;
    if (round_left) measure_kick_ = false;

    // The look loop learns from frames its own motion explains (not while a kick settles).
    if (have_last_ && !fire_down_ && now_ > pull_ends_ + 0.5 && phase_ != Phase::Walk) {
        learn(gain_x_, sent_x_, eng::delta_angle(prev_yaw_, yaw_));
        learn(gain_y_, sent_y_, pitch_ - prev_pitch_);
    }
    have_last_ = true;
    if (counted && held == held_ && magazine_count_ >= 0 && mag > magazine_count_)
        magazine_rose_at_ = now_;
    if (counted) {
        magazine_count_ = mag;
        reserve_count_ = reserve;
    } else {
        magazine_count_ = -1;
    }
    held_ = held;

    // Targets that went down since the last look: hits for the weapon in hand.
    for (Target& t : targets_) {
        const eng::Node* n = t.node.get();
        const RangeTarget* rt = n ? n->get_component<RangeTarget>() : nullptr;
        const bool down = rt && rt->down;
        if (down && !t.was_down && held >= 0) {
            WeaponReport& w = weapons_[held];
            ++w.hits;
            const float d = glm::length(aim_point(t) - eye_);
            w.farthest_hit = std::max(w.farthest_hit, d);
            // The band is reached by a knock-down at its distance (a low round may fell a
            // nearer target on the same line).
            if (held == weapon_ && band_ < bands_.size() &&
                std::abs(d - bands_[band_].metres) <= kBandSlack * bands_[band_].metres + 2)
                band_hit_ = true;
            if (std::getenv("SNIPER_BOT_DEBUG"))
                std::fprintf(stderr, "rangebot: %.2f %s knocked down %s at %.0f m\n", now_,
                             w.name.c_str(), n->path().c_str(), d);
        }
        t.was_down = down;
    }
}

// A key pressed for a few frames: a control that acts while it is held (R) sees it held.
void RangeBot::tap_key(const std::string& key) {
    engine_->service<eng::InputService>()->key(key, true);
    taps_.push_back({key, 3});
}

void RangeBot::hold_key(const std::string& key, bool down) {
    auto* input = engine_->service<eng::InputService>();
    const auto it = std::find(keys_held_.begin(), keys_held_.end(), key);
    if (down && it == keys_held_.end()) {
        input->key(key, true);
        keys_held_.push_back(key);
    } else if (!down && it != keys_held_.end()) {
        input->key(key, false);
        keys_held_.erase(it);
    }
}

void RangeBot::release_all_keys() {
    auto* input = engine_ ? engine_->service<eng::InputService>() : nullptr;
    if (!input) return;
    for (const auto& k : keys_held_)
        input->key(k, false);
    keys_held_.clear();
    if (fire_down_) input->mouse_button(0, false);
    fire_down_ = false;
    fire_frames_ = 0;
}

// Turns the view toward `point` (held `kick_degrees` lower, so the kick carries the round onto
// it), leading a point that moved by `velocity` metres since the last frame.
void RangeBot::aim_at(eng::Vec3 point, eng::Vec3 velocity, float kick_degrees) {
    auto* input = engine_->service<eng::InputService>();
    const eng::Vec3 to = point - eye_;
    const eng::Vec3 dir = to / std::max(glm::length(to), 0.001f);
    const eng::Vec3 ahead = glm::normalize(point + velocity - eye_);
    const float lead_yaw = eng::delta_angle(yaw_of(dir), yaw_of(ahead));
    const float lead_pitch = pitch_of(ahead) - pitch_of(dir);
    const float err_yaw = eng::delta_angle(yaw_, yaw_of(dir));
    const float err_pitch = pitch_of(dir) - kick_degrees - pitch_;
    const float dx = std::clamp((kAimGain * err_yaw + lead_yaw) / gain_x_, -400.0f, 400.0f);
    const float dy = std::clamp((kAimGain * err_pitch + lead_pitch) / gain_y_, -400.0f, 400.0f);
    input->mouse_move(mouse_x_, mouse_y_, dx, dy);
    sent_x_ = dx;
    sent_y_ = dy;
    err_ = std::sqrt(err_yaw * err_yaw + err_pitch * err_pitch);
}

eng::Node* RangeBot::pick_target(eng::Engine& engine, float metres) {
    auto* physics = engine.service<eng::PhysicsSystem>();
    eng::Node* best = nullptr;
    float best_turn = 1e9f;
    for (Target& t : targets_) {
        eng::Node* n = t.node.get();
        if (!n || !n->active_in_hierarchy() || t.was_down) continue;
        const eng::Vec3 p = aim_point(t);
        const float d = glm::length(p - eye_);
        if (std::abs(d - metres) > kBandSlack * metres + 2) continue;
        // Only a target the eye can see: the first thing on the line is part of it.
        const eng::Vec3 dir = (p - eye_) / std::max(d, 0.001f);
        if (physics) {
            auto hit = physics->ray_cast(eye_ + dir * 1.0f, dir, d + 2, eng::kAllLayers, false);
            if (hit && hit->node && !hit->node->is_descendant_of(n)) continue;
        }
        // The one nearest the view, with a little seeded indifference between close calls.
        const float turn = std::acos(std::clamp(glm::dot(dir, forward_), -1.0f, 1.0f)) +
                           std::uniform_real_distribution<float>(0, 0.02f)(rng_);
        if (turn < best_turn) {
            best_turn = turn;
            best = n;
        }
    }
    return best;
}

void RangeBot::begin_weapon() {
    bands_.clear();
    for (const BandPlan& b : kBands)
        if (b.metres <= plan_.farthest_metres) bands_.push_back({b.metres, b.pulls});
    band_ = 0;
    pulls_left_ = bands_[0].pulls;
    band_hit_ = false;
    tried_other_mode_ = false;
    want_mode_key_ = false;
    mode_ = Mode::Unknown;
    kick_[0] = kick_[1] = 0;
    kick_samples_[0] = kick_samples_[1] = 0;
    next_pull_ = 0;
    cycle_seconds_ = 0.35;
    dry_pulls_ = 0;
    full_magazine_ = 0;
    evaluate_at_ = 0;
    aim_target_.reset();
    steady_ = 0;
}

void RangeBot::enter_select() {
    phase_ = Phase::Select;
    phase_since_ = now_;
    selects_ = 0;
    select_pressed_ = -10;
    came_up_at_ = -1;
    begin_weapon();
}

void RangeBot::finish_weapon() {
    release_all_keys();
    phase_ = Phase::Reload;
    phase_since_ = now_;
    tap_key("r");
    last_reload_ = now_;
}

void RangeBot::next_band() {
    const bool hit = band_hit_;
    const float metres = bands_[band_].metres;
    const bool extra = bands_[band_].extra;
    ++band_;
    band_hit_ = false;
    aim_target_.reset();
    steady_ = 0;
    // Past 25 m, a band without a knock-down is beyond what this weapon does here.
    if (!hit && !extra && metres > 30) band_ = bands_.size();
    if (band_ < bands_.size()) {
        pulls_left_ = bands_[band_].pulls;
        phase_since_ = now_;
        return;
    }
    // The fire-mode key, once per weapon: a weapon that changes its mode is tried that way too.
    if (!tried_other_mode_ && weapons_[weapon_].hits > 0) {
        tried_other_mode_ = true;
        want_mode_key_ = true;
        previous_mode_ = mode_;
        mode_ = Mode::Unknown;
        bands_.clear();
        for (const BandPlan& b : kOtherModeBands)
            bands_.push_back({b.metres, b.pulls});
        band_ = 0;
        pulls_left_ = bands_[0].pulls;
        phase_since_ = now_;
        next_pull_ = now_ + 0.5;
        return;
    }
    finish_weapon();
}

void RangeBot::drive(eng::Engine& engine) {
    auto* input = engine.service<eng::InputService>();
    for (Tap& t : taps_)
        if (--t.frames <= 0) input->key(t.key, false);
    std::erase_if(taps_, [](const Tap& t) { return t.frames <= 0; });
    // Let go of the trigger once this pull has been held long enough.
    if (fire_down_ && --fire_frames_ <= 0) {
        input->mouse_button(0, false);
        fire_down_ = false;
        pull_ends_ = now_;
        evaluate_at_ = now_ + kRoundsSettleSeconds;
    }
    if (scope_frames_ > 0 && --scope_frames_ == 0) input->mouse_button(1, false);
    if (!scope_up()) wheel_steps_ = 0;

    switch (phase_) {
    case Phase::Start:
        aim_at(eye_ + eng::Vec3(0, 0, 200), eng::Vec3(0), 0);
        if (engine.time().time_since_scene_load() > kSceneSettleSeconds) {
            start_position_ = player_->position();
            enter_select();
        }
        return;
    case Phase::Walk: {
        const eng::Vec3 goal =
            start_position_ + stations_[static_cast<size_t>(weapon_) % stations_.size()];
        aim_at(eng::Vec3(goal.x, eye_.y, eye_.z + 200), eng::Vec3(0), 0);
        eng::Vec3 off = goal - player_->position();
        off.y = 0;
        const eng::Vec3 right = glm::normalize(eng::Vec3(forward_.z, 0, -forward_.x));
        const eng::Vec3 ahead = glm::normalize(eng::Vec3(forward_.x, 0, forward_.z));
        const float r = glm::dot(off, right), f = glm::dot(off, ahead);
        const bool there = glm::length(off) < kStationReach;
        hold_key("d", !there && r > 0.15f);
        hold_key("a", !there && r < -0.15f);
        hold_key("w", !there && f > 0.15f);
        hold_key("s", !there && f < -0.15f);
        const float speed =
            glm::length(player_->position() - last_player_position_) / static_cast<float>(kStep);
        last_player_position_ = player_->position();
        still_frames_ = there && speed < 0.3f ? still_frames_ + 1 : 0;
        const bool timed_out = now_ - phase_since_ > kWalkTimeout;
        if (timed_out)
            note("walk to station " + std::to_string(weapon_) + " timed out, " +
                 std::to_string(glm::length(off)) + " m short");
        if (still_frames_ >= 12 && std::getenv("SNIPER_BOT_DEBUG"))
            std::fprintf(stderr, "rangebot: %.2f at station %d (%.2f %.2f)\n", now_, weapon_,
                         player_->position().x, player_->position().z);
        if (still_frames_ >= 12 || timed_out) {
            release_all_keys();
            enter_select();
        }
        return;
    }
    case Phase::Select:
        aim_at(eye_ + eng::Vec3(0, 0, 200), eng::Vec3(0), 0);
        if (held_ == weapon_) {
            // In hand; it is ready to fire a moment after it came up.
            if (came_up_at_ < 0) came_up_at_ = now_;
            weapons_[weapon_].selected = true;
            if (now_ - came_up_at_ >= kReadySeconds) {
                phase_ = Phase::Engage;
                phase_since_ = now_;
                next_pull_ = now_;
            }
            return;
        }
        came_up_at_ = -1;
        if (now_ - select_pressed_ > kSelectRetrySeconds) {
            if (selects_ >= 3) {
                note("weapon " + std::to_string(weapon_) + " (" + weapons_[weapon_].name +
                     ") did not come up with key " + key_of(weapon_));
                phase_ = Phase::Next;
                return;
            }
            tap_key(key_of(weapon_));
            select_pressed_ = now_;
            ++selects_;
        }
        return;
    case Phase::Engage:
        engage();
        return;
    case Phase::Reload: {
        aim_at(eye_ + eng::Vec3(0, 0, 200), eng::Vec3(0), 0);
        const bool full = magazine_count_ >= 0 && magazine_count_ >= full_magazine_;
        // A weapon still cycling its last round ignores R: ask again while nothing fills.
        if (!full && now_ - last_reload_ > 1.2 && now_ - magazine_rose_at_ > 1.2) {
            tap_key("r");
            last_reload_ = now_;
        }
        if ((full && now_ - phase_since_ > 0.2) || now_ - phase_since_ > kReloadTimeout) {
            if (std::getenv("SNIPER_BOT_DEBUG"))
                std::fprintf(stderr, "rangebot: %.2f reloaded (%d of %d)\n", now_, magazine_count_,
                             full_magazine_);
            phase_ = Phase::Next;
        }
        return;
    }
    case Phase::Next:
        release_all_keys();
        ++weapon_;
        if (weapon_ >= static_cast<int>(weapons_.size())) {
            phase_ = Phase::Done;
            finished_ = true;
            return;
        }
        phase_ = Phase::Walk;
        phase_since_ = now_;
        still_frames_ = 0;
        last_player_position_ = player_->position();
        return;
    case Phase::Done:
        finished_ = true;
        return;
    }
}

void RangeBot::engage() {
    auto* input = engine_->service<eng::InputService>();
    WeaponReport& report = weapons_[weapon_];
    full_magazine_ = std::max(full_magazine_, magazine_count_);

    // The weapon left the hand (a stray switch): take it again.
    if (held_ != weapon_ && !fire_down_) {
        phase_ = Phase::Select;
        phase_since_ = now_;
        came_up_at_ = -1;
        select_pressed_ = -10;
        return;
    }

    // The rounds of the last pull: what kind of trigger this is, and whether it fired at all.
    if (evaluate_at_ > 0 && now_ >= evaluate_at_) {
        evaluate_at_ = 0;
        const int rounds = std::max(0, pull_start_count_ - std::max(magazine_count_, 0));
        if (rounds == 0 && pull_start_count_ > 0) {
            ++dry_pulls_;
            ++pulls_left_; // that pull did not count
            cycle_seconds_ = std::min(cycle_seconds_ + 0.3, 2.5);
            if (dry_pulls_ >= kDryPullsBeforeGivingUp) {
                note(report.name + ": the trigger was pulled " + std::to_string(dry_pulls_) +
                     " times and no round left the magazine (HUD reads " +
                     std::to_string(magazine_count_) + ")");
                finish_weapon();
                return;
            }
        } else if (rounds > 0) {
            dry_pulls_ = 0;
            // A pull that emptied the magazine says little about the trigger.
            const bool ran_dry = magazine_count_ == 0 && rounds < 6;
            if (mode_ == Mode::Unknown && !ran_dry) {
                mode_ = rounds == 1 ? Mode::Single : rounds <= 5 ? Mode::Burst : Mode::Automatic;
                const std::string name = mode_name(static_cast<int>(mode_));
                if (std::find(report.modes.begin(), report.modes.end(), name) == report.modes.end())
                    report.modes.push_back(name);
                if (mode_ == Mode::Automatic && !tried_other_mode_ && band_ + 1 < bands_.size())
                    bands_.insert(bands_.begin() + static_cast<long>(band_) + 1,
                                  {kMoverBand.metres, kMoverBand.pulls, true});
                // Another press of the fire-mode key that changed nothing: the weapon has one mode.
                if (tried_other_mode_ && mode_ == previous_mode_) {
                    band_ = bands_.size() - 1;
                    pulls_left_ = 0;
                }
            }
        }
    }

    const Band& band = bands_[band_];
    const bool pull_pending = fire_down_ || evaluate_at_ > 0;
    // The band is done with a knock-down, or when its pulls and its time are spent.
    if (!pull_pending && (band_hit_ || pulls_left_ <= 0 || now_ - phase_since_ > kBandTimeout)) {
        if (!band_hit_ && pulls_left_ > 0 && std::getenv("SNIPER_BOT_DEBUG"))
            std::fprintf(stderr, "rangebot: %s: %.0f m band timed out\n", report.name.c_str(),
                         band.metres);
        next_band();
        return;
    }

    // A target of this band that stands and can be seen.
    Target* t = find_target(aim_target_.get());
    if (!t || t->was_down) {
        eng::Node* n = pick_target(*engine_, band.metres);
        aim_target_ = n;
        t = find_target(n);
        aim_have_last_ = false;
        steady_ = 0;
    }
    if (!t) {
        aim_at(eye_ + eng::Vec3(0, 0, 200), eng::Vec3(0), 0);
        return; // all down or screened: wait for one to stand up (or the band's time)
    }
    const eng::Vec3 point = aim_point(*t);
    const eng::Vec3 moved = aim_have_last_ ? point - aim_last_point_ : eng::Vec3(0);
    aim_last_point_ = point;
    aim_have_last_ = true;
    const float dist = glm::length(point - eye_);

    // The scope for far bands, down for near ones; the wheel narrows it for the farthest.
    const bool want_scope = band.metres >= kScopeFrom;
    const bool scoped = scope_up();
    if (!fire_down_ && scope_frames_ == 0 && now_ >= scope_settle_until_ && scoped != want_scope) {
        input->mouse_button(1, true);
        scope_frames_ = 2;
        scope_settle_until_ = now_ + 0.6;
        steady_ = 0;
    }
    if (scoped && want_scope && band.metres >= plan_.wheel_zoom_metres &&
        wheel_steps_ < kWheelSteps && now_ >= wheel_next_ && now_ >= scope_settle_until_ &&
        !fire_down_ && magazine_count_ > 1) {
        input->wheel(1); // away from the player: stronger magnification
        if (std::getenv("SNIPER_BOT_DEBUG"))
            std::fprintf(stderr, "rangebot: %.2f wheel step %d, view %.1f deg\n", now_,
                         wheel_steps_, camera_->get_component<eng::Camera>()->fov);
        ++wheel_steps_;
        wheel_next_ = now_ + 0.1;
        scope_settle_until_ = now_ + 0.15;
    }

    // The round leaves before the kick lifts the view, so the view is held on the point
    // itself; the learned kick only tells how far the next round of a pull will be thrown.
    aim_at(point, moved, 0.0f);
    const float half_size = 0.25f;
    const float tolerance =
        std::max(0.012f, 0.35f * glm::degrees(std::atan(half_size / std::max(dist, 1.0f))));
    steady_ = err_ < tolerance ? steady_ + 1 : 0;

    // Reload when the magazine is dry, or too low for the pull that learns the trigger.
    const bool low_to_learn =
        mode_ == Mode::Unknown && magazine_count_ < std::min(8, full_magazine_);
    if (!fire_down_ && evaluate_at_ == 0 && (magazine_count_ == 0 || low_to_learn)) {
        if (now_ - last_reload_ > 2.5) {
            if (reserve_count_ == 0) {
                note(report.name + ": out of ammunition");
                finish_weapon();
                return;
            }
            tap_key("r");
            last_reload_ = now_;
        }
        return;
    }

    const int steady_needed = dist > 150 ? 18 : dist > 60 ? 12 : 8;
    const bool scope_ready = scoped == want_scope && now_ >= scope_settle_until_;
    // A magazine still filling (shell by shell) is left to fill unless it is the first pull.
    const bool filling = now_ - magazine_rose_at_ < 0.7 && magazine_count_ < full_magazine_;
    // The fire-mode key, with the weapon settled (a reloading weapon ignores it).
    if (want_mode_key_ && !pull_pending && !filling &&
        magazine_count_ >= std::min(8, full_magazine_)) {
        tap_key("b");
        want_mode_key_ = false;
        next_pull_ = now_ + 0.4;
        return;
    }
    if (!pull_pending && !want_mode_key_ && !filling && steady_ >= steady_needed && scope_ready &&
        now_ >= next_pull_ && magazine_count_ > 0) {
        const double hold = mode_ == Mode::Unknown     ? kLearnPullSeconds
                            : mode_ == Mode::Automatic ? kAutoPullSeconds
                                                       : kTapSeconds;
        input->mouse_button(0, true);
        fire_down_ = true;
        fire_frames_ = std::max(2, static_cast<int>(std::lround(hold / kStep)));
        pull_start_count_ = magazine_count_;
        measure_kick_ = true;
        pull_scoped_ = scoped;
        --pulls_left_;
        next_pull_ = now_ + hold + cycle_seconds_;
        if (std::getenv("SNIPER_BOT_DEBUG"))
            std::fprintf(
                stderr,
                "rangebot: %.2f %s pulls (%s) at %s %.0f m err=%.3f kick=%.2f scoped=%d mag=%d\n",
                now_, report.name.c_str(), mode_name(static_cast<int>(mode_)),
                t->node->name().c_str(), dist, err_, kick_[scoped ? 1 : 0], scoped ? 1 : 0,
                magazine_count_);
    }
}

std::string RangeRun::json_line() const {
    nlohmann::json per = nlohmann::json::array();
    for (const auto& w : weapons)
        per.push_back({{"name", w.name},
                       {"selected", w.selected},
                       {"shots", w.shots},
                       {"hits", w.hits},
                       {"farthest_hit_m", std::round(w.farthest_hit * 10) / 10},
                       {"modes", w.modes}});
    nlohmann::json out = {
        {"scene", scene},
        {"frames", frames},
        {"sim_seconds", sim_seconds},
        {"wall_seconds", wall_seconds},
        {"seed", seed},
        {"shots", shots},
        {"hits", hits},
        {"weapons", weapons_fired},
        {"weapons_hit", weapons_hit},
        {"weapons_in_rig", weapons.size()},
        {"per_weapon", per},
    };
    if (!error.empty()) out["error"] = error;
    return out.dump();
}

RangeRun run_range_bot(eng::Engine& engine, uint64_t seed, long max_frames, RangePlan plan) {
    const auto start = std::chrono::steady_clock::now();
    const double sim_start = engine.time().time;
    RangeBot bot(seed, plan);
    RangeRun run;
    run.scene = engine.scene().name();
    run.seed = seed;
    for (; run.frames < max_frames && !bot.finished() && !engine.quit_requested(); ++run.frames) {
        bot.think(engine);
        engine.frame(kStep);
    }
    run.sim_seconds = engine.time().time - sim_start;
    run.wall_seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.weapons = bot.weapons();
    run.shots = bot.shots();
    run.hits = bot.hits();
    run.weapons_fired = bot.weapons_fired();
    run.weapons_hit = bot.weapons_hit();
    run.ok = bot.error().empty() && bot.every_weapon_fired_and_hit();
    run.error = bot.error();
    run.notes = bot.notes();
    if (run.error.empty() && !bot.finished()) run.notes.push_back("stopped at the frame limit");
    if (run.error.empty() && !run.ok) {
        for (const auto& w : run.weapons)
            if (w.shots == 0 || w.hits == 0) {
                run.error = w.name + (w.shots == 0 ? " never fired" : " never hit");
                break;
            }
    }
    return run;
}

int run_range_autoplay(eng::Engine& engine, eng::ContentLibrary& content, const std::string& scene,
                       long frames, uint64_t seed) {
    if (content.scene_index(scene) < 0) {
        std::fprintf(stderr, "sniper-sim: unknown scene '%s'\n", scene.c_str());
        return 2;
    }
    std::string error;
    if (!engine.load_scene_now(scene, &error)) {
        std::fprintf(stderr, "sniper-sim: %s\n", error.c_str());
        return 1;
    }
    const RangeRun run = run_range_bot(engine, seed, frames < 0 ? kDefaultFrames : frames);
    engine.send_quit();
    for (const auto& n : run.notes)
        std::fprintf(stderr, "sniper-sim: range bot: %s\n", n.c_str());
    std::cout << run.json_line() << std::endl;
    return run.exit_code();
}
