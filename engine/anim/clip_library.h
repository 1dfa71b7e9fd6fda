// Clip library: the shared clips of a content folder, by name.
//
// `load_folder` reads every *.json file of a folder (in name order, so the result does not
// depend on the file system) and keeps each clip under its name; a name met twice keeps the
// first clip and logs the second. Players refer to library clips by name (see animation.h).
// Inline clips (JSON text in a component field) are parsed once per distinct text and shared.
//
//   ClipLibrary lib;
//   lib.load_folder(content_dir + "/anims");
//   if (ClipPtr c = lib.find("DoorOpen")) { ... }
//
// What it does not do: watch files, or unload clips a player still holds (clips are shared).
#pragma once

#include "engine/anim/clip.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace eng {

class ClipLibrary {
public:
    // Loads every *.json in `folder`; returns the number of clips added. A missing folder is
    // logged and adds none.
    int load_folder(const std::string& folder);
    // Adds a clip under its name; false (logged) when the name is taken.
    bool add(const ClipPtr& clip);
    // Null when there is no clip of that name.
    ClipPtr find(std::string_view name) const;
    std::vector<std::string> names() const; // sorted
    size_t size() const { return clips_.size(); }

    // The clips of an inline JSON text, parsed at the first request and shared after.
    const std::vector<ClipPtr>& inline_clips(const std::string& json_text, std::string_view source);

private:
    std::unordered_map<std::string, ClipPtr> clips_;
    std::unordered_map<std::string, std::vector<ClipPtr>> inline_;
};

} // namespace eng
