// Mixer: sums the playing voices into interleaved float stereo at a fixed output rate.
//
// Runs on the audio thread (the device callback or the headless null sink calls `render`);
// everything else is for the main thread. The two sides share no locks: the main thread
// pushes `MixerCommand`s into a lock-free single-producer single-consumer queue, the mixer
// drains it at the start of every `render`, and reports each voice that ends through a second
// queue (`pop_event`). The audio clock is the count of frames rendered so far.
//
// A *source* is a slot of live parameters (volume, pitch, pan, spatial blend, distances,
// position, mute, pause, loop); a *voice* is one clip playing on a source. All voices of a
// source follow its parameters while they play, so muting or pausing a source covers its
// one-shots too. Pitch resamples by linear interpolation (pitch 0 holds the voice silently);
// gain changes are ramped over a few milliseconds so volume and pan moves do not click.
//
// What it does not do: allocate or free anything in `render`, own clips (the caller keeps a
// clip alive until the voice that plays it has ended), pick voices (the caller owns the voice
// and source numbering), or decide policy (refusals and logging belong to AudioService).
//
//   Mixer m({.voices = 64});
//   MixerCommand c; c.kind = MixerCommand::Kind::Play; c.index = 0; c.clip = clip.get(); m.push(c);
//   std::vector<float> out(2 * 512); m.render(out.data(), 512);
#pragma once

#include "engine/audio/clip.h"
#include "engine/audio/spsc_queue.h"
#include "engine/core/math.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace eng {

enum class Rolloff : int { Logarithmic, Linear };

// The live parameters of one source. Distances in metres, position in world space.
struct SourceParams {
    float volume = 1;         // 0..1
    float pitch = 1;          // playback speed factor, >= 0; 0 holds the voice silently
    float pan = 0;            // -1 left .. +1 right, the 2D part
    float spatial_blend = 0;  // 0 plain 2D .. 1 fully positioned in 3D
    float min_distance = 1;   // full volume up to here
    float max_distance = 500; // attenuation stops here
    Rolloff rolloff = Rolloff::Logarithmic;
    Vec3 position{0, 0, 0};
    bool mute = false;   // still plays and advances, silently
    bool paused = false; // holds every voice of the source where it is
    bool loop = false;   // the main voice wraps at its end
};

struct ListenerPose {
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
};

struct StereoGain {
    float left = 0, right = 0;
};

// Distance attenuation 0..1 for `distance` metres under the source's roll-off.
float distance_gain(const SourceParams& p, float distance);
// Left/right gain of a source for `volume_scale`, mixing the 2D pan with the direction and
// distance to the listener by the spatial blend. Centre pan is unity on both sides.
StereoGain source_gain(const SourceParams& p, float volume_scale, const ListenerPose& listener);

struct MixerCommand {
    enum class Kind : uint8_t { Params, Play, StopVoice, StopSource, Listener, MasterVolume };
    Kind kind = Kind::Params;
    uint32_t index = 0;      // source (Params, StopSource) or voice (Play, StopVoice)
    uint32_t generation = 0; // Play, StopVoice: the voice's use count, echoed in its end event
    uint32_t source = 0;     // Play: the source the voice follows
    const ClipData* clip = nullptr; // Play: kept alive by the caller until the voice ends
    int64_t start_frame = -1;       // Play: audio-clock frame to start on; < 0 or past = at once
    float volume_scale = 1;         // Play
    bool main = false;              // Play: the source's main voice (follows its loop flag)
    SourceParams params;            // Params
    ListenerPose listener;          // Listener
    float master = 1;               // MasterVolume
};

struct MixerEvent {
    uint32_t voice = 0;
    uint32_t generation = 0; // as given in the voice's Play command
};

struct MixerDesc {
    uint32_t voices = 64;   // voices that can play at once
    uint32_t sources = 512; // source slots
    size_t command_capacity = 4096;
    int sample_rate = 48000; // output frames per second
};

class Mixer {
public:
    explicit Mixer(const MixerDesc& desc = {});
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    const MixerDesc& desc() const { return desc_; }
    int sample_rate() const { return desc_.sample_rate; }

    // --- main thread ---
    // False when the command queue is full (the caller keeps the command and retries).
    bool push(const MixerCommand& command) { return commands_.push(command); }
    // The next voice that ended (finished, stopped, or refused), if any.
    bool pop_event(MixerEvent& event) { return events_.pop(event); }
    // The audio clock: frames rendered so far, and the same in seconds.
    uint64_t frames_mixed() const { return frames_mixed_.load(std::memory_order_acquire); }
    double clock_seconds() const { return double(frames_mixed()) / desc_.sample_rate; }
    uint32_t voices_playing() const { return voices_playing_.load(std::memory_order_relaxed); }

    // --- audio thread ---
    // Writes `frames` frames of interleaved stereo (2 * frames floats), every value.
    void render(float* interleaved_stereo, size_t frames);

private:
    struct Voice {
        const float* data = nullptr;
        uint64_t frames = 0;
        uint64_t pos = 0;      // read position, 32.32 fixed point in clip frames
        double rate_ratio = 1; // clip rate / output rate
        int64_t start_frame = -1;
        uint32_t source = 0;
        uint32_t generation = 0;
        float volume_scale = 1;
        float gain_l = 0, gain_r = 0; // gains reached so far (ramped towards the target)
        int channels = 1;
        bool active = false;
        bool main = false;
        bool gains_set = false;
    };

    void apply(const MixerCommand& c);
    void end_voice(uint32_t index);
    void mix_voice(uint32_t index, float* out, size_t frames);
    // Mixes frames [begin, end) of the block; false when the voice ran out.
    bool mix_segment(Voice& v, bool loop, uint64_t step, float* out, size_t begin, size_t end,
                     float dl, float dr);

    MixerDesc desc_;
    SpscQueue<MixerCommand> commands_;
    SpscQueue<MixerEvent> events_;
    std::vector<Voice> voices_;
    std::vector<SourceParams> sources_;
    ListenerPose listener_;
    float master_ = 1;
    int64_t clock_ = 0; // audio thread's own copy of the clock
    std::atomic<uint64_t> frames_mixed_{0};
    std::atomic<uint32_t> voices_playing_{0};
};

} // namespace eng
