// WAV writing: 16-bit PCM files of clips or mixed output, so a person can listen to them.
//
//   eng::write_wav("/tmp/rifle_shot.wav", *clip);     // false (logged) when it cannot write
//
// What it does not do: read WAV files; the game's sounds are synthesised.
#pragma once

#include "engine/audio/clip.h"

#include <cstddef>
#include <string>

namespace eng {

bool write_wav(const std::string& path, const float* samples, size_t frames, int channels,
               int sample_rate);
bool write_wav(const std::string& path, const ClipData& clip);

} // namespace eng
