/*
 * Turns rule strings into parameter and clip pairs, and starts clips when a parameter changes.
 * Setters only store the new value and then call evaluate, which compares the stored state with
 * what the rules last acted on and hands each matching rule to fire. Content fields are parsed
 * once, on first use, so the public calls work even before on_create. While the animator is
 * inactive evaluate does nothing, and on_activate catches up from the stored values.
 */
#include "engine/anim/animator.h"

#include "engine/core/log.h"
#include "engine/core/node.h"

#include <charconv>
#include <cmath>
#include <sstream>

namespace eng {

namespace {

std::string_view trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    // A blank string has no first character to keep; without this return, substr would throw on
    // npos.
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

// Rejects leftovers of a badly split condition: "A=b! -> C" ends in '!', so it is read as a
// trigger named "A=b", and the '=' refuses it here.
bool valid_name(std::string_view s) {
    return !s.empty() && s.find_first_of(" \t=!") == std::string_view::npos;
}

} // namespace

// Works on a local rule and assigns out only on success, so a refused string leaves the caller's
// rule untouched. "Open! -> GateOpen 0.5 all" gives trigger Open, clip GateOpen, fade 0.5 and
// StopAll.
bool parse_animator_rule(std::string_view text, AnimatorRule& out, std::string& error) {
    const size_t arrow = text.find("->");
    if (arrow == std::string_view::npos) {
        error = "expected 'Parameter=true -> Clip [fade] [all|keep]' or 'Trigger! -> Clip ...'";
        return false;
    }
    AnimatorRule r;
    const std::string_view lhs = trim(text.substr(0, arrow));
    if (!lhs.empty() && lhs.back() == '!') {
        r.trigger = true;
        r.parameter = std::string(trim(lhs.substr(0, lhs.size() - 1)));
    } else {
        const size_t eq = lhs.find('=');
        if (eq == std::string_view::npos) {
            error = "the condition needs '=true', '=false' or a trailing '!'";
            return false;
        }
        r.parameter = std::string(trim(lhs.substr(0, eq)));
        const std::string_view v = trim(lhs.substr(eq + 1));
        if (v == "true")
            r.value = true;
        else if (v == "false")
            r.value = false;
        else {
            error = "a bool condition is '=true' or '=false', not '=" + std::string(v) + "'";
            return false;
        }
    }
    if (!valid_name(r.parameter)) {
        error = "missing or malformed parameter name";
        return false;
    }
    std::istringstream rhs{std::string(text.substr(arrow + 2))};
    std::string token;
    // The first word is the clip whatever it says, so a clip name cannot contain spaces, and "all"
    // here would be a clip.
    if (!(rhs >> r.clip)) {
        error = "no clip after '->'";
        return false;
    }
    bool have_fade = false;
    // The remaining words may come in either order. If several mode words appear, the last one
    // wins, but a second number is refused.
    while (rhs >> token) {
        if (token == "all")
            r.mode = PlayMode::StopAll;
        else if (token == "keep")
            r.mode = PlayMode::KeepOthers;
        else if (token == "layer")
            r.mode = PlayMode::StopSameLayer;
        else {
            float f = 0;
            const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), f);
            // The whole token must be consumed, so "0.5s" is an error. from_chars also accepts
            // "inf" and "nan", and a NaN would pass the f < 0 test, hence isfinite.
            if (have_fade || ec != std::errc() || end != token.data() + token.size() ||
                !std::isfinite(f) || f < 0) {
                error = "unexpected '" + token + "' (a fade in seconds, 'all', 'keep' or 'layer')";
                return false;
            }
            r.fade_seconds = f;
            have_fade = true;
        }
    }
    out = std::move(r);
    return true;
}

Animator::Param* Animator::param(std::string_view name) {
    for (Param& p : params_)
        if (p.name == name) return &p;
    return nullptr;
}

const Animator::Param* Animator::param(std::string_view name) const {
    for (const Param& p : params_)
        if (p.name == name) return &p;
    return nullptr;
}

// The first declaration fixes the kind of a parameter. The returned reference points into params_,
// so a later declare that appends may invalidate it.
Animator::Param& Animator::declare(const std::string& name, bool trigger) {
    if (Param* p = param(name)) {
        if (p->trigger != trigger)
            log_warn("anim: animator '", node() ? node()->path() : std::string("?"),
                     "': parameter '", name, "' used both as a bool and as a trigger; kept as ",
                     p->trigger ? "a trigger" : "a bool");
        return *p;
    }
    params_.push_back({name, trigger, false, false});
    return params_.back();
}

void Animator::ensure_parsed() {
    if (parsed_) return;
    // Set before the loop because add_rule calls back into this function, which would otherwise
    // recurse without end. Changes to the content fields after this point are not read.
    parsed_ = true;
    const std::string where = node() ? node()->path() : std::string("?");
    for (const std::string& text : rules) {
        AnimatorRule r;
        std::string error;
        if (!parse_animator_rule(text, r, error)) {
            log_error("anim: animator '", where, "': rule '", text, "' refused: ", error);
            continue;
        }
        add_rule(std::move(r));
    }
    for (const std::string& name : parameters)
        declare(name, false);
}

void Animator::add_rule(AnimatorRule rule) {
    // Content rules go in first, so a rule added by code comes after them in rules_ and fires
    // later for the same parameter.
    ensure_parsed();
    declare(rule.parameter, rule.trigger);
    rules_.push_back(std::move(rule));
}

bool Animator::has_parameter(std::string_view name) const {
    // The first query may have to parse the rules, which writes members and may log, even though
    // the method is const.
    const_cast<Animator*>(this)->ensure_parsed();
    return param(name) != nullptr;
}

Animator::Param* Animator::known(std::string_view name, bool trigger) {
    ensure_parsed();
    Param* p = param(name);
    if (p && p->trigger == trigger) return p;
    // The warning is keyed by name alone, so a name asked for both as a bool and as a trigger is
    // logged once.
    if (!warned_.count(name)) {
        warned_.emplace(name);
        log_warn("anim: animator '", node() ? node()->path() : std::string("?"), "': no ",
                 trigger ? "trigger" : "bool", " parameter '", name, "'; ignored");
    }
    return nullptr;
}

void Animator::set_bool(std::string_view name, bool value) {
    Param* p = known(name, false);
    if (!p || p->value == value) return;
    p->value = value;
    evaluate();
}

bool Animator::get_bool(std::string_view name) const {
    const_cast<Animator*>(this)->ensure_parsed();
    const Param* p = param(name);
    return p && !p->trigger && p->value;
}

void Animator::set_trigger(std::string_view name) {
    Param* p = known(name, true);
    if (!p) return;
    p->value = true;
    evaluate();
}

void Animator::reset_trigger(std::string_view name) {
    if (Param* p = known(name, true)) p->value = false;
}

void Animator::reset() {
    ensure_parsed();
    // Making value and seen equal is what keeps the next evaluate from treating the reset as a
    // change.
    for (Param& p : params_)
        p.value = p.seen = false;
}

// Walks parameters in declaration order and, for each, the rules in list order. When several rules
// fire in one call, a later clip may therefore stop an earlier one, depending on its mode and
// layer.
void Animator::evaluate() {
    if (!node() || !is_active_and_enabled()) return;
    // Starting a clip runs no game code (cues fire in the animation phase), so the lists
    // cannot change under this walk.
    for (size_t i = 0; i < params_.size(); ++i) {
        if (params_[i].trigger) {
            if (!params_[i].value) continue;
            bool used = false;
            const std::string name = params_[i].name;
            for (const AnimatorRule& r : rules_)
                if (r.trigger && r.parameter == name) {
                    // Cleared at the first matching rule, yet the loop goes on, so one trigger
                    // fires all its rules once. With no matching rule it stays pending.
                    if (!used) params_[i].value = false;
                    used = true;
                    fire(r);
                }
        } else if (params_[i].value != params_[i].seen) {
            // Recorded even when no rule matches the new value. Only the net change counts: a bool
            // set to true and back to false while inactive equals seen again and fires nothing.
            params_[i].seen = params_[i].value;
            const std::string name = params_[i].name;
            const bool value = params_[i].value;
            for (const AnimatorRule& r : rules_)
                if (!r.trigger && r.parameter == name && r.value == value) fire(r);
        }
    }
}

// Needs a node, since it is dereferenced unchecked. If the Animation is absent the call is
// dropped, and the trigger or change behind it is already used up.
void Animator::fire(const AnimatorRule& rule) {
    auto* anim = node()->get_component<Animation>();
    if (!anim) {
        if (!warned_.count("#animation")) {
            warned_.emplace("#animation");
            log_warn("anim: animator '", node()->path(), "': no Animation on the node to play '",
                     rule.clip, "'");
        }
        return;
    }
    if (rule.fade_seconds > 0)
        anim->cross_fade(rule.clip, rule.fade_seconds, rule.mode);
    else
        anim->play(rule.clip, rule.mode);
}

void Animator::on_create() {
    ensure_parsed();
}

void Animator::on_activate() {
    ensure_parsed();
    if (!entry_clip.empty()) {
        AnimatorRule entry;
        // Other fields keep their defaults, so the entry clip stops only clips of its own layer.
        entry.clip = entry_clip;
        entry.fade_seconds = entry_fade;
        fire(entry);
    }
    // Runs after the entry clip so that clips started by pending changes can replace it.
    evaluate();
}

} // namespace eng
