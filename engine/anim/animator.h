// Animator: bool and trigger parameters whose changes start clips on the node's Animation.
//
// Content lists rules, one string each:
//
//   "Finish=true -> CameraFinish"          when Finish becomes true, play CameraFinish
//   "Finish=false -> Idle 0.25"            cross-fade over 0.25 s (stops the clip's layer)
//   "Open! -> GateOpen 0.5 all"            a trigger; "all" stops every other clip,
//                                          "keep" leaves the others playing
//
// and optionally `entry_clip` (with `entry_fade` seconds), played whenever the animator becomes
// active, so enabling a disabled animator starts it ("the gate opens"). Parameters are the
// names the rules use plus those listed in `parameters`; unknown names are logged once and
// ignored. Triggers stay set until a rule uses them or they are reset.
//
// Rules act on changes: set_bool fires the rules of the new value when the value changes.
// While the animator is disabled nothing fires; on enabling it plays the entry clip and then
// acts on every change made meanwhile, and on pending triggers.
//
//   auto* a = camera->get_component<Animator>();
//   a->set_bool("Finish", true);
//
// What it does not do: states with exit times, blend trees, float or int parameters.
#pragma once

#include "engine/anim/animation.h"
#include "engine/core/component.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

struct AnimatorRule {
    std::string parameter;
    bool value = true;      // for a bool parameter: fires when it becomes this
    bool trigger = false;   // a trigger parameter instead of a bool
    std::string clip;       // on the Animation of the same node
    float fade_seconds = 0; // 0 = play at once, else cross-fade
    PlayMode mode = PlayMode::StopSameLayer;
};

// Parses one rule string (syntax above); false with `error` set.
bool parse_animator_rule(std::string_view text, AnimatorRule& out, std::string& error);

class Animator : public Component {
public:
    // --- content fields ---
    std::vector<std::string> rules;      // see above
    std::vector<std::string> parameters; // bool parameters no rule names
    std::string entry_clip;
    float entry_fade = 0; // seconds

    void add_rule(AnimatorRule rule);
    const std::vector<AnimatorRule>& rule_list() const { return rules_; }
    bool has_parameter(std::string_view name) const;

    void set_bool(std::string_view name, bool value);
    bool get_bool(std::string_view name) const; // false for an unknown name
    void set_trigger(std::string_view name);
    void reset_trigger(std::string_view name);
    // Every bool back to false and every trigger cleared, without firing any rule.
    void reset();

    void on_create() override;
    void on_activate() override;

private:
    struct Param {
        std::string name;
        bool trigger = false;
        bool value = false; // bool value, or trigger pending
        bool seen = false;  // the value the rules last acted on
    };
    Param* param(std::string_view name);
    const Param* param(std::string_view name) const;
    Param* known(std::string_view name, bool trigger);
    Param& declare(const std::string& name, bool trigger);
    void ensure_parsed();
    void evaluate();
    void fire(const AnimatorRule& rule);

    std::vector<AnimatorRule> rules_;
    std::vector<Param> params_;
    std::set<std::string, std::less<>> warned_;
    bool parsed_ = false; // content fields read into rules_ and params_
};

} // namespace eng
