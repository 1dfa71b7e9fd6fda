// The project settings (content/settings.json): the input is settings.json of a content
// folder otherwise the shipped one, and the game boots on it headless (the content library's
// scene list, the physics settings, the ad network and the other game services read it).
// Sounds and animation clips are left out of that folder: boot reads them from elsewhere and
// rendering every sound for each input would leave no time for anything else.
#include "fuzz/common.h"

namespace fs = std::filesystem;

namespace {

fs::path make_root() {
    const fs::path root = fuzz::scratch("settings-root");
    for (const char* entry : {"input.json", "scenes", "prefabs", "levels", "localization"})
        fs::create_symlink(fuzz::content_dir() / entry, root / entry);
    fs::create_directories(root / "sounds");
    fs::create_directories(root / "anims");
    return root;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    static const fs::path root = make_root();
    static const fs::path data_dir = fuzz::scratch("settings-data");
    fuzz::write_file(root / "settings.json", data, size);
    std::string error;
    auto game = eng::boot({.data_dir = data_dir, .content_dir = root, .headless = true}, error);
    if (game) game->engine->frame(1 / 60.0);
    return 0;
}
