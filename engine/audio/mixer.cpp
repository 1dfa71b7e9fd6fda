#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace eng {

namespace {

constexpr size_t kRampFrames = 128;   // ~2.7 ms at 48 kHz: long enough not to click
constexpr uint64_t kOne = 1ull << 32; // 1.0 in the 32.32 read position
constexpr uint64_t kFracMask = kOne - 1;
constexpr float kFracScale = 1.0f / 16777216.0f; // the top 24 bits of the fraction
constexpr float kSpread = 0.8f; // a source straight to one side still reaches the other ear a bit

constexpr size_t kChunk = 256; // frames resampled at a time into a stack buffer

// Reads `count` frames at the 32.32 position `pos` (advanced by `step` per frame) into `tmp`,
// interpolating linearly, with no bounds checks: the caller guarantees that frame idx + 1
// exists for every step (or, without interpolation, frame idx).
template <int Ch, bool Interp>
void resample(const float* data, uint64_t& pos, uint64_t step, float* tmp, size_t count) {
    uint64_t p = pos;
    for (size_t k = 0; k < count; ++k) {
        const size_t idx = size_t(p >> 32);
        if constexpr (Ch == 1) {
            float s = data[idx];
            if constexpr (Interp) s += (data[idx + 1] - s) * (float(uint32_t(p) >> 8) * kFracScale);
            tmp[k] = s;
        } else {
            const float* d = data + 2 * idx;
            float sl = d[0], sr = d[1];
            if constexpr (Interp) {
                const float f = float(uint32_t(p) >> 8) * kFracScale;
                sl += (d[2] - sl) * f;
                sr += (d[3] - sr) * f;
            }
            tmp[2 * k] = sl;
            tmp[2 * k + 1] = sr;
        }
        p += step;
    }
    pos = p;
}

// Adds `count` resampled frames into the stereo block with the gains, ramped when asked.
// Kept apart from the resampling so the compiler can vectorise it.
template <int Ch, bool Ramp>
void accumulate(const float* tmp, float* out, size_t count, float& gl, float& gr, float dl,
                float dr) {
    const float l = gl, r = gr;
    for (size_t k = 0; k < count; ++k) {
        const float kl = Ramp ? l + dl * float(k) : l;
        const float kr = Ramp ? r + dr * float(k) : r;
        if constexpr (Ch == 1) {
            out[2 * k] += tmp[k] * kl;
            out[2 * k + 1] += tmp[k] * kr;
        } else {
            out[2 * k] += tmp[2 * k] * kl;
            out[2 * k + 1] += tmp[2 * k + 1] * kr;
        }
    }
    if constexpr (Ramp) {
        gl = l + dl * float(count);
        gr = r + dr * float(count);
    }
}

#if defined(__SSE2__)
// The common case (a mono clip at a pitch, steady gains) four frames at a time, fused with the
// stereo accumulation. Same arithmetic as resample + accumulate, so results match the scalar
// path exactly. Returns the frames done (a multiple of four).
size_t mix_mono_sse2(const float* data, uint64_t& pos, uint64_t step, float* out, size_t count,
                     float gl, float gr) {
    const size_t n4 = count & ~size_t(3);
    uint64_t p = pos;
    __m128i frac = _mm_setr_epi32(int(uint32_t(p)), int(uint32_t(p + step)),
                                  int(uint32_t(p + 2 * step)), int(uint32_t(p + 3 * step)));
    const __m128i frac_step = _mm_set1_epi32(int(uint32_t(4 * step)));
    const __m128 scale = _mm_set1_ps(kFracScale);
    const __m128 gains = _mm_setr_ps(gl, gr, gl, gr);
    for (size_t k = 0; k < n4; k += 4) {
        const float* d0 = data + (p >> 32);
        const float* d1 = data + ((p + step) >> 32);
        const float* d2 = data + ((p + 2 * step) >> 32);
        const float* d3 = data + ((p + 3 * step) >> 32);
        // Each load takes frame idx and idx + 1: [a0 b0 a1 b1] and [a2 b2 a3 b3].
        const __m128 q01 =
            _mm_loadh_pi(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(d0))),
                         reinterpret_cast<const __m64*>(d1));
        const __m128 q23 =
            _mm_loadh_pi(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(d2))),
                         reinterpret_cast<const __m64*>(d3));
        const __m128 a = _mm_shuffle_ps(q01, q23, _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 b = _mm_shuffle_ps(q01, q23, _MM_SHUFFLE(3, 1, 3, 1));
        const __m128 f = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srli_epi32(frac, 8)), scale);
        const __m128 s = _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), f));
        float* o = out + 2 * k;
        _mm_storeu_ps(o, _mm_add_ps(_mm_loadu_ps(o), _mm_mul_ps(_mm_unpacklo_ps(s, s), gains)));
        _mm_storeu_ps(o + 4,
                      _mm_add_ps(_mm_loadu_ps(o + 4), _mm_mul_ps(_mm_unpackhi_ps(s, s), gains)));
        frac = _mm_add_epi32(frac, frac_step);
        p += 4 * step;
    }
    pos = p;
    return n4;
}
#endif

template <int Ch>
void mix_frames(bool interp, bool ramp, const float* data, uint64_t& pos, uint64_t step, float* out,
                size_t count, float& gl, float& gr, float dl, float dr) {
    size_t done = 0;
#if defined(__SSE2__)
    if (Ch == 1 && interp && !ramp) done = mix_mono_sse2(data, pos, step, out, count, gl, gr);
#endif
    float tmp[kChunk * Ch];
    for (; done < count; done += kChunk) {
        const size_t n = std::min(kChunk, count - done);
        if (interp)
            resample<Ch, true>(data, pos, step, tmp, n);
        else
            resample<Ch, false>(data, pos, step, tmp, n);
        if (ramp)
            accumulate<Ch, true>(tmp, out + 2 * done, n, gl, gr, dl, dr);
        else
            accumulate<Ch, false>(tmp, out + 2 * done, n, gl, gr, dl, dr);
    }
}

} // namespace

float distance_gain(const SourceParams& p, float distance) {
    const float mn = std::max(p.min_distance, 1e-3f);
    const float mx = std::max(p.max_distance, mn);
    if (!(distance > mn)) return 1;
    if (p.rolloff == Rolloff::Logarithmic) return mn / std::min(distance, mx);
    if (mx <= mn) return 0;
    return std::clamp((mx - distance) / (mx - mn), 0.0f, 1.0f);
}

StereoGain source_gain(const SourceParams& p, float volume_scale, const ListenerPose& listener) {
    const float blend = std::clamp(p.spatial_blend, 0.0f, 1.0f);
    float pan = std::clamp(p.pan, -1.0f, 1.0f);
    float atten = 1;
    if (blend > 0) {
        const Vec3 rel = p.position - listener.position;
        const Vec3 local = glm::inverse(listener.rotation) * rel;
        const float h = std::sqrt(local.x * local.x + local.z * local.z);
        const float pan3 = h > 1e-4f ? local.x / h * kSpread : 0.0f;
        pan = pan * (1 - blend) + pan3 * blend;
        atten = (1 - blend) + distance_gain(p, glm::length(rel)) * blend;
    }
    const float g = p.mute ? 0.0f : p.volume * volume_scale * atten;
    return {g * std::min(1.0f, 1 - pan), g * std::min(1.0f, 1 + pan)};
}

Mixer::Mixer(const MixerDesc& desc)
    : desc_(desc), commands_(desc.command_capacity), events_(2 * size_t(desc.voices) + 16),
      voices_(desc.voices), sources_(desc.sources) {}

void Mixer::apply(const MixerCommand& c) {
    switch (c.kind) {
    case MixerCommand::Kind::Params:
        if (c.index < sources_.size()) sources_[c.index] = c.params;
        break;
    case MixerCommand::Kind::Play: {
        if (c.index >= voices_.size()) break;
        Voice& v = voices_[c.index];
        if (v.active) end_voice(c.index); // never happens with a well-behaved caller
        v = Voice{};
        v.generation = c.generation;
        if (!c.clip || c.clip->frames() == 0 || c.source >= sources_.size()) {
            events_.push({c.index, c.generation}); // refused at once; the caller frees it
            break;
        }
        v.data = c.clip->samples.data();
        v.frames = c.clip->frames();
        v.channels = c.clip->channels;
        v.rate_ratio = double(c.clip->sample_rate) / desc_.sample_rate;
        v.start_frame = c.start_frame;
        v.source = c.source;
        v.volume_scale = c.volume_scale;
        v.main = c.main;
        v.active = true;
        break;
    }
    case MixerCommand::Kind::StopVoice:
        if (c.index < voices_.size() && voices_[c.index].active &&
            voices_[c.index].generation == c.generation)
            end_voice(c.index);
        break;
    case MixerCommand::Kind::StopSource:
        for (uint32_t i = 0; i < voices_.size(); ++i)
            if (voices_[i].active && voices_[i].source == c.index) end_voice(i);
        break;
    case MixerCommand::Kind::Listener:
        listener_ = c.listener;
        break;
    case MixerCommand::Kind::MasterVolume:
        master_ = c.master;
        break;
    }
}

void Mixer::end_voice(uint32_t index) {
    Voice& v = voices_[index];
    v.active = false;
    v.data = nullptr;
    // Cannot fail: each voice sends one end event per play, and the queue holds two per voice.
    events_.push({index, v.generation});
}

bool Mixer::mix_segment(Voice& v, bool loop, uint64_t step, float* out, size_t begin, size_t end,
                        float dl, float dr) {
    const uint64_t n = v.frames;
    const bool ramp = dl != 0 || dr != 0;
    size_t i = begin;
    while (i < end) {
        const uint64_t idx = v.pos >> 32;
        if (idx >= n) {
            if (!loop) return false;
            v.pos = ((idx % n) << 32) | (v.pos & kFracMask);
            continue;
        }
        if (idx + 1 < n) {
            const uint64_t limit = (n - 1) << 32; // frame idx + 1 exists while pos < limit
            const uint64_t fit = (limit - v.pos + step - 1) / step;
            const size_t count = size_t(std::min<uint64_t>(end - i, fit));
            const bool interp = step != kOne || (v.pos & kFracMask) != 0;
            if (v.channels == 1)
                mix_frames<1>(interp, ramp, v.data, v.pos, step, out + 2 * i, count, v.gain_l,
                              v.gain_r, dl, dr);
            else
                mix_frames<2>(interp, ramp, v.data, v.pos, step, out + 2 * i, count, v.gain_l,
                              v.gain_r, dl, dr);
            i += count;
            continue;
        }
        // The last frame: interpolate towards the loop start, or towards silence.
        const float f = float(uint32_t(v.pos) >> 8) * kFracScale;
        const int ch = v.channels;
        for (int c = 0; c < 2; ++c) {
            const int sc = ch == 1 ? 0 : c;
            const float a = v.data[idx * ch + sc];
            const float b = loop ? v.data[sc] : 0.0f;
            out[2 * i + c] += (a + (b - a) * f) * (c == 0 ? v.gain_l : v.gain_r);
        }
        if (ramp) {
            v.gain_l += dl;
            v.gain_r += dr;
        }
        v.pos += step;
        ++i;
    }
    return true;
}

void Mixer::mix_voice(uint32_t index, float* out, size_t frames) {
    Voice& v = voices_[index];
    const SourceParams& p = sources_[v.source];
    if (p.paused) return;
    size_t off = 0;
    if (v.start_frame >= 0) {
        if (v.start_frame >= clock_ + int64_t(frames)) return; // not due in this block
        if (v.start_frame > clock_) off = size_t(v.start_frame - clock_);
        v.start_frame = -1;
    }
    if (!(p.pitch > 0)) return; // pitch 0: holds where it is, silently
    const uint64_t step = uint64_t(std::llround(double(p.pitch) * v.rate_ratio * double(kOne)));
    if (step == 0) return;
    const bool loop = v.main && p.loop;
    const StereoGain g = source_gain(p, v.volume_scale, listener_);
    if (!v.gains_set) { // a voice starts at its gain at once, so its attack is exact
        v.gain_l = g.left;
        v.gain_r = g.right;
        v.gains_set = true;
    }
    const size_t len = frames - off;
    if (g.left == 0 && g.right == 0 && v.gain_l == 0 && v.gain_r == 0) {
        // Silent (muted, zero volume, out of range): only the read position moves.
        const uint64_t pos = v.pos + step * len;
        if ((pos >> 32) >= v.frames) {
            if (!loop) return end_voice(index);
            v.pos = (((pos >> 32) % v.frames) << 32) | (pos & kFracMask);
        } else {
            v.pos = pos;
        }
        return;
    }
    bool alive = true;
    size_t begin = off;
    if (g.left != v.gain_l || g.right != v.gain_r) {
        const size_t ramp = std::min(len, kRampFrames);
        const float dl = (g.left - v.gain_l) / float(kRampFrames);
        const float dr = (g.right - v.gain_r) / float(kRampFrames);
        alive = mix_segment(v, loop, step, out, begin, begin + ramp, dl, dr);
        if (ramp == kRampFrames) { // land exactly on the target, free of rounding drift
            v.gain_l = g.left;
            v.gain_r = g.right;
        }
        begin += ramp;
    }
    if (alive && begin < frames) alive = mix_segment(v, loop, step, out, begin, frames, 0, 0);
    if (!alive) end_voice(index);
}

void Mixer::render(float* out, size_t frames) {
    MixerCommand c;
    while (commands_.pop(c))
        apply(c);
    std::fill(out, out + 2 * frames, 0.0f);
    uint32_t playing = 0;
    for (uint32_t i = 0; i < voices_.size(); ++i) {
        if (!voices_[i].active) continue;
        mix_voice(i, out, frames);
        if (voices_[i].active) ++playing;
    }
    const float m = master_;
    for (size_t i = 0; i < 2 * frames; ++i)
        out[i] = std::clamp(out[i] * m, -1.0f, 1.0f);
    clock_ += int64_t(frames);
    voices_playing_.store(playing, std::memory_order_relaxed);
    frames_mixed_.store(uint64_t(clock_), std::memory_order_release);
}

} // namespace eng
