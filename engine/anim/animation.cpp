/*
 * Plays named animation clips on a node, blending them into its transforms, active flags and float
 * component fields, and sends the clips' timed cues as messages. The play, fade and stop calls
 * just set time, weight and target on a state; movement happens in advance(), which steps fades
 * and time, writes the pose, stops clips that ran out and then sends the cues, in that order.
 * Posing binds a state's tracks on first use to a list of channels shared between states, so clips
 * that drive the same property meet in one accumulator. Per-state channel indexes point into that
 * list, so the two must be cleared together.
 */
#include "engine/anim/animation.h"

#include "engine/anim/animation_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

const AnimationClip& empty_clip() {
    static const AnimationClip clip;
    return clip;
}

// A long frame at a high speed may lap a short looping clip many times; past this many laps
// in one step the rest is reduced to less than one lap.
constexpr int kMaxLapsPerStep = 64;

// The setters filter here because std::clamp lets a NaN through, and a NaN time or weight would
// then spread into each later step and pose.
bool finite_or_log(float v, const char* what) {
    if (std::isfinite(v)) return true;
    log_warn("anim: ignored a non-finite ", what);
    return false;
}

} // namespace

// ---------------------------------------------------------------- AnimationState

const AnimationClip& AnimationState::clip() const {
    return clip_ ? *clip_ : empty_clip();
}

void AnimationState::set_speed(float speed) {
    if (finite_or_log(speed, "speed")) speed_ = speed;
}

// Jumping in time fires no cues for the stretch skipped. Out-of-range values land on the nearest
// end of the clip.
void AnimationState::set_time(float seconds) {
    if (finite_or_log(seconds, "time")) time_ = std::clamp(seconds, 0.0f, length());
}

float AnimationState::normalized_time() const {
    return length() > 0 ? time_ / length() : 0.0f;
}

// Takes a fraction of the clip: 0.25 on a clip of 2 seconds sets the time to 0.5.
void AnimationState::set_normalized_time(float t) {
    if (finite_or_log(t, "normalized time")) time_ = std::clamp(t, 0.0f, 1.0f) * length();
}

// A direct weight overrides a running fade, including one that was to stop the state at zero.
// Negative values become 0, but values above 1 are kept; apply_pose() scales them down.
void AnimationState::set_weight(float weight) {
    if (!finite_or_log(weight, "weight")) return;
    weight_ = std::max(0.0f, weight);
    target_weight_ = weight_;
    fade_rate_ = 0;
    stop_at_zero_ = false;
}

// Disabling this way is a pause: time and weight stay, unlike stop_state(). Turning it on again
// marks the current time as not yet passed, so a cue exactly there fires on the next step.
void AnimationState::set_enabled(bool on) {
    if (on && !enabled_) include_start_ = true;
    enabled_ = on;
    if (!on) fade_rate_ = 0;
}

// ---------------------------------------------------------------- clips

bool Animation::add_clip(ClipPtr c, std::string name) {
    if (!c) {
        log_warn("anim: '", node() ? node()->path() : std::string("?"), "': add_clip with no clip");
        return false;
    }
    // An empty name falls back to the clip's own.
    if (name.empty()) name = c->name;
    // Adding under a name in use swaps the clip inside the existing state, so pointers to that
    // state stay valid and its speed, weight, layer and enabled flag carry over.
    AnimationState* s = state_ptr(name);
    if (!s) {
        states_.push_back(std::make_unique<AnimationState>());
        s = states_.back().get();
        s->name_ = name;
    }
    s->clip_ = std::move(c);
    s->wrap_ = s->clip_->wrap;
    // The new clip may be shorter than the old one, so the kept time is brought back into range.
    s->time_ = std::clamp(s->time_, 0.0f, s->clip_->length);
    // The old channel indexes match the old clip's tracks; dropping them makes the next
    // apply_pose() bind the new ones.
    s->bound_ = false;
    s->channels_.clear();
    return true;
}

// Destroys the state, so pointers or references obtained earlier from find_state() or state() for
// this name dangle afterwards.
void Animation::remove_clip(std::string_view name) {
    std::erase_if(states_, [&](const auto& s) { return s->name_ == name; });
}

std::vector<std::string> Animation::clip_names() const {
    std::vector<std::string> out;
    for (const auto& s : states_)
        out.push_back(s->name_);
    return out;
}

AnimationState* Animation::state_ptr(std::string_view name) const {
    for (const auto& s : states_)
        if (s->name_ == name) return s.get();
    return nullptr;
}

AnimationState* Animation::find_state(std::string_view name) {
    return state_ptr(name);
}
const AnimationState* Animation::find_state(std::string_view name) const {
    return state_ptr(name);
}

AnimationState& Animation::state(std::string_view name) {
    if (AnimationState* s = state_ptr(name)) return *s;
    warn_missing(name, "state");
    // A missing name yields a scratch state that callers can write to with no effect on playback.
    // It is reset on each miss, so two references obtained for missing names are the same object.
    stand_in_ = AnimationState();
    stand_in_.name_ = std::string(name);
    return stand_in_;
}

float Animation::clip_length(std::string_view name) {
    if (const AnimationState* s = state_ptr(name)) return s->length();
    warn_missing(name, "length");
    return 0;
}

void Animation::warn_missing(std::string_view name, const char* what) {
    // One warning per name for this player, whichever call asked first; a later miss on the same
    // name through another call stays silent.
    if (warned_.count(name)) return;
    warned_.emplace(name);
    log_warn("anim: '", node() ? node()->path() : std::string("?"), "': no clip '", name, "' (",
             what, "); ignored");
}

// ---------------------------------------------------------------- playback

bool Animation::play() {
    if (clip.empty()) return false;
    return play(clip);
}

// Starts at full weight from the state's current time. It does not rewind: a state already running
// goes on from where it is, and one held at its end by ClampForever stays there until rewind() or
// stop().
bool Animation::play(std::string_view name, PlayMode mode) {
    AnimationState* s = state_ptr(name);
    if (!s) {
        warn_missing(name, "play");
        return false;
    }
    stop_others(*s, mode, 0);
    s->set_enabled(true);
    s->weight_ = 1;
    s->target_weight_ = 1;
    s->fade_rate_ = 0;
    s->stop_at_zero_ = false;
    return true;
}

bool Animation::cross_fade(std::string_view name, float fade_seconds, PlayMode mode) {
    // A zero, negative or non-finite fade time means switch at once; it would also make the rate
    // below meaningless.
    if (!std::isfinite(fade_seconds) || fade_seconds <= 0) return play(name, mode);
    AnimationState* s = state_ptr(name);
    if (!s) {
        warn_missing(name, "cross_fade");
        return false;
    }
    // The rate is weight per second for a full swing from 0 to 1. A fade of 0.25 s gives 4, so a
    // frame of 0.05 s moves the weight by 0.2, and a state already at 0.5 arrives in half the
    // time.
    const float rate = 1.0f / fade_seconds;
    stop_others(*s, mode, rate);
    // Only a disabled state starts from weight 0. One already enabled, perhaps still fading out,
    // rises from its present weight so that the pose does not jump.
    if (!s->enabled_) {
        s->set_enabled(true);
        s->weight_ = 0;
    }
    s->target_weight_ = 1;
    s->fade_rate_ = rate;
    s->stop_at_zero_ = false;
    return true;
}

void Animation::stop_others(const AnimationState& keep, PlayMode mode, float fade_rate) {
    if (mode == PlayMode::KeepOthers) return;
    for (const auto& o : states_) {
        if (o.get() == &keep || !o->enabled_) continue;
        if (mode == PlayMode::StopSameLayer && o->layer_ != keep.layer_) continue;
        // play() passes a rate of 0, meaning stop at once. With a positive rate the states keep
        // running until advance() sees their weight reach 0.
        if (fade_rate <= 0) {
            stop_state(*o);
        } else {
            o->target_weight_ = 0;
            o->fade_rate_ = fade_rate;
            o->stop_at_zero_ = true;
        }
    }
}

void Animation::stop_state(AnimationState& s) {
    // Must run before the flag is cleared below. Without it, a state that ended a fade-out would
    // keep weight 0 and stay invisible when enabled again through set_enabled().
    if (s.stop_at_zero_)
        s.weight_ = s.target_weight_ = 1; // faded out: full weight when next enabled
    s.enabled_ = false;
    s.time_ = 0;
    s.backwards_ = false;
    s.fade_rate_ = 0;
    s.stop_at_zero_ = false;
    s.finished_ = false;
    // With the time back at 0, cues placed there count as not yet passed and fire on the next
    // play.
    s.include_start_ = true;
}

void Animation::stop(std::string_view name) {
    if (AnimationState* s = state_ptr(name))
        stop_state(*s);
    else
        warn_missing(name, "stop");
}

void Animation::stop() {
    for (const auto& s : states_)
        stop_state(*s);
}

void Animation::rewind(std::string_view name) {
    AnimationState* s = state_ptr(name);
    if (!s) {
        warn_missing(name, "rewind");
        return;
    }
    // Only the position changes: the state stays enabled or disabled, and its weight and any fade
    // go on.
    s->time_ = 0;
    s->backwards_ = false;
    s->include_start_ = true;
}

void Animation::rewind() {
    for (const auto& s : states_)
        rewind(s->name_);
}

bool Animation::is_playing() const {
    return std::any_of(states_.begin(), states_.end(), [](const auto& s) { return s->enabled_; });
}

// A ClampForever clip resting on its end and a state still fading out both count as playing, since
// both remain enabled.
bool Animation::is_playing(std::string_view name) const {
    const AnimationState* s = state_ptr(name);
    return s && s->enabled_;
}

// ---------------------------------------------------------------- time and cues

namespace {

// Appends the cues passed when playback moves from `from` to `to`. The point left behind is
// excluded (the previous step reached it) unless `include_from`; the point reached counts.
template <class Out>
void collect_cues(const AnimationClip& clip, float from, float to, bool include_from, Out&& out) {
    if (from <= to) {
        for (const AnimationCue& c : clip.cues)
            if ((c.time > from || (include_from && c.time == from)) && c.time <= to) out(c);
    } else {
        // Walking the list in reverse gives cues in the order they are passed when playing
        // backwards, provided the clip's cues are sorted by time.
        for (auto it = clip.cues.rbegin(); it != clip.cues.rend(); ++it)
            if ((it->time < from || (include_from && it->time == from)) && it->time >= to) out(*it);
    }
}

} // namespace

// Moves one state by dt times its speed, splitting the way at the clip's ends so that cues on each
// stretch are collected in order. With length 1, time 0.9 and a step of 0.3, Loop passes 0.9 to 1,
// then 0 to 0.2; PingPong turns round and ends at 0.8. A null `cues` moves time without collecting
// any.
void Animation::step_time(AnimationState& s, float dt, std::vector<PendingCue>* cues) {
    const float d = dt * s.speed_;
    // At speed 0 or dt 0 the start flag is left set, so a cue at the starting point waits until
    // playback really moves.
    if (d == 0) return;
    const AnimationClip& c = s.clip();
    auto emit = [&](const AnimationCue& cue) {
        // The cue is a pointer into the clip's list, so the clip pointer travels with it until the
        // cue is sent.
        if (cues) cues->push_back({&cue, s.clip_});
    };
    const float len = c.length;
    if (len <= 0) {
        // Nothing to travel: the start is the end. Cues at 0 fire once per play.
        if (s.include_start_) collect_cues(c, 0, 0, true, emit);
        s.include_start_ = false;
        if (s.wrap_ == WrapMode::Once) s.finished_ = true;
        return;
    }
    float dir = d > 0 ? 1.0f : -1.0f;
    // The sign of the speed and the PingPong leg combine: a negative speed on the returning leg
    // moves forwards.
    if (s.wrap_ == WrapMode::PingPong && s.backwards_) dir = -dir;
    float rem = std::fabs(d);
    float t = s.time_;
    int laps = 0;
    while (rem > 0) {
        const float room = dir > 0 ? len - t : t;
        const float edge = dir > 0 ? len : 0.0f;
        // Strictly less: a step that lands exactly on an end goes on to the wrap handling below,
        // so Once finishes in that very step.
        if (rem < room) {
            const float to = t + dir * rem;
            collect_cues(c, t, to, s.include_start_, emit);
            s.include_start_ = false;
            t = to;
            break;
        }
        collect_cues(c, t, edge, s.include_start_, emit);
        s.include_start_ = false;
        rem -= room;
        t = edge;
        switch (s.wrap_) {
        case WrapMode::Once:
            // The time stays on the edge and the state is only marked here. advance() stops it
            // after posing, so the last frame of the clip is shown before the time returns to 0.
            s.finished_ = true;
            rem = 0;
            break;
        case WrapMode::ClampForever:
            // The state is not marked finished, so it stays enabled and goes on holding the end
            // pose.
            rem = 0;
            break;
        case WrapMode::Loop:
            t = dir > 0 ? 0.0f : len;
            s.include_start_ = true; // a new lap passes its start again
            break;
        case WrapMode::PingPong:
            // The start flag stays false here, so a cue on the turning point fires once, not once
            // for each direction.
            dir = -dir;
            s.backwards_ = !s.backwards_;
            break;
        }
        if (++laps >= kMaxLapsPerStep && rem > len) rem = std::fmod(rem, len);
    }
    s.time_ = std::clamp(t, 0.0f, len);
}

void Animation::advance(float dt) {
    // A bad or negative frame time becomes 0 rather than an early return, so the pose is still
    // applied.
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    std::vector<PendingCue> cues;
    for (const auto& sp : states_) {
        AnimationState& s = *sp;
        if (!s.enabled_) continue;
        // Fades move before time, so a state whose fade-out ends in this frame is stopped and no
        // longer takes part in this frame's pose.
        if (s.fade_rate_ > 0) {
            s.weight_ = move_towards(s.weight_, s.target_weight_, s.fade_rate_ * dt);
            if (s.weight_ == s.target_weight_) {
                s.fade_rate_ = 0;
                if (s.stop_at_zero_ && s.weight_ <= 0) {
                    stop_state(s);
                    continue;
                }
            }
        }
        const bool fading_out = s.stop_at_zero_;
        // A clip on its way out keeps moving, but its cues are dropped so that it does not trigger
        // game code after another clip has taken over.
        step_time(s, dt, fading_out ? nullptr : &cues);
    }
    apply_pose();
    // Comes after the pose, so the end of a Once clip is seen, and before the cues, so a handler
    // may play the same clip again without having it stopped here.
    for (const auto& s : states_)
        if (s->finished_) stop_state(*s);
    if (cues.empty()) return;
    // Cues run game code that may destroy this player or its node: check before each one.
    Handle<Node> self_node(node());
    Handle<Component> self(this);
    for (const PendingCue& p : cues) {
        Node* n = self_node.get();
        if (!n || !self) break;
        n->send_message(p.cue->call, p.cue->arg);
    }
}

// ---------------------------------------------------------------- binding and pose

void Animation::rebind() {
    channels_.clear();
    for (const auto& s : states_) {
        s->bound_ = false;
        s->channels_.clear();
    }
}

// Finds or adds the channel for one target property. Entries are only appended until rebind(), so
// indexes held by other states stay valid.
int Animation::channel_for(Node* target, TrackProperty prop, Component* comp,
                           const FieldInfo* field) {
    for (size_t i = 0; i < channels_.size(); ++i) {
        const Channel& ch = channels_[i];
        if (ch.node.get() == target && ch.property == prop && ch.component.get() == comp &&
            ch.field == field)
            return static_cast<int>(i);
    }
    Channel ch;
    ch.node = target;
    ch.component = comp;
    ch.field = field;
    ch.property = prop;
    channels_.push_back(ch);
    return static_cast<int>(channels_.size() - 1);
}

void Animation::bind(AnimationState& s) {
    // Set even if tracks fail to resolve, so a missing path is logged once rather than on every
    // frame. The failed tracks keep -1 and are passed over until the state is bound again.
    s.bound_ = true;
    s.channels_.assign(s.clip().tracks.size(), -1);
    Node* self = node();
    if (!self) return;
    const std::string where = self->path();
    for (size_t i = 0; i < s.clip().tracks.size(); ++i) {
        const AnimationTrack& t = s.clip().tracks[i];
        Node* target = t.path.empty() ? self : self->find_child(t.path);
        if (!target) {
            log_warn("anim: '", where, "': clip '", s.name_, "' track path '", t.path,
                     "' not found; the track is skipped");
            continue;
        }
        Component* comp = nullptr;
        const FieldInfo* field = nullptr;
        if (t.property == TrackProperty::Float) {
            const TypeInfo* type = engine().types().find(t.component);
            field = type ? type->field(t.field) : nullptr;
            if (field && field->type == FieldType::Float) {
                // With several components of the type on the node, the first one is animated.
                for (const auto& c : target->components())
                    if (c->type_info() == type && !comp) comp = c.get();
            }
            if (!comp) {
                log_warn("anim: '", where, "': clip '", s.name_, "' track '", t.path, "' ",
                         t.component, ".", t.field,
                         ": no such float field on a component there; the track is skipped");
                continue;
            }
        }
        s.channels_[i] = channel_for(target, t.property, comp, field);
    }
}

// Poses from the current times and weights without moving time or fades or sending cues. Where the
// total weight is below 1, the rest comes from the node's present value, so repeated calls draw it
// closer to the clip.
void Animation::sample() {
    apply_pose();
}

// Each channel has a budget of 1 that higher layers spend first. If layer 1 has one state at 0.4,
// then 0.6 is left; two states at weight 1 on layer 0 total 2, so each is scaled by 0.3 and adds
// 0.3. Budget nobody spends goes to the node's present value.
void Animation::apply_pose() {
    order_.clear();
    for (const auto& s : states_)
        if (s->enabled_ && s->weight_ > 0) order_.push_back(s.get());
    if (order_.empty()) return;
    for (AnimationState* s : order_)
        if (!s->bound_) bind(*s);
    // Highest layer first, since it takes its share of the budget first. The stable sort keeps
    // states of one layer in the order they were added.
    std::stable_sort(
        order_.begin(), order_.end(),
        [](const AnimationState* a, const AnimationState* b) { return a->layer_ > b->layer_; });
    for (Channel& ch : channels_) {
        ch.budget = 1;
        ch.weight = 0;
        ch.vec = Vec3(0);
        ch.rot = Vec4(0);
        ch.scalar = 0;
    }
    // Current rotations serve as the reference hemisphere for blending quaternions.
    for (size_t i = 0; i < order_.size();) {
        size_t end = i;
        while (end < order_.size() && order_[end]->layer_ == order_[i]->layer_)
            ++end;
        // The layer's total per channel must be complete before any state is scaled, hence two
        // passes over the same states.
        for (Channel& ch : channels_)
            ch.layer_total = 0;
        for (size_t k = i; k < end; ++k)
            for (int c : order_[k]->channels_)
                if (c >= 0) channels_[c].layer_total += order_[k]->weight_;
        for (size_t k = i; k < end; ++k) {
            const AnimationState& s = *order_[k];
            const auto& tracks = s.clip().tracks;
            for (size_t ti = 0; ti < tracks.size(); ++ti) {
                const int c = s.channels_[ti];
                if (c < 0) continue;
                Channel& ch = channels_[c];
                // Higher layers have used this channel up, so lower ones have no effect on it.
                if (ch.budget <= 0) continue;
                const float scale = ch.layer_total > ch.budget ? ch.budget / ch.layer_total : 1.0f;
                const float w = s.weight_ * scale;
                const AnimationKey v = tracks[ti].sample(s.time_);
                ch.weight += w;
                switch (ch.property) {
                case TrackProperty::Position:
                case TrackProperty::Scale:
                    ch.vec += v.vec * w;
                    break;
                case TrackProperty::Rotation: {
                    Quat q = v.rot;
                    const Node* n = ch.node.get();
                    // q and -q are the same rotation, but summing two of opposite sign would
                    // cancel them out. Flipping to the side of the node's current rotation keeps
                    // the sum meaningful.
                    if (n && glm::dot(q, n->local_rotation()) < 0) q = -q;
                    ch.rot += Vec4(q.x, q.y, q.z, q.w) * w;
                    break;
                }
                case TrackProperty::Active:
                case TrackProperty::Float:
                    ch.scalar += v.scalar * w;
                    break;
                }
            }
        }
        // Charged once per layer after all its states have been added, so states on the same layer
        // share the budget rather than take it in turn.
        for (Channel& ch : channels_)
            if (ch.layer_total > 0) ch.budget -= std::min(ch.layer_total, ch.budget);
        i = end;
    }
    for (Channel& ch : channels_) {
        // No state added to this channel in this pass, so the property keeps whatever value it
        // has.
        if (ch.weight <= 0) continue;
        Node* n = ch.node.get();
        if (!n) continue;
        // Rounding can push the sum slightly above 1, which would make `rest` negative.
        const float w = std::min(ch.weight, 1.0f);
        const float rest = 1 - w;
        switch (ch.property) {
        case TrackProperty::Position:
            n->set_local_position(ch.vec + n->local_position() * rest);
            break;
        case TrackProperty::Scale:
            n->set_local_scale(ch.vec + n->local_scale() * rest);
            break;
        case TrackProperty::Rotation: {
            const Quat cur = n->local_rotation();
            const Vec4 sum = ch.rot + Vec4(cur.x, cur.y, cur.z, cur.w) * rest;
            const float len = glm::length(sum);
            // A weighted sum of quaternions is not of unit length, so it is normalised; if it has
            // nearly cancelled out, the node keeps its rotation instead of dividing by almost
            // zero.
            if (len > 1e-6f)
                n->set_local_rotation(Quat(sum.w / len, sum.x / len, sum.y / len, sum.z / len));
            break;
        }
        case TrackProperty::Active: {
            // The flag is blended as a number and cut at 0.5. On an inactive node, a track value
            // of 1 at weight 0.6 gives 0.6 and switches it on; at weight 0.4 it stays off.
            const float on = ch.scalar + (n->active_self() ? rest : 0.0f);
            const bool active = on >= 0.5f;
            if (active != n->active_self()) n->set_active(active);
            break;
        }
        case TrackProperty::Float: {
            Component* c = ch.component.get();
            if (!c || !ch.field) break;
            float* f = static_cast<float*>(ch.field->address(c));
            *f = ch.scalar + *f * rest;
            break;
        }
        }
    }
}

// ---------------------------------------------------------------- lifecycle

void Animation::on_create() {
    AnimationSystem* sys = engine().service<AnimationSystem>();
    const std::string where = node()->path();
    if (!sys) {
        log_warn("anim: '", where, "': no AnimationSystem installed; this player does not advance");
    } else {
        sys->add_player(*this);
    }
    // An entry is either a library name or `local=library`, split at the first equals sign:
    // "Run=HeroRun" plays the library's HeroRun under the name Run. With no AnimationSystem there
    // is no library, so these entries are logged and skipped.
    for (const std::string& entry : clips) {
        const size_t eq = entry.find('=');
        const std::string local = eq == std::string::npos ? entry : entry.substr(0, eq);
        const std::string lib_name = eq == std::string::npos ? entry : entry.substr(eq + 1);
        ClipPtr c = sys ? sys->library().find(lib_name) : nullptr;
        if (!c) {
            log_warn("anim: '", where, "': clip '", lib_name, "' is not in the clip library");
            continue;
        }
        if (has_clip(local))
            log_warn("anim: '", where, "': clip name '", local, "' given twice; the last wins");
        add_clip(std::move(c), local);
    }
    // Inline clips are added after the library ones, so they win when names clash. They can be
    // parsed without an AnimationSystem.
    if (!clips_json.empty()) {
        std::vector<ClipPtr> parsed;
        const std::string source = "inline clips of '" + where + "'";
        if (sys)
            parsed = sys->library().inline_clips(clips_json, source);
        else
            parsed = parse_clips(clips_json, source);
        for (ClipPtr& c : parsed) {
            if (has_clip(c->name))
                log_warn("anim: '", where, "': clip name '", c->name,
                         "' given twice; the last wins");
            add_clip(std::move(c));
        }
    }
}

void Animation::on_activate() {
    // Goes through play(), which does not rewind, so a state whose time was kept resumes from
    // there on activation.
    if (play_automatically && !clip.empty()) play(clip);
}

} // namespace eng
