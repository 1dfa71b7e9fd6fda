#include "app/common/bot.h"

#include "engine/core/engine.h"
#include "engine/input/input_service.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_system.h"
#include "engine/render/components.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_service.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr float kScopeBeyond = 30;       // metres: farther targets are shot through the scope
constexpr float kScopeCloseUnder = 18;   // metres: nearer than this the scope comes down
constexpr float kStrongZoomBeyond = 140; // metres: the zoom slider goes to its strongest
constexpr float kAimGain = 0.55f;        // share of the aim error corrected per frame
constexpr int kFireCooldownFrames = 40;
constexpr int kSteadyFrames = 24;
constexpr int kShotsBeforeSwitch = 4;
constexpr float kThreatRange = 60;     // metres: an animal this near is dealt with first
constexpr long kSkipFrames = 600;      // the weapon settles on the view before the shot
constexpr float kTargetRadius = 0.28f; // metres of the body the shot must stay within
constexpr float kScopedFovBelow = 30;  // degrees: a view this narrow is through the scope

float yaw_of(eng::Vec3 f) {
    return glm::degrees(std::atan2(f.x, f.z));
}
float pitch_of(eng::Vec3 f) {
    return glm::degrees(std::asin(std::clamp(f.y, -1.0f, 1.0f)));
}

eng::CapsuleCollider* body_of(const eng::Node* n) {
    return n ? n->get_component<eng::CapsuleCollider>() : nullptr;
}

bool is_vehicle(const eng::Node* n) {
    return n && (n->compare_tag("Car") || n->compare_tag("Helicopter"));
}
bool is_soldier(const eng::Node* n) {
    return n && n->compare_tag("Flesh");
}
bool is_drum(const eng::Node* n) {
    return n && n->compare_tag("Metal") && n->name().find("Drum") != std::string::npos;
}

// The soldier's head: the child collider tagged "Head".
const eng::SphereCollider* head_of(const eng::Node* n) {
    if (!n) return nullptr;
    for (const auto& owned : n->children()) {
        const eng::Node* c = owned.get();
        if (c->compare_tag("Head"))
            if (auto* s = c->get_component<eng::SphereCollider>()) return s;
        if (const eng::SphereCollider* s = head_of(c)) return s;
    }
    return nullptr;
}

// Still standing as the player sees it: on screen, its body there; a car or helicopter still
// marked as a target (it loses the mark once it counts), a drum not yet gone up.
bool alive(const eng::Node* n) {
    if (!n || !n->active_in_hierarchy() || n->destroying()) return false;
    if (is_vehicle(n)) return true;
    const eng::CapsuleCollider* c = body_of(n);
    return c && c->enabled();
}

eng::Vec3 aim_point(const eng::Node* n) {
    if (is_soldier(n))
        if (const eng::SphereCollider* h = head_of(n); h && h->enabled())
            return h->node()->transform_point(h->center);
    if (is_vehicle(n))
        if (auto* b = n->get_component<eng::BoxCollider>()) return n->transform_point(b->center);
    const eng::CapsuleCollider* c = body_of(n);
    return c ? n->transform_point(c->center) : n->position() + eng::Vec3{0, 1, 0};
}

// Metres of the target the shot must stay within.
float target_radius(const eng::Node* n) {
    if (is_soldier(n)) return 0.1f;
    if (is_vehicle(n)) return 0.7f;
    if (is_drum(n)) return 0.2f;
    return kTargetRadius;
}

// Learns the signed degrees-per-pixel of one look axis from what the last motion did.
void learn(float& gain, float sent, float observed) {
    if (std::abs(sent) < 3) return;
    const float g = observed / sent;
    if (!std::isfinite(g) || std::abs(g) < 0.002f || std::abs(g) > 3) return;
    if ((g > 0) != (gain > 0))
        gain = g;
    else
        gain = gain + (g - gain) * 0.3f;
}

} // namespace

void Bot::reset() {
    target_.reset();
    player_.reset();
    last_camera_.reset();
    sent_x_ = sent_y_ = 0;
    steady_ = 0;
    cooldown_ = 0;
    scope_wait_ = 0;
    zoomed_in_ = false;
    shots_since_reload_ = 0;
    since_shot_ = -1;
    walking_ = false;
    tracked_.reset();
    counter_.reset();
    hack_bar_.reset();
    tagged_.clear();
}

eng::Node* Bot::camera(eng::Engine& engine) {
    // What the bot looks at is looked up once per scene, as a player finds the screen once.
    if (!player_) {
        player_ = engine.find("FPS Player");
        eng::Node* p = player_.get();
        camera_ = p ? p->find_child("Look/Main Camera") : nullptr;
        scope_ = p ? p->find_child("HUD/Scope") : nullptr;
        slider_ = engine.find("Zoom Slider", true);
    }
    eng::Node* cam = camera_.get();
    return cam && cam->active_in_hierarchy() ? cam : nullptr;
}

// How likely a scoped shot at `n` is to land, from the eye: the kick scatters a shot by
// about +-0.25 degrees up and down and +-0.3 degrees sideways, so the chance is the share of
// that scatter the animal's silhouette covers (a broadside animal is a wider target).
float hit_chance(const eng::Node* n, eng::Vec3 eye) {
    const eng::CapsuleCollider* c = body_of(n);
    const eng::Vec3 p = aim_point(n);
    const float d = std::max(glm::length(p - eye), 1.0f);
    const float radius = c ? c->radius : 0.35f;
    const float half_length = c ? 0.5f * c->height : 0.9f;
    const eng::Vec3 view = glm::normalize(p - eye);
    const float side_on =
        std::sqrt(std::max(0.0f, 1.0f - std::pow(glm::dot(n->forward(), view), 2.0f)));
    const float half_width = radius + (half_length - radius) * side_on;
    const float v = std::min(1.0f, glm::degrees(std::atan(radius / d)) / 0.25f);
    const float h = std::min(1.0f, glm::degrees(std::atan(half_width / d)) / 0.3f);
    return v * h;
}

// The kill counter as the HUD shows it ("kills/total"); false when it cannot be read.
bool Bot::read_counter(eng::Engine& engine, int& kills, int& total) const {
    if (!counter_) {
        eng::Node* hud = engine.find("Gameplay HUD");
        counter_ = hud ? hud->find_child("Kill Counter/Value") : nullptr;
        hack_bar_ = hud ? hud->find_child("Hack Progress") : nullptr;
    }
    eng::Node* value = counter_.get();
    auto* text = value ? value->get_component<eng::Text>() : nullptr;
    return text && std::sscanf(text->text().c_str(), "%d/%d", &kills, &total) == 2;
}

// What carries `tag` on screen: the scene is searched every few frames (a player's glance),
// and what was found and has since gone is left out at once.
const std::vector<eng::Node*>& Bot::tagged(eng::Engine& engine, const char* tag) const {
    constexpr long kGlanceFrames = 6;
    Tagged& t = tagged_[tag];
    if (frame_ - t.found_at >= kGlanceFrames) {
        t.found.clear();
        for (eng::Node* n : engine.find_all_with_tag(tag))
            t.found.emplace_back(n);
        t.found_at = frame_;
    }
    if (t.live_at != frame_) {
        t.live.clear();
        for (const eng::Handle<eng::Node>& h : t.found)
            if (eng::Node* n = h.get(); n && n->compare_tag(tag)) t.live.push_back(n);
        t.live_at = frame_;
    }
    return t.live;
}

std::vector<eng::Node*> Bot::candidates(eng::Engine& engine, eng::Vec3 eye) const {
    std::vector<eng::Node*> all;
    for (const char* tag : {"AnimalFlesh", "Flesh", "Car", "Helicopter"})
        for (eng::Node* n : tagged(engine, tag))
            if (alive(n)) all.push_back(n);
    // Soldiers and vehicles: the kill counter says which can still end the mission. The last
    // kill is what a head shot has not managed before (a vehicle, or a blast beside a soldier),
    // so those wait while other targets remain; once one kill is left they come first.
    int kills = 0, total = 0;
    if (!read_counter(engine, kills, total) || total - kills > 1) {
        std::vector<eng::Node*> first;
        for (eng::Node* n : all)
            if (!is_vehicle(n) && !near_drum(engine, n)) first.push_back(n);
        if (!first.empty() && visible_any(engine, eye, first)) return first;
        std::vector<eng::Node*> soldiers;
        for (eng::Node* n : all)
            if (!is_vehicle(n)) soldiers.push_back(n);
        if (!soldiers.empty() && visible_any(engine, eye, soldiers)) return soldiers;
        // No soldier in sight: a vehicle, while another stays for the last kill.
        std::vector<eng::Node*> vehicles;
        for (eng::Node* n : all)
            if (is_vehicle(n)) vehicles.push_back(n);
        if (vehicles.size() > 1) return vehicles;
        return soldiers;
    }
    std::vector<eng::Node*> last;
    for (eng::Node* n : all)
        if (is_vehicle(n)) last.push_back(n);
    if (!last.empty()) return last;
    for (eng::Node* d : tagged(engine, "Metal"))
        if (is_drum(d) && alive(d) && near_drum(engine, nullptr, d)) last.push_back(d);
    if (!last.empty()) return last;
    return all;
}

// A soldier within a drum's blast (or, with `drum` given, whether a soldier stands by it).
bool Bot::near_drum(eng::Engine& engine, const eng::Node* soldier, const eng::Node* drum) const {
    constexpr float kBlast = 4.5f;
    if (drum) {
        for (eng::Node* n : tagged(engine, "Flesh"))
            if (alive(n) && glm::length(n->position() - drum->position()) < kBlast) return true;
        return false;
    }
    if (!is_soldier(soldier)) return false;
    for (eng::Node* d : tagged(engine, "Metal"))
        if (is_drum(d) && alive(d) && glm::length(soldier->position() - d->position()) < kBlast)
            return true;
    return false;
}

bool Bot::sees(eng::Engine& engine, eng::Vec3 eye, const eng::Node* n) const {
    auto* physics = engine.service<eng::PhysicsSystem>();
    if (!physics) return true;
    const eng::Vec3 p = aim_point(n);
    const float d = glm::length(p - eye);
    // Only what the eye can see: the first thing on the line is part of the target.
    const eng::Vec3 dir = (p - eye) / std::max(d, 0.001f);
    auto hit = physics->ray_cast(eye + dir * 1.0f, dir, d + 2, eng::kAllLayers, false);
    return !(hit && hit->collider && !hit->collider->node()->is_descendant_of(n));
}

bool Bot::visible_any(eng::Engine& engine, eng::Vec3 eye,
                      const std::vector<eng::Node*>& nodes) const {
    return std::any_of(nodes.begin(), nodes.end(),
                       [&](eng::Node* n) { return sees(engine, eye, n); });
}

eng::Node* Bot::pick_target(eng::Engine& engine, eng::Vec3 eye) const {
    eng::Node* best = nullptr;
    float best_score = -1;
    eng::Node* fallback = nullptr;
    for (eng::Node* n : candidates(engine, eye)) {
        const bool skipped = std::any_of(skipped_.begin(), skipped_.end(),
                                         [n](const Skip& k) { return k.node.get() == n; });
        if (skipped) {
            if (!fallback) fallback = n;
            continue;
        }
        if (!sees(engine, eye, n)) continue;
        const float d = glm::length(aim_point(n) - eye);
        // The surest shot first; anything closing in on the post (close) comes first anyway.
        const float score = d < kThreatRange ? 10 + 1 / std::max(d, 1.0f) : hit_chance(n, eye);
        if (score > best_score) {
            best_score = score;
            best = n;
        }
    }
    return best ? best : fallback;
}

bool Bot::press_ui(eng::Engine& engine, const std::string& name) {
    auto* input = engine.service<eng::InputService>();
    auto* ui = engine.service<eng::UiService>();
    if (!input || !ui || ui_touch_ > 0) return false;
    std::optional<eng::Vec2> p = ui->window_point_of(name);
    if (!p) return false;
    // A finger lands on whatever is drawn on top there: a control under a dialog is not
    // pressed, as on the screen.
    for (const eng::Node* n = ui->node_at(*p);; n = n->parent()) {
        if (!n) return false;
        if (n->name() == name) break;
    }
    ++touch_id_;
    input->touch(touch_id_, eng::TouchPhase::Began, p->x, p->y);
    ui_touch_ = 2;
    ui_touch_at_ = *p;
    return true;
}

bool Bot::walk_to_task(eng::Engine& engine, eng::InputService& input, eng::Vec3 eye, float yaw,
                       float pitch) {
    constexpr float kReach = 8; // metres: a task this near is on the post
    eng::Node* task = nullptr;
    float best = kReach;
    for (const char* tag : {"ComputerHackTrigger", "Usable"})
        for (eng::Node* n : tagged(engine, tag)) {
            auto* box = n->get_component<eng::BoxCollider>();
            if (!box || !box->is_trigger || !box->enabled() || !n->active_in_hierarchy()) continue;
            const eng::Vec3 d = n->position() - eye;
            const float flat = std::sqrt(d.x * d.x + d.z * d.z);
            if (flat < best) {
                best = flat;
                task = n;
            }
        }
    // The hack bar on screen: stand still until it is full; the shooting may go on.
    int kills = 0, total = 0;
    read_counter(engine, kills, total); // finds the HUD's parts once a scene
    eng::Node* bar = hack_bar_.get();
    const bool hacking = bar && bar->active_in_hierarchy();
    if (!task || hacking || best < 0.35f) {
        if (walking_) input.key("w", false);
        walking_ = false;
        return false;
    }
    // Face it (looking down at it) and walk in.
    const eng::Vec3 to = task->position() - eye;
    const eng::Vec3 dir = glm::normalize(to);
    const float err_yaw = eng::delta_angle(yaw, yaw_of(dir));
    const float err_pitch = std::max(-60.0f, pitch_of(dir)) - pitch;
    const float dx = std::clamp(kAimGain * err_yaw / gain_x_, -400.0f, 400.0f);
    const float dy = std::clamp(kAimGain * err_pitch / gain_y_, -400.0f, 400.0f);
    input.mouse_move(mouse_x_, mouse_y_, dx, dy);
    sent_x_ = dx;
    sent_y_ = dy;
    const bool go = std::abs(err_yaw) < 12;
    if (go != walking_) input.key("w", go);
    walking_ = go;
    return true;
}

void Bot::think(eng::Engine& engine, double) {
    auto* input = engine.service<eng::InputService>();
    if (!input) return;
    ++frame_;
    std::erase_if(skipped_, [&](const Skip& k) { return k.until < frame_ || !k.node; });

    // Finish the taps of earlier frames.
    if (fire_hold_ > 0 && --fire_hold_ == 0) input->mouse_button(0, false);
    if (scope_tap_ > 0 && --scope_tap_ == 0) input->mouse_button(1, false);
    if (reload_tap_ > 0 && --reload_tap_ == 0) input->key("r", false);
    if (ui_touch_ > 0 && --ui_touch_ == 0)
        input->touch(touch_id_, eng::TouchPhase::Ended, ui_touch_at_.x, ui_touch_at_.y);
    if (zoom_touch_ > 0) {
        --zoom_touch_;
        if (zoom_touch_ == 1)
            input->touch(touch_id_, eng::TouchPhase::Moved, zoom_at_.x, zoom_at_.y - 150);
        if (zoom_touch_ == 0)
            input->touch(touch_id_, eng::TouchPhase::Ended, zoom_at_.x, zoom_at_.y - 150);
    }
    if (cooldown_ > 0) --cooldown_;
    if (scope_wait_ > 0) --scope_wait_;

    eng::Node* cam = camera(engine);
    if (!cam) {
        input->mouse_move(mouse_x_, mouse_y_, 0, 0);
        sent_x_ = sent_y_ = 0;
        return;
    }
    const eng::Vec3 eye = cam->position();
    const eng::Vec3 f = cam->forward();
    const float yaw = yaw_of(f), pitch = pitch_of(f);
    if (last_camera_.get() == cam) {
        // A jump upward that the bot's own motion does not explain, shortly after a shot, is
        // the weapon's kick. The round has left before the kick, so the aim needs no allowance
        // for it; the jump is only kept out of what the look loop learns.
        const float unexplained = (pitch - last_pitch_) - gain_y_ * sent_y_;
        if (since_shot_ >= 0 && since_shot_ < 20 && unexplained > 0.4f) {
            kick_ = kick_seen_ ? kick_ + (unexplained - kick_) * 0.3f : unexplained;
            kick_seen_ = true;
            since_shot_ = -1;
            ++real_shots_on_target_;
        } else {
            learn(gain_x_, sent_x_, eng::delta_angle(last_yaw_, yaw));
            learn(gain_y_, sent_y_, pitch - last_pitch_);
        }
    }
    if (since_shot_ >= 0) ++since_shot_;
    last_camera_ = cam;
    last_yaw_ = yaw;
    last_pitch_ = pitch;

    // A target that took several rounds without falling is probably screened by something the
    // bot cannot see (a ridge's lip): try the others for a while.
    if (target_ && real_shots_on_target_ >= kShotsBeforeSwitch) {
        skipped_.push_back({target_, frame_ + kSkipFrames});
        target_.reset();
    }
    // Something closing in on the post comes before any distant shot.
    if (eng::Node* cur = target_.get();
        cur && frame_ % 10 == 0 && glm::length(aim_point(cur) - eye) > kThreatRange) {
        for (eng::Node* n : tagged(engine, "AnimalFlesh"))
            if (alive(n) && glm::length(aim_point(n) - eye) < kThreatRange) {
                target_ = n;
                steady_ = 0;
                real_shots_on_target_ = 0;
                break;
            }
    }
    if (!alive(target_.get())) {
        target_ = pick_target(engine, eye);
        steady_ = 0;
        real_shots_on_target_ = 0;
    }
    // A task on the post (a chip to take, a computer to hack) comes before the shooting.
    if (walk_to_task(engine, *input, eye, yaw, pitch)) return;
    // The counter reads the mission's total: nothing is left to shoot at.
    if (int kills = 0, total = 0;
        read_counter(engine, kills, total) && total > 0 && kills >= total) {
        input->mouse_move(mouse_x_, mouse_y_, 0, 0);
        sent_x_ = sent_y_ = 0;
        return;
    }

    eng::Node* t = target_.get();
    if (!t && std::getenv("SNIPER_BOT_DEBUG") && (++debug_tick_ % 60) == 0)
        for (eng::Node* n : tagged(engine, "AnimalFlesh"))
            if (alive(n))
                std::fprintf(stderr, "bot: no target; alive %s at (%.1f %.1f %.1f)\n",
                             n->path().c_str(), n->position().x, n->position().y, n->position().z);
    if (!t) {
        input->mouse_move(mouse_x_, mouse_y_, 0, 0);
        sent_x_ = sent_y_ = 0;
        return;
    }

    const eng::Vec3 aim = aim_point(t);
    const eng::Vec3 to = aim - eye;
    const float dist = glm::length(to);
    const eng::Vec3 dir = to / std::max(dist, 0.001f);
    const float err_yaw = eng::delta_angle(yaw, yaw_of(dir));
    const float err_pitch = pitch_of(dir) - pitch;
    // A moving target: lead the view by how far its direction turned since the last frame, so
    // the aim keeps up instead of trailing behind.
    float lead_yaw = 0, lead_pitch = 0;
    if (tracked_.get() == t) {
        lead_yaw = eng::delta_angle(tracked_yaw_, yaw_of(dir));
        lead_pitch = pitch_of(dir) - tracked_pitch_;
        if (std::abs(lead_yaw) > 2 || std::abs(lead_pitch) > 2) lead_yaw = lead_pitch = 0;
    }
    tracked_ = t;
    tracked_yaw_ = yaw_of(dir);
    tracked_pitch_ = pitch_of(dir);

    float dx = std::clamp((kAimGain * err_yaw + lead_yaw) / gain_x_, -400.0f, 400.0f);
    float dy = std::clamp((kAimGain * err_pitch + lead_pitch) / gain_y_, -400.0f, 400.0f);
    input->mouse_move(mouse_x_, mouse_y_, dx, dy);
    sent_x_ = dx;
    sent_y_ = dy;

    // Scoped when the scope picture is on screen, as a player sees it, or (where the screen
    // shows no scope picture) when the view has narrowed to the scope's magnification.
    eng::Node* scope = scope_.get();
    eng::Node* slider = slider_.get();
    const auto* lens = cam->get_component<eng::Camera>();
    const bool scoped = (scope && scope->active_in_hierarchy()) ||
                        (slider && slider->active_in_hierarchy()) ||
                        (lens && lens->fov < kScopedFovBelow);
    const float err = std::sqrt(err_yaw * err_yaw + err_pitch * err_pitch);

    // Scope up for distant targets, down for close ones; a tap toggles it.
    if (scope_wait_ == 0 && scope_tap_ == 0 && (err < 8 || (scoped && dist < kScopeCloseUnder))) {
        if ((dist > kScopeBeyond && !scoped) || (dist < kScopeCloseUnder && scoped)) {
            input->mouse_button(1, true);
            scope_tap_ = 2;
            scope_wait_ = 30;
            zoomed_in_ = false;
        }
    }
    if (!scoped) zoomed_in_ = false;
    // The zoom slider to its strongest for far targets (a drag toward its top).
    if (scoped && !zoomed_in_ && dist > kStrongZoomBeyond && zoom_touch_ == 0 && ui_touch_ == 0) {
        if (auto* ui = engine.service<eng::UiService>()) {
            if (std::optional<eng::Vec2> p = ui->window_point_of("Zoom Slider")) {
                ++touch_id_;
                zoom_at_ = *p;
                input->touch(touch_id_, eng::TouchPhase::Began, p->x, p->y);
                zoom_touch_ = 2;
            }
        }
        zoomed_in_ = true;
    }

    if (std::getenv("SNIPER_BOT_DEBUG") && (++debug_tick_ % 30) == 0)
        std::fprintf(stderr,
                     "bot: kick=%.3f target %s d=%.1f err=%.3f (%.3f, %.3f) gain=(%.4f, %.4f) "
                     "scoped=%d fov=%.1f cam=(%.1f %.1f %.1f)\n",
                     kick_, t->name().c_str(), dist, err, err_yaw, err_pitch, gain_x_, gain_y_,
                     scoped ? 1 : 0, lens ? lens->fov : -1.0f, eye.x, eye.y, eye.z);
    const float tolerance =
        std::max(0.015f, 0.4f * glm::degrees(std::atan(target_radius(t) / std::max(dist, 1.0f))));
    steady_ = err < tolerance ? steady_ + 1 : 0;
    const bool ready_scope = dist <= kScopeBeyond || scoped;
    if (steady_ >= kSteadyFrames && cooldown_ == 0 && fire_hold_ == 0 && ready_scope &&
        scope_wait_ < 20) {
        input->mouse_button(0, true);
        if (std::getenv("SNIPER_BOT_DEBUG"))
            if (auto* ph = engine.service<eng::PhysicsSystem>()) {
                auto hit = ph->ray_cast(eye, f, 1000);
                std::fprintf(
                    stderr, "bot: fire at %s d=%.1f: ray hits %s\n", t->name().c_str(), dist,
                    hit && hit->collider ? hit->collider->node()->path().c_str() : "nothing");
            }
        fire_hold_ = 2;
        since_shot_ = 0;
        cooldown_ = kFireCooldownFrames;
        ++shots_;
        ++shots_since_reload_;
    } else if (err > 10 && shots_since_reload_ >= 3 && reload_tap_ == 0) {
        // Turning toward the next target: a good moment to top the magazine up.
        input->key("r", true);
        reload_tap_ = 2;
        shots_since_reload_ = 0;
    }
}
