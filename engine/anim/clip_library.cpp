/*
 * Holds shared clips in two separate maps: one by clip name, filled from a folder or by add, and
 * one by the full JSON text of inline clips. Inline clips do not enter the name map, so find and
 * names do not see them.
 */
#include "engine/anim/clip_library.h"

#include "engine/core/log.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace eng {

namespace fs = std::filesystem;

int ClipLibrary::load_folder(const std::string& folder) {
    std::error_code ec;
    // A path that exists but is not a folder takes this branch too.
    if (!fs::is_directory(folder, ec)) {
        log_warn("anim: clip folder ", folder, " does not exist; no library clips loaded");
        return 0;
    }
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file(ec) && entry.path().extension() == ".json")
            files.push_back(entry.path());
    if (ec) log_warn("anim: listing ", folder, " failed: ", ec.message());
    // The order settles who wins a shared name: a clip in a.json beats its namesake in b.json.
    std::sort(files.begin(), files.end());
    int added = 0;
    for (const fs::path& f : files)
        for (ClipPtr& c : load_clip_file(f.string()))
            if (add(c)) ++added;
    return added;
}

bool ClipLibrary::add(const ClipPtr& clip) {
    if (!clip) return false;
    auto [it, inserted] = clips_.emplace(clip->name, clip);
    if (!inserted) {
        log_warn("anim: clip '", clip->name, "' from ", clip->source,
                 " ignored: the name is taken by ", it->second->source);
        return false;
    }
    return true;
}

ClipPtr ClipLibrary::find(std::string_view name) const {
    auto it = clips_.find(std::string(name));
    return it == clips_.end() ? nullptr : it->second;
}

std::vector<std::string> ClipLibrary::names() const {
    std::vector<std::string> out;
    out.reserve(clips_.size());
    for (const auto& [name, clip] : clips_)
        out.push_back(name);
    std::sort(out.begin(), out.end());
    return out;
}

const std::vector<ClipPtr>& ClipLibrary::inline_clips(const std::string& json_text,
                                                      std::string_view source) {
    // A text that fails to parse is cached as an empty list, so its errors are logged once. The
    // source of the first request is the one that sticks. The returned reference survives later
    // insertions, because an unordered_map does not move its elements when it grows.
    auto it = inline_.find(json_text);
    if (it == inline_.end()) it = inline_.emplace(json_text, parse_clips(json_text, source)).first;
    return it->second;
}

} // namespace eng
