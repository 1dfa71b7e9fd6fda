// AudioService: the main thread's side of audio. Owns the mixer, the clips by name, the
// sources and the output (a device callback, or the headless null sink).
//
// Sources and voices are named by generation-checked ids: an id of a destroyed source (or a
// voice that ended) reads as stale, and every operation on it is refused with a log line.
// Operations are staged and reach the mixer through its lock-free command queue when
// `flush` runs (every `end_frame`, and before the null sink mixes); a full queue keeps the
// rest for the next flush, so nothing is lost. What a source reports (`is_playing`) is the
// main thread's own view, true from `play` until its voices end or are stopped.
//
// The audio clock (`dsp_time`, seconds as a double) counts frames actually mixed. Headless,
// `end_frame` (or `advance`) mixes as many frames as the frame's real time covers, so the
// clock follows simulated time; `set_clock_frozen(true)` stops mixing and the clock stands
// still, as it does when an output device stalls. With a device the platform's callback
// pulls frames through `device_callback()`.
//
// Source semantics: `play` restarts the source's clip (its main voice) from the start and
// unpauses it; `play_one_shot` adds a voice over whatever plays; `play_scheduled` starts the
// main voice on an exact audio-clock frame (a past time plays at once); `stop` ends every
// voice of the source; `pause` holds all of them; a source muted or paused covers its
// one-shots too. Setting a *different* clip cuts what the source plays. Pitch 0 holds
// silently; pitch < 0 is refused; pitch above 8 is capped at 8.
//
// What it does not do: Doppler, reverb zones, streaming, decoding files. Destroy it only
// after the audio device was closed.
//
//   AudioService audio;                              // headless null sink
//   audio.load_sounds(std::string(SNIPER_CONTENT_DIR) + "/sounds");
//   SourceId s = audio.create_source();
//   audio.set_clip(s, "ui_click"); audio.play(s);
//   audio.advance(1 / 60.0);                         // or engine.frame(...) via end_frame
#pragma once

#include "engine/audio/clip.h"
#include "engine/audio/mixer.h"
#include "engine/core/handle.h"
#include "engine/core/subsystem.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Node;
class SoundLibrary;

struct SourceId {
    uint32_t index = 0;
    uint32_t generation = 0; // 0: the empty id
    explicit operator bool() const { return generation != 0; }
    friend bool operator==(SourceId, SourceId) = default;
};

struct VoiceId {
    uint32_t index = 0;
    uint32_t generation = 0;
    explicit operator bool() const { return generation != 0; }
    friend bool operator==(VoiceId, VoiceId) = default;
};

struct AudioServiceDesc {
    MixerDesc mixer;
    bool device_output = false; // a device callback pulls frames; end_frame does not mix
};

class AudioService final : public Subsystem {
public:
    static constexpr float kMaxPitch = 8;

    explicit AudioService(const AudioServiceDesc& desc = {});
    ~AudioService() override;
    AudioService(const AudioService&) = delete;
    AudioService& operator=(const AudioService&) = delete;

    // --- clips by name ---
    // Adds or replaces a clip under its own name. False (logged) for a null clip.
    bool add_clip(AudioClip clip);
    AudioClip find_clip(std::string_view name) const; // null when there is none, quietly
    AudioClip clip(std::string_view name) const;      // null and logged when there is none
    std::vector<std::string> clip_names() const;
    // Synthesises every recipe of `folder` (see sound_library.h); returns how many loaded.
    int load_sounds(const std::string& folder);
    // The same on worker threads: returns at once with the number of recipes found. A clip
    // of the folder that is asked for by name (`find_clip`, `clip`, `set_clip`) waits until
    // its recipe is rendered, so it is always there with the same samples as after
    // `load_sounds`; `clip_names` and a clip added under the same name wait as well. Frames
    // take the rest in once all is rendered (`end_frame`), reporting bad recipes then.
    int start_loading_sounds(const std::string& folder);
    // The same with a library whose background load was started elsewhere (before the window
    // opened, say): the service takes it over as if it had started it.
    void start_loading_sounds(std::unique_ptr<SoundLibrary> started);
    bool sounds_loading() const;
    // Waits for a background load to end and takes every clip in.
    void finish_loading_sounds();

    // --- sources ---
    SourceId create_source(const SourceParams& params = {});
    // Stops the source's voices; the id turns stale at once.
    void destroy_source(SourceId s);
    bool valid(SourceId s) const;
    const SourceParams* params(SourceId s) const; // null for a stale id
    bool set_clip(SourceId s, AudioClip clip);    // null clears
    bool set_clip(SourceId s, std::string_view clip_name);
    bool set_clip(SourceId s, std::nullptr_t) { return set_clip(s, AudioClip{}); }
    AudioClip source_clip(SourceId s) const;

    bool play(SourceId s);
    bool play_scheduled(SourceId s, double dsp_time_seconds);
    VoiceId play_one_shot(SourceId s, const AudioClip& clip, float volume_scale = 1);
    // A one-shot on a temporary fully 3D source at `position`, released when it ends.
    VoiceId play_at_point(const AudioClip& clip, Vec3 position, float volume = 1);
    bool stop(SourceId s);
    bool pause(SourceId s);
    bool unpause(SourceId s);
    bool is_playing(SourceId s) const; // a voice of it sounds (or waits for its time), unpaused
    bool is_paused(SourceId s) const;
    bool stop_voice(VoiceId v);
    bool voice_playing(VoiceId v) const;

    bool set_volume(SourceId s, float volume); // clamped to 0..1
    bool set_pitch(SourceId s, float pitch);
    bool set_mute(SourceId s, bool mute);
    bool set_loop(SourceId s, bool loop);
    bool set_pan(SourceId s, float pan);             // clamped to -1..1
    bool set_spatial_blend(SourceId s, float blend); // clamped to 0..1
    bool set_min_distance(SourceId s, float metres); // > 0
    bool set_max_distance(SourceId s, float metres); // > 0
    bool set_rolloff(SourceId s, Rolloff rolloff);
    bool set_position(SourceId s, Vec3 position);
    // The source's position follows `node` (its world position) at every flush; null stops.
    bool set_follow(SourceId s, Node* node);

    // --- listener and master ---
    bool set_listener(Vec3 position, Quat rotation);
    const ListenerPose& listener() const { return listener_; }
    // The listener follows `node` at every flush (null stops following).
    void set_listener_node(Node* node);
    Node* listener_node() const;
    bool set_master_volume(float volume); // 0..1
    float master_volume() const { return master_; }

    // --- clock and output ---
    double dsp_time() const { return mixer_.clock_seconds(); }
    void set_clock_frozen(bool frozen);
    bool clock_frozen() const { return frozen_; }
    Mixer& mixer() { return mixer_; }
    bool device_output() const { return device_output_; }
    void set_device_output(bool on) { device_output_ = on; }
    // For the platform's audio callback: mixes, or writes silence while the clock is frozen.
    std::function<void(float*, int)> device_callback();
    // Null sink: mixes the frames that `seconds` more of time cover (nothing while frozen;
    // with device output it only flushes, since the device's thread renders).
    void advance(double seconds);
    // Pushes staged commands to the mixer and takes in the voices that ended.
    void flush();
    // Sees every block the null sink mixes (tests, recordings).
    void set_tap(std::function<void(const float* interleaved, size_t frames)> tap);
    uint32_t voices_in_use() const { return voices_in_use_; }
    size_t staged_commands() const { return staged_.size() - staged_head_; }

    // --- frame phase ---
    void end_frame(Engine& engine) override;

private:
    struct SourceRec {
        uint32_t generation = 0;
        bool alive = false;
        bool dirty = false;
        bool auto_release = false;
        SourceParams params;
        AudioClip clip;
        int32_t main_voice = -1;
        uint32_t voices = 0;      // busy voices (until the mixer reports their end)
        uint32_t live_voices = 0; // busy and not stopped by us
        Handle<Node> follow;
        uint64_t follow_version = ~0ull;
    };
    struct VoiceRec {
        uint32_t generation = 0;
        uint32_t source = 0;
        AudioClip clip; // keeps the PCM alive while the mixer reads it
        bool busy = false;
        bool stopping = false;
    };

    SourceRec* live(SourceId s, const char* op);
    const SourceRec* find(SourceId s) const;
    int32_t start_voice(uint32_t source, const AudioClip& clip, float volume_scale, bool main,
                        int64_t start_frame);
    void stop_source_voices(uint32_t source);
    void mark_dirty(uint32_t source);
    void release_source_slot(uint32_t index);
    void stage(const MixerCommand& c) { staged_.push_back(c); }
    void collect_events();
    void follow_nodes();

    // A clip of a background load not taken in yet: waits for it and takes it in.
    void settle(std::string_view name) const;
    // Takes in what a finished background load made, besides the clips settled already.
    void take_in_loaded();

    Mixer mixer_;
    // Mutable: a lookup may take in a clip a background load was still rendering; the clip
    // was the service's from the start, the caller only waited for it.
    mutable std::map<std::string, AudioClip, std::less<>> clips_;
    mutable std::unique_ptr<SoundLibrary> loading_;
    mutable std::set<std::string, std::less<>> settled_; // taken in early from `loading_`
    std::vector<SourceRec> sources_;
    std::vector<uint32_t> free_sources_;
    std::vector<VoiceRec> voices_;
    std::vector<uint32_t> free_voices_;
    uint32_t voices_in_use_ = 0;
    std::vector<uint32_t> dirty_;
    std::vector<MixerCommand> staged_;
    size_t staged_head_ = 0;
    bool overflow_reported_ = false;
    ListenerPose listener_;
    bool listener_dirty_ = false;
    Handle<Node> listener_node_;
    uint64_t listener_version_ = ~0ull;
    float master_ = 1;
    bool master_dirty_ = false;
    bool device_output_ = false;
    bool frozen_ = false;
    std::shared_ptr<std::atomic<bool>> frozen_flag_; // read by the device callback
    double sink_seconds_ = 0;                        // time the null sink has been asked to cover
    std::vector<float> scratch_;
    std::function<void(const float*, size_t)> tap_;
};

} // namespace eng
