// Scene files (content/scenes/<Name>.json): the input is a scene file the booted game loads
// (Engine::load_scene_now: read, checked, built, made live) and runs for one frame.
#include "fuzz/common.h"

FUZZ_BOOT_BEFORE_INPUTS

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::play_scene(fuzz::text(data, size));
    return 0;
}
