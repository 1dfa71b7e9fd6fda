/*
 * Keeps the game side of audio: slots for sources and voices, the named clips, and the traffic to
 * and from the Mixer. Setters change a source's stored parameters and mark it dirty, while play
 * and stop stage commands; flush pushes both to the mixer, and collect_events reads back which
 * voices ended. A voice slot is reused only after that report, and generation counters make ids of
 * an earlier use fail. Each frame, end_frame takes in finished background sounds and then either
 * flushes for the device thread or mixes the elapsed time itself.
 */
#include "engine/audio/audio_service.h"

#include "engine/audio/sound_library.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace eng {

namespace {

constexpr size_t kSinkChunk = 1024; // frames per null-sink render call

bool finite(float v) {
    return std::isfinite(v);
}

// Returns true when the value is refused, so callers leave on true.
bool refuse_nonfinite(const char* op, float v) {
    if (finite(v)) return false;
    log_warn("audio: ", op, " refused: not a finite number (", v, ")");
    return true;
}

} // namespace

AudioService::AudioService(const AudioServiceDesc& desc)
    : mixer_(desc.mixer), sources_(desc.mixer.sources), voices_(desc.mixer.voices),
      device_output_(desc.device_output), frozen_flag_(std::make_shared<std::atomic<bool>>(false)),
      scratch_(2 * kSinkChunk) {
    // The lists are filled from the highest index down, because slots are taken from the back:
    // with four sources they hold 3, 2, 1, 0 and the first source gets slot 0.
    for (uint32_t i = desc.mixer.sources; i-- > 0;)
        free_sources_.push_back(i);
    for (uint32_t i = desc.mixer.voices; i-- > 0;)
        free_voices_.push_back(i);
}

// The background load (if any) goes first: its workers stop before the clips they fill.
AudioService::~AudioService() {
    loading_.reset();
}

// --- clips ---

bool AudioService::add_clip(AudioClip clip) {
    if (!clip) {
        log_warn("audio: add_clip refused: no clip");
        return false;
    }
    settle(clip->name); // the clip added now wins over a recipe of the same name
    std::string name = clip->name;
    // Replaces a clip of the same name. Voices already playing the old one hold their own
    // reference to it and are not cut.
    clips_[name] = std::move(clip);
    return true;
}

void AudioService::settle(std::string_view name) const {
    if (!loading_ || !loading_->pending(name)) return;
    // The name is recorded before the wait, so take_in_loaded will skip it. Without that, the end
    // of the background load would overwrite a clip that add_clip put under this name in the
    // meantime.
    settled_.emplace(name);
    const auto start = std::chrono::steady_clock::now();
    if (AudioClip c = loading_->wait(name)) clips_[c->name] = std::move(c);
    const double waited =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (waited >= 1)
        log_debug("audio: waited ", waited, " ms for the sound '", name, "' to be rendered");
}

AudioClip AudioService::find_clip(std::string_view name) const {
    // A lookup can block here until the recipe of that name has been rendered.
    settle(name);
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : it->second;
}

AudioClip AudioService::clip(std::string_view name) const {
    AudioClip c = find_clip(name);
    if (!c) log_warn("audio: no clip named '", name, "'");
    return c;
}

std::vector<std::string> AudioService::clip_names() const {
    // The list would be incomplete during a background load, so this waits for the whole load. The
    // cast is needed because finishing it changes the service.
    const_cast<AudioService*>(this)->finish_loading_sounds();
    std::vector<std::string> out;
    for (const auto& [name, c] : clips_)
        out.push_back(name);
    return out;
}

int AudioService::load_sounds(const std::string& folder) {
    SoundLibrary lib;
    const int n = lib.load_folder(folder);
    // The library goes away on return; the clips live on through shared ownership.
    for (const auto& [name, c] : lib.clips())
        add_clip(c);
    return n;
}

int AudioService::start_loading_sounds(const std::string& folder) {
    auto lib = std::make_unique<SoundLibrary>();
    const int n = lib->start_folder(folder);
    start_loading_sounds(std::move(lib));
    return n;
}

void AudioService::start_loading_sounds(std::unique_ptr<SoundLibrary> started) {
    // There is room for one background library, and settled_ describes that one, so an earlier
    // load is completed before the new one takes its place.
    finish_loading_sounds();
    if (!started) return;
    // What the library took in already (or all of it, when it has finished) comes over now.
    for (const auto& [name, c] : started->clips()) {
        clips_[name] = c;
        // Marks the clip as taken in, so the end of the load does not write it a second time over
        // a later add_clip.
        settled_.insert(name);
    }
    if (started->loading())
        loading_ = std::move(started);
    else
        settled_.clear();
}

bool AudioService::sounds_loading() const {
    return loading_ != nullptr;
}

void AudioService::finish_loading_sounds() {
    if (!loading_) return;
    loading_->finish();
    take_in_loaded();
}

// Needs loading_ to be set; both callers test it first. The counts for the log line are read
// before the library is dropped.
void AudioService::take_in_loaded() {
    // Clips asked for by name were taken in already; the rest come over now, in name order.
    for (const auto& [name, c] : loading_->clips())
        if (!settled_.count(name)) clips_[name] = c;
    settled_.clear();
    const int n = int(loading_->clips().size());
    const size_t bad = loading_->errors().size();
    loading_.reset();
    log_info("audio: ", n, " sounds synthesised",
             bad ? str(", ", bad, " recipes skipped") : std::string());
}

// --- sources ---

SourceId AudioService::create_source(const SourceParams& params) {
    if (free_sources_.empty()) {
        log_warn("audio: all ", sources_.size(), " source slots in use, no source created");
        return {};
    }
    const uint32_t i = free_sources_.back();
    free_sources_.pop_back();
    SourceRec& r = sources_[i];
    // The generation has to survive the reset of the record. If slot 3 was last used with
    // generation 4, the new id is {3, 5}, and ids with generation 4 no longer match.
    const uint32_t gen = r.generation + 1;
    r = SourceRec{};
    r.generation = gen;
    r.alive = true;
    r.params = params;
    // A new source starts unpaused even when the given parameters say otherwise.
    r.params.paused = false;
    mark_dirty(i);
    return {i, gen};
}

const AudioService::SourceRec* AudioService::find(SourceId s) const {
    if (!s || s.index >= sources_.size()) return nullptr;
    const SourceRec& r = sources_[s.index];
    return r.alive && r.generation == s.generation ? &r : nullptr;
}

// The lookup for calls that change a source: like find, but a stale or empty id is logged under
// the name of the operation.
AudioService::SourceRec* AudioService::live(SourceId s, const char* op) {
    auto* r = const_cast<SourceRec*>(find(s));
    if (!r) log_warn("audio: ", op, " refused: stale or empty source id");
    return r;
}

bool AudioService::valid(SourceId s) const {
    return find(s) != nullptr;
}

const SourceParams* AudioService::params(SourceId s) const {
    const SourceRec* r = find(s);
    return r ? &r->params : nullptr;
}

void AudioService::destroy_source(SourceId s) {
    SourceRec* r = live(s, "destroy_source");
    if (!r) return;
    stop_source_voices(s.index);
    // From here on the id is stale, although the slot may stay occupied. The voices count still
    // includes voices told to stop whose end the mixer has not reported, and reusing the slot
    // before then would credit their end events to the new source.
    r->alive = false;
    r->clip.reset();
    r->follow.reset();
    if (r->voices == 0) release_source_slot(s.index);
    // Otherwise the slot is released once the mixer confirms the last voice ended.
}

void AudioService::release_source_slot(uint32_t index) {
    sources_[index].alive = false;
    sources_[index].auto_release = false;
    free_sources_.push_back(index);
}

void AudioService::mark_dirty(uint32_t source) {
    SourceRec& r = sources_[source];
    // The flag keeps repeated setter calls from queuing the same source again. Two volume changes
    // before a flush become one command carrying the latest values.
    if (!r.dirty) {
        r.dirty = true;
        dirty_.push_back(source);
    }
}

bool AudioService::set_clip(SourceId s, AudioClip clip) {
    SourceRec* r = live(s, "set_clip");
    if (!r) return false;
    // Setting the clip the source already has leaves its voices playing.
    if (r->clip != clip) {
        stop_source_voices(s.index); // a new clip cuts what the source was playing
        r->clip = std::move(clip);
    }
    return true;
}

bool AudioService::set_clip(SourceId s, std::string_view clip_name) {
    // The id is tested before the name is looked up, so a stale source cannot cause a wait for a
    // sound. An unknown name leaves the current clip in place.
    if (!live(s, "set_clip")) return false;
    AudioClip c = clip(clip_name);
    if (!c) return false;
    return set_clip(s, std::move(c));
}

AudioClip AudioService::source_clip(SourceId s) const {
    const SourceRec* r = find(s);
    return r ? r->clip : nullptr;
}

// Takes a free voice slot, books it on the source and stages the Play command. Returns the voice
// index, or -1 when no slot is free.
int32_t AudioService::start_voice(uint32_t source, const AudioClip& clip, float volume_scale,
                                  bool main, int64_t start_frame) {
    if (free_voices_.empty()) {
        log_warn("audio: all ", voices_.size(), " voices busy, '", clip->name, "' not played");
        return -1;
    }
    const uint32_t v = free_voices_.back();
    free_voices_.pop_back();
    VoiceRec& rec = voices_[v];
    // A new generation separates this use of the slot from earlier ones, both for VoiceIds held by
    // callers and for end events that arrive late.
    rec.generation += 1;
    rec.source = source;
    // The command below carries a bare pointer, so this reference is what keeps the samples alive
    // until collect_events sees the voice end.
    rec.clip = clip;
    rec.busy = true;
    rec.stopping = false;
    ++voices_in_use_;
    SourceRec& src = sources_[source];
    // Two counts with different ends: voices falls when the mixer reports the end, live_voices
    // already when a stop is requested.
    ++src.voices;
    ++src.live_voices;

    MixerCommand c;
    c.kind = MixerCommand::Kind::Play;
    c.index = v;
    c.generation = rec.generation;
    c.source = source;
    c.clip = clip.get();
    c.start_frame = start_frame;
    c.volume_scale = volume_scale;
    c.main = main;
    stage(c);
    return int32_t(v);
}

void AudioService::stop_source_voices(uint32_t source) {
    SourceRec& r = sources_[source];
    r.main_voice = -1;
    if (r.live_voices == 0) return;
    // One command stops the whole source, but each voice record is marked as well, so that
    // collect_events does not lower live_voices again for it. Voices already stopping are left as
    // they are.
    for (VoiceRec& v : voices_)
        if (v.busy && !v.stopping && v.source == source) v.stopping = true;
    r.live_voices = 0;
    MixerCommand c;
    c.kind = MixerCommand::Kind::StopSource;
    c.index = source;
    stage(c);
}

bool AudioService::play(SourceId s) {
    // Any negative time means no scheduled start.
    return play_scheduled(s, -1.0);
}

bool AudioService::play_scheduled(SourceId s, double dsp_time_seconds) {
    SourceRec* r = live(s, "play");
    if (!r) return false;
    if (std::isnan(dsp_time_seconds)) {
        log_warn("audio: play_scheduled refused: the time is not a number");
        return false;
    }
    if (!r->clip) {
        log_warn("audio: play refused: the source has no clip");
        return false;
    }
    if (r->main_voice >= 0) { // restart: the old main voice ends, one-shots ring on
        VoiceRec& old = voices_[size_t(r->main_voice)];
        // The old voice keeps its slot until the mixer reports its end, so a restart needs a
        // second free voice slot.
        if (old.busy && !old.stopping) {
            old.stopping = true;
            --r->live_voices;
            MixerCommand c;
            c.kind = MixerCommand::Kind::StopVoice;
            c.index = uint32_t(r->main_voice);
            c.generation = old.generation;
            stage(c);
        }
        r->main_voice = -1;
    }
    // Playing a paused source also resumes it, which lets its other paused voices go on.
    if (r->params.paused) {
        r->params.paused = false;
        mark_dirty(s.index);
    }
    int64_t start = -1;
    // The cap at 1e12 seconds keeps the frame number inside 64 bits, also for an infinite time: at
    // 48000 Hz it gives 4.8e16. A time of 1.5 seconds at that rate is frame 72000.
    if (dsp_time_seconds >= 0)
        start = int64_t(std::llround(std::min(dsp_time_seconds, 1e12) * mixer_.sample_rate()));
    r->main_voice = start_voice(s.index, r->clip, 1.0f, true, start);
    return r->main_voice >= 0;
}

// Starts an extra voice that overlaps whatever the source is playing. It does not become the main
// voice, so a later play leaves it alone, while stop ends it too.
VoiceId AudioService::play_one_shot(SourceId s, const AudioClip& clip, float volume_scale) {
    SourceRec* r = live(s, "play_one_shot");
    if (!r) return {};
    if (!clip) {
        log_warn("audio: play_one_shot refused: no clip");
        return {};
    }
    if (refuse_nonfinite("play_one_shot volume scale", volume_scale)) return {};
    if (volume_scale < 0) {
        log_warn("audio: play_one_shot refused: negative volume scale ", volume_scale);
        return {};
    }
    const int32_t v = start_voice(s.index, clip, volume_scale, false, -1);
    if (v < 0) return {};
    return {uint32_t(v), voices_[size_t(v)].generation};
}

// Borrows a source slot for a single voice. The caller gets the voice id and not the source id, so
// the sound can be stopped but not moved afterwards.
VoiceId AudioService::play_at_point(const AudioClip& clip, Vec3 position, float volume) {
    if (!clip) {
        log_warn("audio: play_at_point refused: no clip");
        return {};
    }
    if (!is_finite(position) || refuse_nonfinite("play_at_point volume", volume)) {
        if (!is_finite(position)) log_warn("audio: play_at_point refused: position not finite");
        return {};
    }
    SourceParams p;
    p.spatial_blend = 1;
    p.position = position;
    p.volume = std::clamp(volume, 0.0f, 1.0f);
    SourceId s = create_source(p);
    if (!s) return {};
    VoiceId v = play_one_shot(s, clip, 1);
    if (!v) {
        // No voice was started, so this releases the slot at once.
        destroy_source(s);
        return {};
    }
    // Tells collect_events to free the slot when the voice ends, since nobody else holds the
    // source id.
    sources_[s.index].auto_release = true;
    return v;
}

bool AudioService::stop(SourceId s) {
    SourceRec* r = live(s, "stop");
    if (!r) return false;
    stop_source_voices(s.index);
    // Stopping also clears the pause, so a stopped source does not report itself as paused.
    if (r->params.paused) {
        r->params.paused = false;
        mark_dirty(s.index);
    }
    return true;
}

bool AudioService::pause(SourceId s) {
    SourceRec* r = live(s, "pause");
    if (!r) return false;
    if (!r->params.paused) {
        r->params.paused = true;
        mark_dirty(s.index);
    }
    return true;
}

bool AudioService::unpause(SourceId s) {
    SourceRec* r = live(s, "unpause");
    if (!r) return false;
    if (r->params.paused) {
        r->params.paused = false;
        mark_dirty(s.index);
    }
    return true;
}

bool AudioService::is_playing(SourceId s) const {
    const SourceRec* r = find(s);
    // The answer follows requests, not the mixer: true right after play, false right after stop,
    // even though neither has been flushed yet.
    return r && r->live_voices > 0 && !r->params.paused;
}

bool AudioService::is_paused(SourceId s) const {
    const SourceRec* r = find(s);
    return r && r->params.paused;
}

bool AudioService::stop_voice(VoiceId v) {
    if (!voice_playing(v)) return false;
    VoiceRec& rec = voices_[v.index];
    rec.stopping = true;
    SourceRec& src = sources_[rec.source];
    --src.live_voices;
    // Without this, the source would go on naming a voice that is ending as its main one.
    if (src.main_voice == int32_t(v.index)) src.main_voice = -1;
    MixerCommand c;
    c.kind = MixerCommand::Kind::StopVoice;
    c.index = v.index;
    c.generation = rec.generation;
    stage(c);
    return true;
}

bool AudioService::voice_playing(VoiceId v) const {
    if (!v || v.index >= voices_.size()) return false;
    const VoiceRec& rec = voices_[v.index];
    return rec.busy && !rec.stopping && rec.generation == v.generation;
}

// --- parameters ---

#define AUDIO_SET_PARAM(op, expr)                                                                  \
    SourceRec* r = live(s, op);                                                                    \
    if (!r) return false;                                                                          \
    expr;                                                                                          \
    mark_dirty(s.index);                                                                           \
    return true

bool AudioService::set_volume(SourceId s, float volume) {
    if (refuse_nonfinite("set_volume", volume)) return false;
    // The macro declares r, so the expression can use it, and it returns from the function, so it
    // has to be the last statement. The range is applied here; the mixer gets the value at the
    // next flush.
    AUDIO_SET_PARAM("set_volume", r->params.volume = std::clamp(volume, 0.0f, 1.0f));
}

bool AudioService::set_pitch(SourceId s, float pitch) {
    if (refuse_nonfinite("set_pitch", pitch)) return false;
    // Zero is allowed, and values above kMaxPitch are lowered to it without a message.
    if (pitch < 0) {
        log_warn("audio: set_pitch refused: negative pitch ", pitch,
                 " (reverse play is not supported)");
        return false;
    }
    AUDIO_SET_PARAM("set_pitch", r->params.pitch = std::min(pitch, kMaxPitch));
}

bool AudioService::set_mute(SourceId s, bool mute) {
    AUDIO_SET_PARAM("set_mute", r->params.mute = mute);
}

bool AudioService::set_loop(SourceId s, bool loop) {
    AUDIO_SET_PARAM("set_loop", r->params.loop = loop);
}

bool AudioService::set_pan(SourceId s, float pan) {
    if (refuse_nonfinite("set_pan", pan)) return false;
    AUDIO_SET_PARAM("set_pan", r->params.pan = std::clamp(pan, -1.0f, 1.0f));
}

bool AudioService::set_spatial_blend(SourceId s, float blend) {
    if (refuse_nonfinite("set_spatial_blend", blend)) return false;
    AUDIO_SET_PARAM("set_spatial_blend", r->params.spatial_blend = std::clamp(blend, 0.0f, 1.0f));
}

bool AudioService::set_min_distance(SourceId s, float metres) {
    if (refuse_nonfinite("set_min_distance", metres)) return false;
    if (metres <= 0) {
        log_warn("audio: set_min_distance refused: ", metres, " is not above 0");
        return false;
    }
    AUDIO_SET_PARAM("set_min_distance", r->params.min_distance = metres);
}

bool AudioService::set_max_distance(SourceId s, float metres) {
    if (refuse_nonfinite("set_max_distance", metres)) return false;
    if (metres <= 0) {
        log_warn("audio: set_max_distance refused: ", metres, " is not above 0");
        return false;
    }
    AUDIO_SET_PARAM("set_max_distance", r->params.max_distance = metres);
}

bool AudioService::set_rolloff(SourceId s, Rolloff rolloff) {
    AUDIO_SET_PARAM("set_rolloff", r->params.rolloff = rolloff);
}

bool AudioService::set_position(SourceId s, Vec3 position) {
    if (!is_finite(position)) {
        log_warn("audio: set_position refused: not finite");
        return false;
    }
    // A followed node wins over this: its position replaces the one set here the next time
    // follow_nodes sees it move.
    AUDIO_SET_PARAM("set_position", r->params.position = position);
}

#undef AUDIO_SET_PARAM

bool AudioService::set_follow(SourceId s, Node* node) {
    SourceRec* r = live(s, "set_follow");
    if (!r) return false;
    r->follow = node;
    // Forgets the last seen version by setting the highest value, so the next follow_nodes copies
    // the position even if the node has not moved.
    r->follow_version = ~0ull;
    return true;
}

// --- listener, master ---

bool AudioService::set_listener(Vec3 position, Quat rotation) {
    // The length test refuses a rotation close to zero, which could not be normalised below.
    const bool ok = is_finite(position) && std::isfinite(rotation.w) && std::isfinite(rotation.x) &&
                    std::isfinite(rotation.y) && std::isfinite(rotation.z) &&
                    glm::length(rotation) > 1e-6f;
    if (!ok) {
        log_warn("audio: set_listener refused: position or rotation not finite");
        return false;
    }
    listener_.position = position;
    listener_.rotation = glm::normalize(rotation);
    listener_dirty_ = true;
    return true;
}

void AudioService::set_listener_node(Node* node) {
    listener_node_ = node;
    listener_version_ = ~0ull;
}

Node* AudioService::listener_node() const {
    return listener_node_.get();
}

bool AudioService::set_master_volume(float volume) {
    if (refuse_nonfinite("set_master_volume", volume)) return false;
    master_ = std::clamp(volume, 0.0f, 1.0f);
    master_dirty_ = true;
    return true;
}

// --- clock, output ---

void AudioService::set_clock_frozen(bool frozen) {
    // The state is kept twice: the plain copy is for advance, the atomic one for the device
    // callback on its own thread. Relaxed order is enough because no other data is handed over
    // with the flag.
    frozen_ = frozen;
    frozen_flag_->store(frozen, std::memory_order_relaxed);
}

std::function<void(float*, int)> AudioService::device_callback() {
    // From here on advance stops mixing, so the mixer has one thread rendering it.
    device_output_ = true;
    // The callback holds a bare pointer to the mixer, so the device has to stop calling it before
    // the service is destroyed. The frozen flag is shared and has no such limit.
    Mixer* m = &mixer_;
    auto frozen = frozen_flag_;
    return [m, frozen](float* out, int frames) {
        // The buffer holds two floats per frame. While frozen it is filled with silence and the
        // mixer is not run, so voices resume where they were.
        if (frames <= 0) return;
        if (frozen->load(std::memory_order_relaxed))
            std::fill(out, out + 2 * frames, 0.0f);
        else
            m->render(out, size_t(frames));
    };
}

void AudioService::set_tap(std::function<void(const float*, size_t)> tap) {
    // Called with each chunk that advance renders; sound rendered through the device callback does
    // not pass through it.
    tap_ = std::move(tap);
}

void AudioService::follow_nodes() {
    for (uint32_t i = 0; i < sources_.size(); ++i) {
        SourceRec& r = sources_[i];
        // An id without a node means the node is gone: the link is dropped and the source stays at
        // its last position. No id at all means that nothing is followed.
        if (!r.alive || !r.follow.id()) continue;
        Node* n = r.follow.get();
        if (!n) {
            r.follow.reset();
            continue;
        }
        // Comparing versions means that a node standing still causes no mixer traffic.
        if (n->transform_version() != r.follow_version) {
            r.follow_version = n->transform_version();
            r.params.position = n->position();
            mark_dirty(i);
        }
    }
    if (listener_node_.id()) {
        Node* n = listener_node_.get();
        if (!n) {
            listener_node_.reset();
        } else if (n->transform_version() != listener_version_) {
            // The version is stored before the pose is tried, so a pose that set_listener refuses
            // is logged once per change and not once per frame.
            listener_version_ = n->transform_version();
            set_listener(n->position(), n->rotation());
        }
    }
}

void AudioService::flush() {
    // Freed slots and dropped references come first, whether or not the queue has room for new
    // commands.
    collect_events();
    // Parameters go first so a voice started in this batch begins with its source's values.
    bool full = false;
    if (master_dirty_) {
        MixerCommand c;
        c.kind = MixerCommand::Kind::MasterVolume;
        c.master = master_;
        // A failed push leaves the dirty flag set, so the value goes out with a later flush; the
        // same holds for the listener and the sources.
        if (mixer_.push(c))
            master_dirty_ = false;
        else
            full = true;
    }
    if (!full && listener_dirty_) {
        MixerCommand c;
        c.kind = MixerCommand::Kind::Listener;
        c.listener = listener_;
        if (mixer_.push(c))
            listener_dirty_ = false;
        else
            full = true;
    }
    size_t sent = 0;
    for (; !full && sent < dirty_.size(); ++sent) {
        SourceRec& r = sources_[dirty_[sent]];
        MixerCommand c;
        c.kind = MixerCommand::Kind::Params;
        c.index = dirty_[sent];
        c.params = r.params;
        // Leaving before the count goes up keeps this source in the list. With five dirty sources
        // and a failure on the third, two are erased and three wait, still marked dirty.
        if (!mixer_.push(c)) {
            full = true;
            break;
        }
        r.dirty = false;
    }
    dirty_.erase(dirty_.begin(), dirty_.begin() + std::ptrdiff_t(sent));
    // Staged commands wait until all parameters are through, and they leave in the order they were
    // staged, so a stop followed by a play stays in that order.
    while (!full && staged_head_ < staged_.size()) {
        if (!mixer_.push(staged_[staged_head_])) {
            full = true;
            break;
        }
        ++staged_head_;
    }
    // The head index moves instead of erasing from the front, and the list is emptied once
    // everything has been sent.
    if (staged_head_ == staged_.size()) {
        staged_.clear();
        staged_head_ = 0;
    }
    // One warning per stretch of overflow: the flag is cleared by the first flush that gets
    // everything through.
    if (full && !overflow_reported_) {
        log_warn("audio: mixer command queue full (", mixer_.desc().command_capacity, "), ",
                 staged_commands() + dirty_.size(), " commands wait for the next mix");
        overflow_reported_ = true;
    } else if (!full) {
        overflow_reported_ = false;
    }
}

void AudioService::collect_events() {
    MixerEvent e;
    while (mixer_.pop_event(e)) {
        if (e.voice >= voices_.size()) continue;
        VoiceRec& v = voices_[e.voice];
        // Skips an event that belongs to an earlier use of the slot.
        if (!v.busy || v.generation != e.generation) continue;
        SourceRec& src = sources_[v.source];
        // A voice that ran out by itself is still counted as live; one that was told to stop left
        // that count at the request.
        if (!v.stopping) --src.live_voices;
        --src.voices;
        if (src.main_voice == int32_t(e.voice)) src.main_voice = -1;
        v.busy = false;
        v.stopping = false;
        v.clip.reset(); // the last reference, if any, is dropped here on the main thread
        free_voices_.push_back(e.voice);
        --voices_in_use_;
        // The last voice of a destroyed or borrowed source gives the slot back. An ordinary live
        // source keeps its slot for the next play.
        if (src.voices == 0 && (!src.alive || src.auto_release)) {
            if (src.alive) { // a finished play_at_point source
                src.alive = false;
                src.clip.reset();
            }
            release_source_slot(v.source);
        }
    }
}

void AudioService::advance(double seconds) {
    // Written as a negation so that NaN is refused along with negative values.
    if (!(seconds >= 0) || !std::isfinite(seconds)) {
        log_warn("audio: advance refused: ", seconds, " is not a time span");
        return;
    }
    follow_nodes();
    if (device_output_) { // the device's thread renders; mixing here as well would race it
        flush();
        return;
    }
    // The time is not added while frozen, so nothing is caught up after the clock runs again.
    if (frozen_) {
        flush();
        return;
    }
    sink_seconds_ += seconds;
    // Rounding the running total, not each step, keeps the sound in line with the time. At 44100
    // Hz a step of 1/144 s is 306.25 frames: four steps reach frame 1225, while rounding each step
    // would give 1224.
    const uint64_t target = uint64_t(std::llround(sink_seconds_ * mixer_.sample_rate()));
    do {
        // Runs at least once, also for a step of zero, and again before each chunk, so commands
        // that found the queue full get another chance after some mixing.
        flush();
        const uint64_t done = mixer_.frames_mixed();
        if (done >= target) break;
        // The rest is cut to the size of the scratch buffer: 2400 missing frames are rendered as
        // 1024, 1024 and 352.
        const size_t n = size_t(std::min<uint64_t>(target - done, kSinkChunk));
        mixer_.render(scratch_.data(), n);
        if (tap_) tap_(scratch_.data(), n);
    } while (true);
    collect_events();
}

void AudioService::end_frame(Engine& engine) {
    // Takes the sounds over in the first frame in which the library reports that it is done,
    // without waiting for it.
    if (loading_ && loading_->poll()) take_in_loaded();
    if (device_output_) {
        follow_nodes();
        flush();
    } else {
        // The unscaled delta is used, so slowing or speeding up game time does not change how much
        // sound is mixed.
        advance(engine.time().unscaled_delta);
    }
}

} // namespace eng
