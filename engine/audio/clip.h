// Audio clips: immutable float PCM shared between the main thread and the mixer.
//
// A clip is made once (synthesised at start-up or built by a test) and never changes; the
// main thread hands `AudioClip` (a shared pointer to const data) to the audio service, which
// keeps a reference for as long as any voice plays it, so the mixing thread only ever reads
// through a plain pointer and never drops the last reference.
//
// What it does not do: decode files or resample at load time; the mixer resamples on the fly.
//
//   std::vector<float> pcm(4800, 0.25f);
//   eng::AudioClip c = eng::make_clip("beep", std::move(pcm), 1, 48000);   // null when bad
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace eng {

struct ClipData {
    std::string name;
    std::vector<float> samples; // interleaved when stereo, nominally in [-1, 1]
    int channels = 1;           // 1 or 2
    int sample_rate = 48000;    // frames per second

    size_t frames() const { return channels > 0 ? samples.size() / size_t(channels) : 0; }
    double length_seconds() const { return sample_rate > 0 ? double(frames()) / sample_rate : 0; }
};

using AudioClip = std::shared_ptr<const ClipData>;

// Builds a clip, or refuses (null, logged with the name and the reason) when it is empty, has
// a channel count other than 1 or 2, a sample count that does not divide by it, a sample rate
// outside 8000..192000 Hz, or a value that is not finite.
AudioClip make_clip(std::string name, std::vector<float> samples, int channels = 1,
                    int sample_rate = 48000);

} // namespace eng
