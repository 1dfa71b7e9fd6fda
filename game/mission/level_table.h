// Level tables: what the level builders of the gameplay scenes share.
//
// What it does: reads a level table's text from inside the content folder (a path that leaves
// it is refused), reads an [x, z] pair of metres, and lights a level by a named look (sun,
// sky, ambient, fog), so every scene's levels are lit from one table of looks.
//
// What it does not do: know a table's schema (each builder reads its own entries).
//
//   std::string text, error;
//   if (!level_table::read_text(engine(), levelsFile, text, error)) return fail(error);
//   level_table::apply_light(engine(), env, "dusk", 120, 900);
#pragma once

#include "engine/content/json_read.h"
#include "engine/core/math.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <vector>

namespace eng {
class Engine;
class JsonFields;
class SceneEnvironment;
class Terrain;
} // namespace eng

namespace level_table {

// Reads a table {"levels": [entry, ...]} whose entries each carry their own level index:
// `read(json, where, entry, error)` reads one (false with `error` set), and the entry's `index`
// (checked by `read` to lie in 0..count-1) places it. An index given twice is refused. `out`
// holds `count` entries by index; an index the table lacks keeps a default entry (index -1).
template <class Entry, class Read>
bool read_by_index(const std::string& text, const std::string& file, int count,
                   std::vector<Entry>& out, std::string& error, Read read) {
    out.clear();
    nlohmann::json doc;
    if (!eng::json_parse(text, file, doc, error)) return false;
    eng::JsonFields top(doc, file, error);
    top.only({"levels", "comment"});
    const nlohmann::json* levels =
        top.array("levels", static_cast<size_t>(count), eng::JsonFields::Required);
    if (!levels) return false;
    std::vector<Entry> byIndex(static_cast<size_t>(count));
    for (size_t i = 0; i < levels->size(); ++i) {
        Entry entry;
        const std::string where = file + ": levels[" + std::to_string(i) + "]";
        if (!read((*levels)[i], where, entry, error)) return false;
        if (byIndex[static_cast<size_t>(entry.index)].index >= 0) {
            error = where + ": level index " + std::to_string(entry.index) + " is given twice";
            return false;
        }
        byIndex[static_cast<size_t>(entry.index)] = std::move(entry);
    }
    out = std::move(byIndex);
    return true;
}

inline constexpr float kMaxCoordinate = 5000; // metres from the terrain's centre, either way

// The names `apply_light` knows: Mountain's "day", "afternoon", "dusk"; the desert's
// "desert_day" (ochre haze) and "desert_evening"; the base's "base_dusk"; the zombie town's
// "night" (cold moonlight) and "night_fires" (a lower moon, the glow of burning ruins).
inline constexpr const char* kLights[] = {"day",        "afternoon",      "dusk",
                                          "desert_day", "desert_evening", "base_dusk",
                                          "night",      "night_fires"};

// The text of `file` (relative, inside the content folder); false with `error` naming it.
bool read_text(eng::Engine& engine, const std::string& file, std::string& text, std::string& error);

// [x, z, ...]: exactly `size` elements, the first two coordinates within kMaxCoordinate.
bool read_xz(const nlohmann::json& a, size_t size, eng::Vec3& out);

// The level's "start": [x, z, yaw] (metres, degrees); required. False (and `f` failed) when
// missing or out of range.
bool read_start(eng::JsonFields& f, eng::Vec3& start, float& yaw);

// The optional "fog": [start, end] metres with start < end; unchanged when missing.
bool read_fog(eng::JsonFields& f, float& start, float& end);

// Whether the ground stays `clearance` metres below the line from `eye` to `target`, sampled
// every `step` metres (a null terrain is flat ground at 0).
bool ground_clears(const eng::Terrain* terrain, eng::Vec3 eye, eng::Vec3 target, float clearance,
                   float step);

// Sun, sky, ambient and fog of the named look (an unknown name lights as "day"), on the
// scene's environment and its directional light.
void apply_light(eng::Engine& engine, eng::SceneEnvironment* env, const std::string& light,
                 float fog_start, float fog_end);

} // namespace level_table
