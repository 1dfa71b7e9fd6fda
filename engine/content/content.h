// Content: scenes and prefabs from JSON files, and the project settings.
//
// `ContentLibrary` reads `<root>/settings.json` (scene list with build indices, project
// settings), scenes from `<root>/scenes/<Name>.json` and prefabs from
// `<root>/prefabs/<Name>.json`, and is the engine's ContentSource. A scene file:
//
//   { "nodes": [
//       { "name": "Player", "tag": "Player", "layer": 11, "active": true,
//         "position": [0, 1, 0], "rotation": [0, 90, 0], "scale": 1,
//         "components": [ { "type": "FPSPlayer", "hitPoints": 100,
//                           "weaponCamera": "Player/Weapon Camera" } ],
//         "children": [ ... ] },
//       { "prefab": "Deer", "name": "Deer 1", "position": [40, 0, 12],
//         "overrides": { "": { "AnimalHandler": { "speed": 3 } },
//                        "Body/Head": { "active": false } } } ] }
//
// Values: numbers, booleans, strings; vectors as arrays; rotations as Euler degrees [x, y, z]
// or a quaternion [x, y, z, w]; colours as [r, g, b(, a)] or "#rrggbb(aa)"; enums by name;
// references to nodes or components as paths (from the scene's roots in a scene file, from
// the prefab's root in a prefab file, "." is that root); prefabs by name; lists as arrays.
//
// A file that does not parse, names an unknown component or field, gives a value of the wrong
// type, a dangling reference or a cyclic prefab is refused as a whole, with one message naming
// the file, the node path and the field. Nothing is ever half-loaded. Files nested deeper
// than 256 arrays and objects, and children nested deeper than 64 levels, are refused too.
#pragma once

#include "engine/core/engine.h"

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace eng {

struct SceneEntry {
    std::string name;
    int build_index = -1;
};

class ContentLibrary final : public ContentSource {
public:
    // Reads settings.json under `root`. On error `ok()` is false and `error()` says why.
    ContentLibrary(std::filesystem::path root, const TypeRegistry& types);
    ~ContentLibrary() override;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    const std::filesystem::path& root() const { return root_; }
    const std::vector<SceneEntry>& scenes() const { return scenes_; }
    // The whole settings file (an empty object when it had none).
    const nlohmann::json& settings() const;

    // ContentSource
    int scene_count() const override { return static_cast<int>(scenes_.size()); }
    std::string scene_name(int build_index) const override;
    int scene_index(std::string_view name) const override;
    std::shared_ptr<const void> prepare_scene(std::string_view name, std::string& error) override;
    bool build_scene(const std::shared_ptr<const void>& prepared, Scene& scene,
                     std::string& error) override;
    Node* build_prefab(std::string_view name, Scene& scene, Node* parent,
                       std::string& error) override;

    // A file named by content (a level table, a data file): `relative` to the content folder,
    // '/'-separated, every part a plain name ("levels/mountain.json"). Absolute paths, empty
    // parts, "." and ".." and hidden names are refused, so content never reaches outside its
    // folder. False with `error` saying why; `out` is then unchanged.
    bool content_file(std::string_view relative, std::filesystem::path& out,
                      std::string& error) const;

    // Parses and checks scene JSON text (tests and tools); `file` names it in messages.
    std::shared_ptr<const void> prepare_text(const std::string& text, const std::string& file,
                                             std::string& error);

    // The default content folder: $SNIPER_CONTENT_DIR, else next to the executable
    // (<exe>/../../../content or <exe>/../share/sniper/content), else the source tree's.
    static std::filesystem::path default_root();

private:
    struct Prefab;
    std::shared_ptr<const Prefab> prefab(const std::string& name, std::string& error);

    std::filesystem::path root_;
    const TypeRegistry& types_;
    std::string error_;
    std::vector<SceneEntry> scenes_;
    std::unique_ptr<nlohmann::json> settings_;
    std::mutex prefab_mutex_; // prepare_scene runs on worker threads
    std::map<std::string, std::shared_ptr<const Prefab>, std::less<>> prefabs_;
};

} // namespace eng
