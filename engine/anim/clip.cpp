/*
 * Turns JSON text into shared, read-only animation clips and evaluates a track at a given time. A
 * file's text goes to parse_clips, which builds one clip per JSON object through helpers that
 * throw ClipError, then has finish_clip check it before it is shared. A throw ends that one clip:
 * the loop logs it and goes on to the next. AnimationTrack::sample leans on what finish_clip
 * established, namely finite values and key times that do not decrease, so a clip built in code
 * needs finish_clip before it is sampled.
 */
#include "engine/anim/clip.h"

#include "engine/content/json_read.h"
#include "engine/core/log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace eng {

using nlohmann::json;

// These strings are also the spellings wrap() accepts when it reads a clip, so changing one
// changes which content files load.
const char* wrap_mode_name(WrapMode mode) {
    switch (mode) {
    case WrapMode::Once:
        return "once";
    case WrapMode::Loop:
        return "loop";
    case WrapMode::PingPong:
        return "ping_pong";
    case WrapMode::ClampForever:
        return "clamp_forever";
    }
    return "once";
}

// Finds the two keys around the time, turns the position between them into a weight and blends the
// one slot the property uses. A track without keys gives a default key.
AnimationKey AnimationTrack::sample(float time) const {
    if (keys.empty()) return {};
    if (time <= keys.front().time) return keys.front();
    // Together with the check on the first key this covers a track with one key. Past both checks
    // the time lies strictly inside the range, so the search below finds neither the first key nor
    // the end, and both neighbours exist.
    if (time >= keys.back().time) return keys.back();
    // First key strictly after `time`; the one before it starts the segment.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const AnimationKey& k) { return t < k.time; });
    const AnimationKey& a = *(next - 1);
    const AnimationKey& b = *next;
    // The divisor is above zero even when keys share a time, because b lies strictly after the
    // time and a does not. With keys at 0, 1, 1 and 2 and time 1, b is the key at 2 and a is the
    // second key at 1, so the later of two equal keys wins.
    float u = (time - a.time) / (b.time - a.time);
    // The active flag is held whatever ease its key carries, so a track built in code cannot yield
    // a half-active value. For Smooth, a weight of 0.25 becomes 0.0625 * 2.5 = 0.156, a slow start
    // mirrored by a slow end.
    if (a.ease == KeyEase::Step || property == TrackProperty::Active)
        u = 0;
    else if (a.ease == KeyEase::Smooth)
        u = u * u * (3 - 2 * u);
    // Starting from a copy of the earlier key keeps its ease and the slots this property does not
    // blend. For a rotation track, vec is therefore still that key's Euler angles, and rot is the
    // sampled result.
    AnimationKey out = a;
    out.time = time;
    switch (property) {
    case TrackProperty::Position:
    case TrackProperty::Scale:
        out.vec = glm::mix(a.vec, b.vec, u);
        break;
    case TrackProperty::Rotation:
        out.rot = glm::slerp(a.rot, b.rot, u);
        break; // shortest way round
    case TrackProperty::Active:
    case TrackProperty::Float:
        out.scalar = a.scalar + (b.scalar - a.scalar) * u;
        break;
    }
    return out;
}

namespace {

bool finite(float v) {
    return std::isfinite(v);
}

std::string key_where(size_t track, size_t key) {
    return str("track ", track, " key ", key);
}

} // namespace

// Checks the tracks, then the cues, and stops at the first problem. The cue order and the length
// are written after the last check, so a refused clip keeps the ones it came with; error is left
// alone on success.
bool finish_clip(AnimationClip& clip, std::string& error) {
    float length = 0;
    for (size_t ti = 0; ti < clip.tracks.size(); ++ti) {
        const AnimationTrack& t = clip.tracks[ti];
        if (t.keys.empty()) {
            error = str("track ", ti, " has no keys");
            return false;
        }
        if (t.property == TrackProperty::Float && (t.component.empty() || t.field.empty())) {
            error = str("track ", ti, " needs a 'Type.field' property");
            return false;
        }
        for (size_t ki = 0; ki < t.keys.size(); ++ki) {
            const AnimationKey& k = t.keys[ki];
            // Every slot of the key is tested, not just the one its property uses, so a stray NaN
            // in an unused slot also refuses the clip.
            if (!finite(k.time) || !is_finite(k.vec) || !finite(k.scalar) || !finite(k.rot.w) ||
                !finite(k.rot.x) || !finite(k.rot.y) || !finite(k.rot.z)) {
                error = key_where(ti, ki) + ": value is NaN or infinite";
                return false;
            }
            if (k.time < 0) {
                error = key_where(ti, ki) + ": negative time";
                return false;
            }
            // Equal times pass: two keys at the same moment make the value jump there. The search
            // in sample needs this order.
            if (ki > 0 && k.time < t.keys[ki - 1].time) {
                error = key_where(ti, ki) + ": keys out of time order";
                return false;
            }
        }
        // The order check above makes the last key the latest one of the track.
        length = std::max(length, t.keys.back().time);
    }
    for (size_t ci = 0; ci < clip.cues.size(); ++ci) {
        const AnimationCue& c = clip.cues[ci];
        if (!finite(c.time) || c.time < 0) {
            error = str("cue ", ci, ": time is negative, NaN or infinite");
            return false;
        }
        // An argument may hold nothing, an int, a float or a string; the float is the one that can
        // be non-finite.
        if (const float* f = std::get_if<float>(&c.arg); f && !finite(*f)) {
            error = str("cue ", ci, ": argument is NaN or infinite");
            return false;
        }
        if (c.call.empty()) {
            error = str("cue ", ci, ": no operation to call");
            return false;
        }
        // A cue can outlast the keys: with the last key at 0.5 and a cue at 0.8, the length is
        // 0.8.
        length = std::max(length, c.time);
    }
    // A stable sort keeps cues that share a time in the order they were written.
    std::stable_sort(clip.cues.begin(), clip.cues.end(),
                     [](const AnimationCue& a, const AnimationCue& b) { return a.time < b.time; });
    clip.length = length;
    return true;
}

namespace {

// Parse failures inside one clip; the message says where.
struct ClipError {
    std::string what;
};

// Tests the type before converting, so a string or a boolean gets a different message from a
// number outside the allowed range.
float number(const json& j, const std::string& where) {
    float v = 0;
    if (!j.is_number()) throw ClipError{where + ": expected a number"};
    if (!json_to_float(j, -kMaxContentFloat, kMaxContentFloat, v))
        throw ClipError{where + ": value is NaN or infinite, or beyond 1e18"};
    return v;
}

Vec3 vec3(const json& j, const std::string& where) {
    // The size is tested before the elements are read, because indexing a const json array past
    // its end is undefined.
    if (!j.is_array() || j.size() != 3) throw ClipError{where + ": expected [x, y, z]"};
    return {number(j[0], where), number(j[1], where), number(j[2], where)};
}

KeyEase ease(const json& j, const std::string& where) {
    if (!j.is_string()) throw ClipError{where + ": ease must be a string"};
    const std::string s = j.get<std::string>();
    if (s == "linear") return KeyEase::Linear;
    if (s == "smooth") return KeyEase::Smooth;
    if (s == "step") return KeyEase::Step;
    throw ClipError{where + ": unknown ease '" + s + "' (linear, smooth, step)"};
}

WrapMode wrap(const json& j) {
    if (!j.is_string()) throw ClipError{"wrap must be a string"};
    const std::string s = j.get<std::string>();
    // Matching against wrap_mode_name keeps the spelling in one place. A new mode has to be added
    // to this list as well, or files cannot name it.
    for (WrapMode m : {WrapMode::Once, WrapMode::Loop, WrapMode::PingPong, WrapMode::ClampForever})
        if (s == wrap_mode_name(m)) return m;
    throw ClipError{"unknown wrap '" + s + "' (once, loop, ping_pong, clamp_forever)"};
}

void read_property(const std::string& p, AnimationTrack& t, const std::string& where) {
    if (p == "position")
        t.property = TrackProperty::Position;
    else if (p == "rotation")
        t.property = TrackProperty::Rotation;
    else if (p == "scale")
        t.property = TrackProperty::Scale;
    else if (p == "active")
        t.property = TrackProperty::Active;
    else if (const size_t dot = p.find('.');
             dot != std::string::npos && dot > 0 && dot + 1 < p.size()) {
        // The split is at the first dot, and both sides must be non-empty: "Light.intensity" gives
        // "Light" and "intensity", "A.b.c" gives "A" and "b.c", while ".x" and "x." are refused.
        t.property = TrackProperty::Float;
        t.component = p.substr(0, dot);
        t.field = p.substr(dot + 1);
    } else {
        throw ClipError{where + ": unknown property '" + p +
                        "' (position, rotation, scale, active or Type.field)"};
    }
}

// Reduces the object form and the list form to three pointers, then reads both the same way. The
// pointers refer into j, and a missing part leaves its pointer null, so one check covers all
// malformed keys.
AnimationKey read_key(const json& j, TrackProperty prop, const std::string& where) {
    const json* t = nullptr;
    const json* v = nullptr;
    const json* e = nullptr;
    if (j.is_object()) {
        if (j.contains("t")) t = &j["t"];
        if (j.contains("v")) v = &j["v"];
        if (j.contains("ease")) e = &j["ease"];
    } else if (j.is_array() && (j.size() == 2 || j.size() == 3)) {
        t = &j[0];
        v = &j[1];
        if (j.size() == 3) e = &j[2];
    }
    if (!t || !v) throw ClipError{where + ": a key is {\"t\": ..., \"v\": ...} or [t, v]"};
    AnimationKey k;
    k.time = number(*t, where);
    if (e) k.ease = ease(*e, where);
    switch (prop) {
    case TrackProperty::Position:
    case TrackProperty::Scale:
        k.vec = vec3(*v, where);
        break;
    case TrackProperty::Rotation:
        k.vec = vec3(*v, where);
        // The Euler angles stay in vec next to the quaternion made from them; sample blends the
        // quaternion.
        k.rot = quat_from_euler(k.vec);
        break;
    case TrackProperty::Active:
        // Accepts true and false or any number, and stores just 0 or 1: a value of 0.5 counts as
        // active.
        if (v->is_boolean())
            k.scalar = v->get<bool>() ? 1.0f : 0.0f;
        else
            k.scalar = number(*v, where) != 0 ? 1.0f : 0.0f;
        // Overrides an ease given in the file. That ease was still parsed above, so a misspelt one
        // refuses the clip even on an active track.
        k.ease = KeyEase::Step;
        break;
    case TrackProperty::Float:
        k.scalar = number(*v, where);
        break;
    }
    return k;
}

AnimationCue read_cue(const json& j, const std::string& where) {
    if (!j.is_object() || !j.contains("t") || !j.contains("call") || !j["call"].is_string())
        throw ClipError{where + ": a cue is {\"t\": seconds, \"call\": \"Operation\"}"};
    AnimationCue c;
    c.time = number(j["t"], where);
    c.call = j["call"].get<std::string>();
    if (j.contains("arg")) {
        const json& a = j["arg"];
        int i = 0;
        // A whole number must fit an int and is not turned into a float when it does not, so
        // 3000000000 is refused. The JSON spelling picks the type: 1 is stored as an int, 1.0 as a
        // float. A null argument counts as none, and a boolean is refused.
        if (a.is_number_integer() &&
            !json_to_int(a, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), i))
            throw ClipError{where + ": cue argument out of range"};
        if (a.is_number_integer())
            c.arg = i;
        else if (a.is_number())
            c.arg = number(a, where);
        else if (a.is_string())
            c.arg = a.get<std::string>();
        else if (!a.is_null())
            throw ClipError{where + ": cue argument must be a number or a string"};
    }
    return c;
}

// Checks the JSON shape and converts the values; time order and negative times are left to
// finish_clip. Tracks and cues are both optional, so a clip with just a name gets through and ends
// up with zero length.
AnimationClip read_clip(const json& j) {
    if (!j.is_object()) throw ClipError{"a clip must be an object"};
    AnimationClip clip;
    if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty())
        throw ClipError{"a clip needs a non-empty \"name\""};
    clip.name = j["name"].get<std::string>();
    if (j.contains("wrap")) clip.wrap = wrap(j["wrap"]);
    if (j.contains("tracks")) {
        const json& tracks = j["tracks"];
        if (!tracks.is_array()) throw ClipError{"\"tracks\" must be a list"};
        for (size_t ti = 0; ti < tracks.size(); ++ti) {
            const json& tj = tracks[ti];
            const std::string where = str("track ", ti);
            if (!tj.is_object()) throw ClipError{where + ": must be an object"};
            AnimationTrack t;
            if (tj.contains("path")) {
                if (!tj["path"].is_string()) throw ClipError{where + ": path must be a string"};
                t.path = tj["path"].get<std::string>();
            }
            if (!tj.contains("property") || !tj["property"].is_string())
                throw ClipError{where + ": needs a \"property\""};
            // The property has to be known before the keys are read, since it decides whether
            // read_key expects three numbers, one number or a flag.
            read_property(tj["property"].get<std::string>(), t, where);
            if (!tj.contains("keys") || !tj["keys"].is_array() || tj["keys"].empty())
                throw ClipError{where + ": needs a non-empty \"keys\" list"};
            const json& keys = tj["keys"];
            for (size_t ki = 0; ki < keys.size(); ++ki)
                t.keys.push_back(read_key(keys[ki], t.property, key_where(ti, ki)));
            clip.tracks.push_back(std::move(t));
        }
    }
    if (j.contains("cues")) {
        const json& cues = j["cues"];
        if (!cues.is_array()) throw ClipError{"\"cues\" must be a list"};
        for (size_t ci = 0; ci < cues.size(); ++ci)
            clip.cues.push_back(read_cue(cues[ci], str("cue ", ci)));
    }
    return clip;
}

// " in clip 'X'" for the last clip name given before `byte`, so a file refused for a bad
// number still says which clip to fix; "" when none is found.
std::string clip_near(std::string_view text, size_t byte) {
    if (byte == std::string_view::npos) return "";
    const std::string_view head = text.substr(0, std::min(byte, text.size()));
    // A plain text search, because the document did not parse and there is no tree to ask. The
    // name has to be closed before the failing byte: text cut off inside the name yields "".
    size_t at = head.rfind("\"name\"");
    if (at == std::string_view::npos) return "";
    at = head.find(':', at);
    if (at == std::string_view::npos) return "";
    const size_t open = head.find('"', at);
    if (open == std::string_view::npos) return "";
    const size_t close = head.find('"', open + 1);
    if (close == std::string_view::npos) return "";
    return " in clip '" + std::string(head.substr(open + 1, close - open - 1)) + "'";
}

} // namespace

std::vector<ClipPtr> parse_clips(std::string_view text, std::string_view source) {
    std::vector<ClipPtr> out;
    json doc;
    // Depth is measured on the raw text, so a document over the limit is refused before a tree is
    // built from it.
    if (json_nesting_depth(text, kMaxJsonDepth) > kMaxJsonDepth) {
        log_error("anim: ", source, ": nested deeper than ", kMaxJsonDepth,
                  " levels; no clips loaded from it");
        return out;
    }
    try {
        doc = json::parse(text);
    } catch (const json::exception& e) {
        // NaN and Infinity are syntax errors with a position; a number too large for a double
        // (1e999) is reported without one, but quotes the number, which locates it.
        size_t byte = std::string_view::npos;
        if (const auto* pe = dynamic_cast<const json::parse_error*>(&e)) {
            byte = pe->byte;
        } else {
            const std::string_view what = e.what();
            const size_t open = what.find('\'');
            const size_t close = open == std::string_view::npos ? open : what.find('\'', open + 1);
            if (close != std::string_view::npos)
                byte = text.find(what.substr(open + 1, close - open - 1));
        }
        log_error("anim: ", source, ": not valid JSON", clip_near(text, byte), " (", e.what(),
                  "); no clips loaded from it");
        return out;
    }
    const json* list = &doc;
    // Three shapes are accepted: an object with "clips", a bare list of clips, and a single clip
    // object. The item pointers refer into doc, which stays unchanged until the loop below is
    // done.
    if (doc.is_object() && doc.contains("clips")) list = &doc["clips"];
    std::vector<const json*> items;
    if (list->is_array()) {
        for (const json& c : *list)
            items.push_back(&c);
    } else if (list->is_object()) {
        items.push_back(list);
    } else {
        log_error("anim: ", source, ": expected a clip object or {\"clips\": [...]}");
        return out;
    }
    for (size_t i = 0; i < items.size(); ++i) {
        const json& cj = *items[i];
        // A clip without a usable name is reported by its position counted from 0, so the first
        // one is "#0".
        std::string name = str("#", i);
        if (cj.is_object() && cj.contains("name") && cj["name"].is_string())
            name = cj["name"].get<std::string>();
        try {
            AnimationClip clip = read_clip(cj);
            clip.source = std::string(source);
            std::string error;
            if (!finish_clip(clip, error)) throw ClipError{error};
            // Zero length is a warning and not a refusal: the clip is still added to the result.
            if (clip.length <= 0)
                log_warn("anim: ", source, ": clip '", name,
                         "' has zero length; it poses once and ends");
            out.push_back(std::make_shared<const AnimationClip>(std::move(clip)));
        } catch (const ClipError& e) {
            log_error("anim: ", source, ": clip '", name, "' refused: ", e.what);
        } catch (const json::exception& e) {
            log_error("anim: ", source, ": clip '", name, "' refused: ", e.what());
        }
    }
    return out;
}

std::vector<ClipPtr> load_clip_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log_error("anim: cannot read clip file ", path);
        return {};
    }
    std::ostringstream text;
    // The text is read whole. It outlives the parse call, and the clips keep their own copies of
    // their strings, so nothing refers to it afterwards.
    text << in.rdbuf();
    return parse_clips(text.str(), path);
}

} // namespace eng
