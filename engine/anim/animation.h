// Animation: the animation player component, clips by name with per-clip playback state.
//
// Each clip the player holds has a state: speed (negative plays backwards), time and
// normalized time (1 = end; writes are clamped), weight, layer, wrap mode and an enabled
// (playing) flag. Every frame the engine's animation phase (AnimationSystem, phase 5)
// advances all active players by scaled time and poses their nodes:
//
//   - within a layer, playing clips blend by weight (normalised when they sum above 1);
//   - a higher layer takes its weight first, lower layers share what is left;
//   - where the weights of a channel sum below 1, the rest keeps the value the node already
//     has, so a clip faded in alone starts from the current pose.
//
// Cues fire once per pass over their time (also when a long frame jumps over them, and once
// per lap when one frame spans several), after the pose of that frame is applied, by calling
// the named operation on the animated node's components. Clips being faded out fire no cues.
//
// Content sets `clips` (names from the clip library; "Local=Library" plays a library clip
// under a local name), `clips_json` (inline clip JSON, see clip.h), the default `clip` and
// `play_automatically` (play the default clip whenever the player becomes active). These
// fields are read when the player is created; code adds clips with add_clip.
//
//   auto* anim = weapon->get_component<Animation>();
//   anim->state("Ready").set_speed(readyAnimSpeed);
//   anim->rewind("Ready");
//   anim->cross_fade("Ready", 0.35f);                         // stops the others of its layer
//   if (AnimationState* r = anim->find_state("Reload")) r->set_speed(2);   // optional clip
//
// What it does not do: root motion, additive blending, curves other than linear / smooth /
// step, or retargeting. A missing clip name is logged once per player and ignored; a track
// whose path does not exist is logged once when the clip first binds, and skipped.
#pragma once

#include "engine/anim/clip.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class PlayMode {
    StopSameLayer, // stop (or fade out) the other clips of the clip's layer
    StopAll,       // stop (or fade out) every other clip
    KeepOthers,    // leave the other clips playing
};

class AnimationState {
public:
    const std::string& name() const { return name_; }
    const AnimationClip& clip() const;
    float length() const { return clip().length; } // seconds

    float speed() const { return speed_; }
    void set_speed(float speed);
    float time() const { return time_; } // seconds, in [0, length]
    void set_time(float seconds);        // clamped to [0, length]
    // 0 = start, 1 = end; 0 for a zero-length clip. Writes are clamped to [0, 1].
    float normalized_time() const;
    void set_normalized_time(float t);
    float weight() const { return weight_; }
    void set_weight(float weight); // >= 0; cancels a fade in progress
    int layer() const { return layer_; }
    void set_layer(int layer) { layer_ = layer; }
    WrapMode wrap_mode() const { return wrap_; }
    void set_wrap_mode(WrapMode mode) { wrap_ = mode; }
    // Playing. Disabling keeps the time (stop() also rewinds); enabling plays from the time
    // the state has at its weight (1 unless set), without touching other clips.
    bool enabled() const { return enabled_; }
    void set_enabled(bool on);

private:
    friend class Animation;
    std::string name_;
    ClipPtr clip_;
    float speed_ = 1;
    float time_ = 0;
    float weight_ = 1;
    float target_weight_ = 1;
    float fade_rate_ = 0;       // weight units per second; 0 = no fade running
    bool stop_at_zero_ = false; // fading out: stop once the weight reaches 0
    int layer_ = 0;
    WrapMode wrap_ = WrapMode::Once;
    bool enabled_ = false;
    bool backwards_ = false;    // ping-pong: on the return leg
    bool include_start_ = true; // the next step may fire cues at its start time
    bool finished_ = false;     // a once clip reached its end this frame
    bool bound_ = false;
    std::vector<int> channels_; // per track: index into the player's channels, -1 = unbound
};

class Animation : public Component {
public:
    // --- content fields ---
    std::vector<std::string> clips; // library clip names, "Local=Library" to rename
    std::string clips_json;         // inline clips (a clip object or {"clips": [...]})
    std::string clip;               // the default clip
    bool play_automatically = true; // play `clip` whenever the player becomes active

    // --- clips ---
    // Adds `c` under `name` (default: the clip's own name), replacing a clip of that name.
    bool add_clip(ClipPtr c, std::string name = "");
    void remove_clip(std::string_view name);
    bool has_clip(std::string_view name) const { return find_state(name) != nullptr; }
    std::vector<std::string> clip_names() const; // in the order they were added
    // Seconds; 0 (logged) for a missing clip.
    float clip_length(std::string_view name);

    // The clip's state, or a detached stand-in (logged once per name) whose changes go
    // nowhere. Stays valid while the player lives and the clip is not removed.
    AnimationState& state(std::string_view name);
    AnimationState* find_state(std::string_view name);
    const AnimationState* find_state(std::string_view name) const;

    // --- playback ---
    bool play(); // the default clip
    // Plays at full weight at once. A clip already playing keeps its time. False (logged)
    // for a missing clip.
    bool play(std::string_view name, PlayMode mode = PlayMode::StopSameLayer);
    // Fades the clip in over `fade_seconds` while the others (by `mode`) fade out and stop.
    bool cross_fade(std::string_view name, float fade_seconds = 0.3f,
                    PlayMode mode = PlayMode::StopSameLayer);
    void stop(std::string_view name); // stops and rewinds
    void stop();                      // every clip
    void rewind(std::string_view name);
    void rewind();
    // Poses the nodes at the current times now, without advancing or firing cues.
    void sample();
    bool is_playing() const;
    bool is_playing(std::string_view name) const;

    // One step of the animation phase: fades, times, pose, then cues. The AnimationSystem
    // calls it for every active player; tests may call it directly.
    void advance(float dt_seconds);
    // Forgets resolved track targets, for a hierarchy changed after the clips first played.
    void rebind();

    void on_create() override;
    void on_activate() override;

private:
    struct Channel {
        Handle<Node> node;
        Handle<Component> component; // for Float
        const FieldInfo* field = nullptr;
        TrackProperty property = TrackProperty::Position;
        // accumulation of the pass being applied
        float budget = 1;
        float layer_total = 0;
        float weight = 0;
        Vec3 vec{0};
        Vec4 rot{0};
        float scalar = 0;
    };
    struct PendingCue {
        const AnimationCue* cue;
        ClipPtr keep; // the clip may be removed by an earlier cue
    };

    AnimationState* state_ptr(std::string_view name) const;
    void stop_state(AnimationState& s);
    void stop_others(const AnimationState& keep, PlayMode mode, float fade_rate);
    void bind(AnimationState& s);
    int channel_for(Node* target, TrackProperty prop, Component* comp, const FieldInfo* field);
    void step_time(AnimationState& s, float dt, std::vector<PendingCue>* cues);
    void apply_pose();
    void warn_missing(std::string_view name, const char* what);

    std::vector<std::unique_ptr<AnimationState>> states_;
    std::vector<Channel> channels_;
    std::vector<AnimationState*> order_; // scratch: playing states by layer
    AnimationState stand_in_;
    std::set<std::string, std::less<>> warned_;
};

} // namespace eng
