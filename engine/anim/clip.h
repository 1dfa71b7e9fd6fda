// Animation clips: keyframe tracks and timed cues, read from JSON.
//
// A clip animates the node that plays it and its descendants. Each track targets a child path
// relative to that node ("" = the node itself, "Arm/Hand") and one property:
//
//   "position"  local position (metres)          "scale"   local scale
//   "rotation"  local rotation, keys as Euler degrees, slerped as quaternions at run time
//   "active"    the node's active flag (always stepped)
//   "Type.field" a float field of a component, through the type registry ("Light.intensity")
//
// Keys interpolate linearly unless a key says "smooth" (ease in and out) or "step" (hold the
// key's value until the next key); the mode belongs to the segment that starts at the key.
// The clip length is the time of its last key or cue. Cues call an operation by name on the
// components of the animated node (Node::send_message) when playback passes their time.
//
// File format (one clip object, or {"clips": [ ... ]}):
//
//   { "name": "Fire", "wrap": "once",
//     "tracks": [ { "path": "Slide", "property": "position",
//                   "keys": [ {"t": 0, "v": [0, 0, 0]}, {"t": 0.05, "v": [0, 0, -0.04], "ease":
//                   "smooth"},
//                             [0.2, [0, 0, 0]] ] } ],            // [t, v] or [t, v, "step"] also
//                             work
//     "cues": [ {"t": 0.1, "call": "PlayShellSound", "arg": 1} ] }
//
// What it does not do: play anything (see animation.h) or resolve paths (done when a player
// binds the clip). Parsing refuses a clip with a NaN or infinite value, keys out of time order,
// an unknown property or wrap mode, naming the source file and the clip; the other clips of
// the file still load.
#pragma once

#include "engine/core/math.h"
#include "engine/core/registry.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class WrapMode {
    Once,         // stops at the end (or the start, played backwards) and rewinds
    Loop,         // jumps back to the start and goes on
    PingPong,     // turns round at either end and goes on
    ClampForever, // holds the end pose and keeps playing
};

enum class TrackProperty { Position, Rotation, Scale, Active, Float };
enum class KeyEase { Linear, Smooth, Step };

struct AnimationKey {
    float time = 0; // seconds from the clip start
    KeyEase ease = KeyEase::Linear;
    Vec3 vec{0};          // position or scale
    Quat rot{1, 0, 0, 0}; // rotation
    float scalar = 0;     // float field, or the active flag as 0 / 1
};

struct AnimationTrack {
    std::string path; // relative to the animated node; "" = the node itself
    TrackProperty property = TrackProperty::Position;
    std::string component;          // for Float: registered component type name
    std::string field;              // for Float: field name
    std::vector<AnimationKey> keys; // in time order, at least one

    // The track's value at `time` (clamped to the key range), in the key's slot.
    AnimationKey sample(float time) const;
};

struct AnimationCue {
    float time = 0;   // seconds from the clip start
    std::string call; // operation name
    OpArg arg;        // none, int, float or string
};

struct AnimationClip {
    std::string name;
    std::string source; // file (or node) it came from, for messages
    WrapMode wrap = WrapMode::Once;
    float length = 0; // seconds; the last key or cue time
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationCue> cues; // in time order
};

using ClipPtr = std::shared_ptr<const AnimationClip>;

// Checks a clip built in code or parsed: finite values, keys in time order, no negative time,
// a field name for Float tracks. Sets `length`, sorts the cues. False with `error` set.
bool finish_clip(AnimationClip& clip, std::string& error);

// Parses the clips of one JSON document. `source` names it in messages. Refused clips are
// logged and left out; a document that does not parse at all logs once and gives none.
std::vector<ClipPtr> parse_clips(std::string_view json_text, std::string_view source);

// Reads a clip file; a missing or unreadable file is logged and gives none.
std::vector<ClipPtr> load_clip_file(const std::string& path);

const char* wrap_mode_name(WrapMode mode);

} // namespace eng
