// Prefab files (content/prefabs/<Name>.json): the input is the file of prefab "Fuzz", beside
// every shipped prefab, instanced by a scene the booted game loads and runs for one frame.
// A fresh content library each time, since a library keeps the prefabs it has read.
#include "fuzz/common.h"

FUZZ_BOOT_BEFORE_INPUTS

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::Game& g = fuzz::game();
    fuzz::write_file(fuzz::fuzz_root() / "prefabs" / "Fuzz.json", data, size);
    eng::ContentLibrary lib(fuzz::fuzz_root(), g.engine->types());
    fuzz::play_scene(R"({"nodes": [{"prefab": "Fuzz", "name": "Instance"}]})", 1, &lib);
    return 0;
}
