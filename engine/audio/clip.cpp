/*
 * Checks raw PCM samples and wraps them in a shared clip that becomes read-only once returned.
 */
#include "engine/audio/clip.h"

#include "engine/core/log.h"

#include <cmath>

namespace eng {

AudioClip make_clip(std::string name, std::vector<float> samples, int channels, int sample_rate) {
    const char* problem = nullptr;
    // Tested first because the frame check below takes a remainder by the channel count, which
    // must not be 0; five stereo samples leave 5 % 2 = 1 and are refused.
    if (channels != 1 && channels != 2)
        problem = "channel count must be 1 or 2";
    else if (samples.empty())
        problem = "no samples (zero-length clip)";
    else if (samples.size() % size_t(channels) != 0)
        problem = "sample count not a whole number of frames";
    else if (sample_rate < 8000 || sample_rate > 192000)
        problem = "sample rate outside 8000..192000 Hz";
    else {
        // One NaN would spread through the mixer's sum and pass its final clamp, as comparisons
        // with NaN are false.
        for (float s : samples)
            if (!std::isfinite(s)) {
                problem = "a sample is not a finite number";
                break;
            }
    }
    if (problem) {
        log_warn("audio: clip '", name, "' refused: ", problem);
        return nullptr;
    }
    auto clip = std::make_shared<ClipData>();
    clip->name = std::move(name);
    clip->samples = std::move(samples);
    clip->channels = channels;
    clip->sample_rate = sample_rate;
    return clip;
}

} // namespace eng
