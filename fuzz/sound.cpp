// Sound recipes (content/sounds/<name>.json): synthesised as SoundLibrary's workers do.
#include "fuzz/common.h"

#include "engine/audio/synth.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    std::string error;
    eng::synthesize(fuzz::text(data, size), "fuzz", error);
    return 0;
}
