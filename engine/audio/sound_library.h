// SoundLibrary: synthesises every recipe of a folder into named clips at start-up.
//
// Each `<name>.json` in the folder is one recipe (see synth.h); the clip is named after the
// file. A bad recipe is reported (log line and `errors()`, with the file and the field) and
// skipped; the others still load. Recipes are rendered on several threads; the result does
// not depend on how many.
//
//   SoundLibrary lib;
//   lib.load_folder(std::string(SNIPER_CONTENT_DIR) + "/sounds");
//   AudioClip shot = lib.find("rifle_shot");
//
// What it does not do: watch files, or load anything but recipes.
#pragma once

#include "engine/audio/clip.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class SoundLibrary {
public:
    // Loads every *.json of `folder` (in name order); returns how many clips it made.
    int load_folder(const std::string& folder);
    // Loads one recipe file under its file name; false (reported) when it is bad.
    bool load_file(const std::string& path);

    AudioClip find(std::string_view name) const;
    const std::map<std::string, AudioClip, std::less<>>& clips() const { return clips_; }
    // "<file>: <field>: <problem>" for each recipe that was skipped.
    const std::vector<std::string>& errors() const { return errors_; }

private:
    std::map<std::string, AudioClip, std::less<>> clips_;
    std::vector<std::string> errors_;
};

} // namespace eng
