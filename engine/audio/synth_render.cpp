// Renders a parsed sound recipe to float PCM: oscillators, noise, formant voices, note
// sequences, envelopes, filters and effects. Everything is seeded, so a recipe always gives
// the same samples.
#include "engine/audio/internal/synth_recipe.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace eng::synth {

namespace {

constexpr float kTwoPi = 2 * kPi;
constexpr float kFade = 0.002f;       // seconds: edges of every layer, so nothing clicks
constexpr float kMinus60dB = 6.9078f; // ln(1000)
constexpr int kCoefEvery = 32;        // frames between coefficient updates of a sweeping filter

// Rounds up, so a span that ends partway through a frame still covers it: 0.002 s at 44100 Hz is
// 88.2, giving 89 frames. Negative times give zero.
size_t frames_for(float seconds, int rate) {
    return size_t(std::max(0.0, std::ceil(double(seconds) * rate)));
}

// --- envelopes ---

float adsr_level(const Envelope& e, float t) {
    // A zero attack or decay is fine, because the strict comparisons then skip the division. With
    // attack 0.1, decay 0.2 and sustain 0.5, t = 0.2 is halfway down the decay and gives 1 - 0.5 *
    // 0.5 = 0.75.
    if (t < e.attack) return t / e.attack;
    t -= e.attack;
    if (t < e.decay) return 1 - (1 - e.sustain) * (t / e.decay);
    return e.sustain;
}

float envelope_at(const Envelope& e, float t, float gate, float len) {
    const float edge = std::min({1.0f, t / kFade, (len - t) / kFade});
    switch (e.kind) {
    case EnvKind::None:
        return std::max(0.0f, edge);
    case EnvKind::Adsr:
        if (t < gate) return adsr_level(e, t);
        // The release starts from the level reached at the gate, not from sustain: a note let go
        // halfway through its attack falls from 0.5, so the level does not jump.
        return e.release > 0 ? adsr_level(e, gate) * std::max(0.0f, 1 - (t - gate) / e.release)
                             : 0.0f;
    case EnvKind::Exp: {
        // Falls to exp(-6.9078) = 0.001 of full level at attack + decay, which is also the length
        // natural_length gives such a layer.
        const float a =
            t < e.attack ? t / e.attack : std::exp(-kMinus60dB * (t - e.attack) / e.decay);
        return a * std::max(0.0f, std::min(1.0f, (len - t) / kFade));
    }
    }
    return 0;
}

// --- oscillators ---

// Band-limiting correction at a waveform step (polyBLEP), dt = frequency / rate.
float poly_blep(float p, float dt) {
    if (dt <= 0) return 0;
    // Just after the step: the value runs from -1 at p = 0 to 0 at p = dt. The branch below
    // mirrors it, rising from 0 to 1 just before the wrap. Subtracted from a saw, this makes both
    // ends meet at 0 instead of jumping from 1 to -1.
    if (p < dt) {
        p /= dt;
        return p + p - p * p - 1;
    }
    if (p > 1 - dt) {
        p = (p - 1) / dt;
        return p * p + p + p + 1;
    }
    return 0;
}

float wave_at(Wave w, float p, float dt) {
    switch (w) {
    case Wave::Sine:
        return std::sin(kTwoPi * p);
    case Wave::Saw:
        return 2 * p - 1 - poly_blep(p, dt);
    case Wave::Square: {
        // q is the phase seen from the falling edge at p = 0.5, so its wrap lands there. The
        // rising edge at p = 0 adds the correction and the falling one subtracts it.
        float q = p + 0.5f;
        if (q >= 1) q -= 1;
        return (p < 0.5f ? 1.0f : -1.0f) + poly_blep(p, dt) - poly_blep(q, dt);
    }
    case Wave::Triangle:
        return 4 * std::fabs(p - 0.5f) - 1;
    }
    return 0;
}

void render_tone(const Layer& l, float freq, float len, int rate, std::vector<float>& out) {
    const size_t n = out.size();
    // Keeps the sweep's interval when a note changes the pitch: a layer going from 440 to 220 Hz,
    // played at 880, ends at 440. An end of zero or less means no sweep.
    const float f_end = l.freq_end > 0 ? l.freq_end * (freq / l.freq) : freq;
    const float sweep_t = l.sweep_time > 0 ? l.sweep_time : len;
    const size_t sweep_n = std::max<size_t>(1, frames_for(sweep_t, rate));
    // The exponential sweep multiplies by the sweep_n-th root of the whole ratio, so it moves by
    // equal musical intervals; the linear one adds equal steps in Hz. Both reach f_end after
    // sweep_n frames and hold there.
    const double ratio = l.sweep_exp ? std::pow(double(f_end) / freq, 1.0 / double(sweep_n)) : 1;
    const double lin_step = (double(f_end) - freq) / double(sweep_n);
    // Detune is in cents, 1200 to the octave, so 12 cents gives about 1.007. Zero doubles as the
    // mark for no second oscillator.
    const float detune = l.detune != 0 ? std::pow(2.0f, l.detune / 1200) : 0;
    const float idx_end = l.fm_index_end >= 0 ? l.fm_index_end : l.fm_index;
    double f = freq;
    float p = 0, p2 = 0.25f, mp = 0;
    for (size_t i = 0; i < n; ++i) {
        const float t = float(i) / rate;
        float fi = float(f);
        if (l.vibrato_depth > 0) fi *= 1 + l.vibrato_depth * std::sin(kTwoPi * l.vibrato_rate * t);
        const float dt = std::min(0.5f, fi / rate);
        float v;
        if (l.fm_index > 0 || idx_end > 0) {
            const float u = std::min(1.0f, float(i) / float(n));
            const float index = l.fm_index + (idx_end - l.fm_index) * u;
            // The index is a phase swing in radians, so dividing by two pi turns it into cycles.
            // The swing can take q below zero, and floor brings it back up: -0.3 becomes 0.7.
            float q = p + index * std::sin(kTwoPi * mp) / kTwoPi;
            q -= std::floor(q);
            v = wave_at(l.wave, q, dt);
            mp += fi * l.fm_ratio / rate;
            mp -= std::floor(mp);
        } else {
            v = wave_at(l.wave, p, dt);
        }
        if (detune != 0) {
            v = 0.5f * (v + wave_at(l.wave, p2, dt * detune));
            p2 += dt * detune;
            if (p2 >= 1) p2 -= std::floor(p2);
        }
        if (l.ring > 0) v *= std::sin(kTwoPi * l.ring * t);
        out[i] = v;
        p += dt;
        if (p >= 1) p -= std::floor(p);
        // Stepping after the frame is written means frame 0 plays the start pitch and frame
        // sweep_n is the first at f_end.
        if (i < sweep_n) f = l.sweep_exp ? f * ratio : f + lin_step;
    }
}

void render_noise(const Layer& l, Rng& rng, std::vector<float>& out) {
    float b0 = 0, b1 = 0, b2 = 0, brown = 0;
    for (float& s : out) {
        // One draw per frame whatever the colour, so a change of colour does not shift the random
        // numbers drawn afterwards.
        const float w = rng.uniform();
        switch (l.color) {
        case NoiseColor::White:
            s = w;
            break;
        case NoiseColor::Pink: // three-pole approximation of a -3 dB/octave slope
            b0 = 0.99765f * b0 + w * 0.0990460f;
            b1 = 0.96300f * b1 + w * 0.2965164f;
            b2 = 0.57000f * b2 + w * 1.0526913f;
            s = (b0 + b1 + b2 + w * 0.1848f) * 0.25f;
            break;
        case NoiseColor::Brown:
            // A leaky running sum: dividing by 1.02 keeps pulling it back towards zero, so it
            // cannot wander off. For w within -1..1 it stays within -1..1, as (1 + 0.02) / 1.02 =
            // 1.
            brown = (brown + 0.02f * w) / 1.02f;
            s = brown * 3.5f;
            break;
        }
    }
}

// --- filters ---

void run_filter(const Filter& f, int rate, std::vector<float>& x) {
    const size_t n = x.size();
    if (n == 0) return;
    // A sweep spans the whole buffer, however long it is, with frame i at freq * ratio^i. An end
    // of zero or less, or equal to the start, leaves the cutoff fixed.
    const bool sweep = f.freq_end > 0 && f.freq_end != f.freq;
    const double ratio = sweep ? std::pow(double(f.freq_end) / f.freq, 1.0 / double(n)) : 1;
    if (f.kind == FilterKind::Lowpass1 || f.kind == FilterKind::Highpass1) {
        float y = 0;
        double fr = f.freq;
        float a = 1 - std::exp(-kTwoPi * float(fr) / rate);
        for (size_t i = 0; i < n; ++i) {
            if (sweep && i % kCoefEvery == 0)
                a = 1 - std::exp(-kTwoPi * float(fr * std::pow(ratio, double(i))) / rate);
            // y closes a fraction a of its gap to the input on each frame; 1000 Hz at 44100 Hz
            // gives about 0.133. What y has not followed is the highpass output.
            y += a * (x[i] - y);
            x[i] = f.kind == FilterKind::Lowpass1 ? y : x[i] - y;
        }
        return;
    }
    Biquad bq;
    bq.set(f.kind, f.freq, f.q, f.gain_db, float(rate));
    for (size_t i = 0; i < n; ++i) {
        if (sweep && i % kCoefEvery == 0) {
            // The filter's memory must carry over a coefficient change; starting from zero every
            // 32 frames would be heard as clicks.
            const float z1 = bq.z1, z2 = bq.z2;
            bq.set(f.kind, float(f.freq * std::pow(ratio, double(i))), f.q, f.gain_db, float(rate));
            bq.z1 = z1;
            bq.z2 = z2;
        }
        x[i] = bq.run(x[i]);
    }
}

// --- effects ---

void run_echo(const Effect& e, int rate, std::vector<float>& x) {
    const size_t d = std::max<size_t>(1, frames_for(e.delay, rate));
    std::vector<float> line(d, 0.0f);
    const float a = 1 - std::exp(-kTwoPi * e.damp / rate);
    float lp = 0;
    size_t k = 0;
    for (float& s : x) {
        // Reading the slot before it is overwritten gives a delay of exactly d frames. The first
        // echo comes out at `mix`, undamped; only what is fed back passes the lowpass, so each
        // further repeat is duller and scaled by `feedback` once more.
        const float delayed = line[k];
        lp += a * (delayed - lp);
        line[k] = s + lp * e.feedback;
        s += e.mix * delayed;
        if (++k == d) k = 0;
    }
}

// A small Schroeder reverb: four damped combs in parallel, two all-passes in series.
void run_reverb(const Effect& e, int rate, std::vector<float>& x, int spread) {
    // Line lengths in frames at 44100 Hz, scaled below to the actual rate. `spread` lengthens them
    // for the second channel (1557 becomes 1580), so left and right ring differently.
    static const std::array<int, 4> combs = {1557, 1617, 1491, 1422};
    static const std::array<int, 2> passes = {225, 556};
    const float scale = float(rate) / 44100.0f;
    // Room 0..1 maps to 0.70..0.98. It has to stay under 1, or the combs would not die away; a
    // room above about 1.07 would cross that.
    const float fb = 0.7f + 0.28f * e.room;
    const float damp = e.damping * 0.4f;
    std::vector<float> wet(x.size(), 0.0f);
    for (int c : combs) {
        std::vector<float> buf(size_t(float(c + spread) * scale), 0.0f);
        float store = 0;
        size_t k = 0;
        for (size_t i = 0; i < x.size(); ++i) {
            const float out = buf[k];
            store = out * (1 - damp) + store * damp;
            buf[k] = x[i] * 0.015f + store * fb;
            wet[i] += out;
            if (++k == buf.size()) k = 0;
        }
    }
    for (int c : passes) {
        std::vector<float> buf(size_t(float(c + spread) * scale), 0.0f);
        size_t k = 0;
        for (float& w : wet) {
            const float b = buf[k];
            const float out = b - w;
            buf[k] = w + b * 0.5f;
            w = out;
            if (++k == buf.size()) k = 0;
        }
    }
    for (size_t i = 0; i < x.size(); ++i)
        x[i] += e.mix * wet[i] * 3.0f;
}

void run_effect(const Effect& e, int rate, std::vector<float>& x, int channel) {
    switch (e.kind) {
    case EffectKind::Filter:
        run_filter(e.filter, rate, x);
        break;
    case EffectKind::Distortion: {
        // Scales the curve so that an input of 1 still comes out as 1, whatever the drive. The
        // drive must not be zero, since tanh(0) is 0.
        const float norm = 1 / std::tanh(e.drive);
        for (float& s : x)
            s = s * (1 - e.mix) + std::tanh(s * e.drive) * norm * e.mix;
        break;
    }
    case EffectKind::Echo:
        run_echo(e, rate, x);
        break;
    case EffectKind::Reverb:
        run_reverb(e, rate, x, channel * 23);
        break;
    }
}

// --- voices ---

struct Formants {
    float f[3];
};

Formants vowel_formants(const std::string& v) {
    static const std::map<std::string, Formants> table = {
        {"a", {{730, 1090, 2440}}},  {"e", {{530, 1840, 2480}}}, {"i", {{300, 2250, 3000}}},
        {"o", {{570, 840, 2410}}},   {"u", {{320, 870, 2240}}},  {"er", {{490, 1350, 1690}}},
        {"ae", {{660, 1720, 2410}}}, // the liquids and glides borrow these too
        {"l", {{360, 1300, 2700}}},  {"r", {{420, 1250, 1600}}}, {"w", {{300, 700, 2200}}},
        {"m", {{280, 1000, 2200}}},  {"n", {{280, 1600, 2500}}},
    };
    auto it = table.find(v);
    // Names without an entry, the empty one included, get the "a" shape, so "a" must stay in the
    // table: `at` throws when its key is missing.
    return it == table.end() ? table.at("a") : it->second;
}

bool is_voiced_consonant(const std::string& c) {
    return c == "m" || c == "n" || c == "l" || c == "r" || c == "w" || c == "v" || c == "z";
}

// Adds a noise consonant (burst or hiss) at `at`; returns its length in seconds.
float add_noise_consonant(const std::string& c, float at, int rate, Rng& rng,
                          std::vector<float>& out) {
    struct Kind {
        // `closure` is the silence before a burst, in seconds. Zero marks a hiss, which changes
        // both the envelope and the returned length.
        float closure, length, freq, q, gain;
        FilterKind filter;
    };
    static const std::map<std::string, Kind> kinds = {
        {"t", {0.02f, 0.025f, 4200, 1.2f, 0.55f, FilterKind::Bandpass}},
        {"k", {0.025f, 0.03f, 2000, 1.5f, 0.5f, FilterKind::Bandpass}},
        {"p", {0.02f, 0.02f, 900, 1.0f, 0.45f, FilterKind::Bandpass}},
        {"d", {0.01f, 0.012f, 3500, 1.2f, 0.3f, FilterKind::Bandpass}},
        {"g", {0.012f, 0.015f, 1800, 1.5f, 0.3f, FilterKind::Bandpass}},
        {"b", {0.01f, 0.01f, 800, 1.0f, 0.25f, FilterKind::Bandpass}},
        {"s", {0.0f, 0.09f, 5500, 0.8f, 0.35f, FilterKind::Highpass}},
        {"z", {0.0f, 0.07f, 5000, 0.8f, 0.2f, FilterKind::Highpass}},
        {"sh", {0.0f, 0.1f, 2600, 1.2f, 0.4f, FilterKind::Bandpass}},
        {"f", {0.0f, 0.07f, 3000, 0.7f, 0.15f, FilterKind::Highpass}},
        {"v", {0.0f, 0.05f, 3000, 0.7f, 0.1f, FilterKind::Highpass}},
        {"h", {0.0f, 0.05f, 1500, 0.6f, 0.15f, FilterKind::Bandpass}},
    };
    auto it = kinds.find(c);
    if (it == kinds.end()) return 0;
    const Kind& k = it->second;
    const size_t start = frames_for(at + k.closure, rate);
    const size_t n = frames_for(k.length, rate);
    std::vector<float> burst(n);
    for (float& s : burst)
        s = rng.uniform();
    run_filter({k.filter, k.freq, 0, k.q, 0}, rate, burst);
    const bool plosive = k.closure > 0;
    for (size_t i = 0; i < n && start + i < out.size(); ++i) {
        const float t = float(i) / float(n);
        const float env = plosive ? std::exp(-4 * t) * std::min(1.0f, t * 40)
                                  : std::sin(kPi * t); // hiss swells and fades
        out[start + i] += burst[i] * env * k.gain;
    }
    // Less than the full length, so the next sound starts over the fading noise: "t" returns 0.02
    // + 0.025 * 0.6 = 0.035 s and "s" 0.09 * 0.9 = 0.081 s.
    return k.closure + k.length * (plosive ? 0.6f : 0.9f);
}

// Renders a phrase of syllables: a jittered glottal buzz through three gliding formants,
// with noise bursts and hiss for the consonants.
void render_voice(const Layer& l, int rate, Rng& rng, std::vector<float>& out) {
    float cursor = 0.01f;
    for (const Syllable& s : l.syllables) {
        // Each syllable is laid out as onset noise, a voiced stretch (onset, vowel, coda), coda
        // noise and a gap. `cursor` carries the end of one part to the start of the next.
        cursor += add_noise_consonant(s.onset, cursor, rate, rng, out);
        const bool voiced_onset = is_voiced_consonant(s.onset);
        const float onset_len = voiced_onset ? 0.05f : 0.0f;
        const bool voiced_coda = is_voiced_consonant(s.coda);
        const float coda_len = voiced_coda ? 0.06f : 0.0f;
        const float len = onset_len + s.length + coda_len;
        const size_t start = frames_for(cursor, rate);
        const size_t n = frames_for(len, rate);
        const Formants from = voiced_onset ? vowel_formants(s.onset) : vowel_formants(s.vowel);
        const Formants vowel = vowel_formants(s.vowel);
        const Formants glide = s.glide.empty() ? vowel : vowel_formants(s.glide);
        const Formants to = voiced_coda ? vowel_formants(s.coda) : glide;
        static const float bandwidth[3] = {90, 120, 180};
        static const float level[3] = {1.0f, 0.55f, 0.3f};
        Biquad bq[3];
        float phase = 0, period_jitter = 0;
        float lp = 0;
        for (size_t i = 0; i < n && start + i < out.size(); ++i) {
            const float t = float(i) / float(rate);
            if (i % kCoefEvery == 0) {
                for (int k = 0; k < 3; ++k) {
                    float f;
                    if (t < onset_len)
                        f = from.f[k] + (vowel.f[k] - from.f[k]) * (t / onset_len);
                    else if (t < onset_len + s.length) {
                        const float u = (t - onset_len) / s.length;
                        f = vowel.f[k] + (glide.f[k] - vowel.f[k]) * u;
                    } else {
                        const float u = (t - onset_len - s.length) / std::max(coda_len, 1e-3f);
                        f = glide.f[k] + (to.f[k] - glide.f[k]) * std::min(u, 1.0f);
                    }
                    f *= l.formant_shift;
                    const float z1 = bq[k].z1, z2 = bq[k].z2;
                    // Frequency over bandwidth is the filter's q, so each formant keeps its width
                    // in Hz while it glides: 730 / 90 is about 8.1.
                    bq[k].set(FilterKind::Bandpass, f, f / bandwidth[k], 0, float(rate));
                    bq[k].z1 = z1;
                    bq[k].z2 = z2;
                }
            }
            const float u = t / len;
            const float f0 = s.pitch * (1 - s.fall * u) * (1 + period_jitter);
            const float dt = f0 / rate;
            phase += dt;
            if (phase >= 1) {
                phase -= 1;
                // Drawn once per cycle, so the pitch wobbles from one period to the next but the
                // wobble holds still within each.
                period_jitter = l.jitter * rng.uniform();
            }
            float src = 2 * phase - 1 - poly_blep(phase, dt);
            lp += 0.3f * (src - lp); // glottal roll-off
            src = lp + l.breath * rng.uniform();
            float v = 0;
            for (int k = 0; k < 3; ++k)
                v += bq[k].run(src) * level[k];
            // Nasal and liquid edges are quieter than the vowel itself.
            float amp = std::min({1.0f, t / 0.015f, (len - t) / 0.03f});
            if (t < onset_len || t > onset_len + s.length) amp *= 0.45f;
            out[start + i] += v * amp * s.gain * 2.5f;
        }
        cursor += len;
        // A voiced coda was already sung as the last part of the stretch above, so only the other
        // codas are made from noise here.
        if (!voiced_coda) cursor += add_noise_consonant(s.coda, cursor, rate, rng, out);
        cursor += l.gap;
    }
}

// An estimate on the generous side, used to size the buffer: 0.23 s per syllable on top of its
// length and gap. The largest real advance is a "z" onset, 0.063 + 0.05, with an "sh" coda, 0.09,
// which makes 0.203 s.
float voice_length(const Layer& l) {
    float t = 0.01f;
    for (const Syllable& s : l.syllables)
        t += 0.06f + 0.05f + s.length + 0.06f + 0.06f + l.gap;
    return t;
}

float natural_length(const Layer& l, float available) {
    if (l.length > 0) return l.length;
    if (l.kind == LayerKind::Voice) return voice_length(l);
    if (l.kind == LayerKind::Sequence) {
        const float beat = 60 / l.tempo;
        const Layer& in = *l.instrument;
        float end = 0;
        for (const Note& n : l.notes)
            end = std::max(end, (n.at + n.length) * beat);
        // Note times are in beats. At tempo 120 a beat is 0.5 s, so notes ending at beat 4, played
        // twice at intervals of 4 beats, end at (4 + 4) * 0.5 = 4 s, before the instrument's tail.
        end += float(l.repeat - 1) * l.every * beat;
        const float tail = in.length > 0                 ? in.length
                           : in.env.kind == EnvKind::Exp ? in.env.attack + in.env.decay
                                                         : in.env.release + 0.01f;
        return end + tail;
    }
    if (l.env.kind == EnvKind::Exp) return l.env.attack + l.env.decay;
    return available;
}

std::vector<float> render_layer(const Layer& l, int rate, Rng& rng, float available, float freq,
                                float gate);

void render_sequence(const Layer& l, int rate, Rng& rng, std::vector<float>& out) {
    const float beat = 60 / l.tempo;
    const Layer& inst = *l.instrument;
    for (int r = 0; r < l.repeat; ++r) {
        for (const Note& n : l.notes) {
            const float at = (n.at + float(r) * l.every) * beat;
            const float gate = n.length * beat;
            const size_t start = frames_for(at, rate);
            if (start >= out.size()) continue;
            for (float f : n.freqs) {
                // Each pitch of a chord is rendered on its own and mixed in. A frequency of zero
                // or less plays the instrument at its own pitch.
                std::vector<float> v =
                    render_layer(inst, rate, rng, 0, f > 0 ? f : inst.freq, gate);
                for (size_t i = 0; i < v.size() && start + i < out.size(); ++i)
                    out[start + i] += v[i] * n.velocity;
            }
        }
    }
}

// `gate` > 0: the note's held time (an instrument in a sequence); `available`: seconds left.
std::vector<float> render_layer(const Layer& l, int rate, Rng& rng, float available, float freq,
                                float gate) {
    float len;
    if (gate > 0) {
        len = l.length > 0                  ? l.length
              : l.env.kind == EnvKind::Exp  ? l.env.attack + l.env.decay
              : l.env.kind == EnvKind::Adsr ? gate + l.env.release
                                            : gate;
    } else {
        len = natural_length(l, available);
    }
    std::vector<float> x(frames_for(len, rate), 0.0f);
    switch (l.kind) {
    case LayerKind::Noise:
        render_noise(l, rng, x);
        break;
    case LayerKind::Tone:
        render_tone(l, freq, len, rate, x);
        break;
    case LayerKind::Voice:
        render_voice(l, rate, rng, x);
        break;
    case LayerKind::Sequence:
        render_sequence(l, rate, rng, x);
        break;
    }
    // Sequences and voices are left out because their notes and syllables were already shaped one
    // by one.
    if (l.kind != LayerKind::Sequence && l.kind != LayerKind::Voice) {
        // Played alone, an Adsr layer is let go early enough for its release to end with the
        // buffer: length 1 and release 0.2 give a gate of 0.8.
        const float g =
            gate > 0 ? gate : len - (l.env.kind == EnvKind::Adsr ? l.env.release : 0.0f);
        for (size_t i = 0; i < x.size(); ++i)
            x[i] *= envelope_at(l.env, float(i) / rate, g, len);
    }
    for (const Filter& f : l.filters)
        run_filter(f, rate, x);
    for (const Effect& e : l.effects)
        run_effect(e, rate, x, 0);
    if (l.gain != 1)
        for (float& s : x)
            s *= l.gain;
    return x;
}

float effect_tail(const std::vector<Effect>& effects) {
    float tail = 0;
    for (const Effect& e : effects) {
        // Counts the repeats until they fall to 0.001: feedback 0.5 and delay 0.3 take about 9.97
        // + 1 of them, or 3.3 s. With next to no feedback there is a single echo, so the delay
        // alone is enough.
        if (e.kind == EffectKind::Echo)
            tail += e.feedback > 0.01f
                        ? std::min(6.0f, e.delay * (std::log(0.001f) / std::log(e.feedback) + 1))
                        : e.delay;
        if (e.kind == EffectKind::Reverb) tail += 1 + 3 * e.room;
    }
    return tail;
}

} // namespace

// Writes only the coefficients and leaves z1 and z2 alone, so it can be called in the middle of a
// signal.
void Biquad::set(FilterKind kind, float freq, float q, float gain_db, float rate) {
    freq = std::clamp(freq, 10.0f, 0.45f * rate);
    const float w0 = kTwoPi * freq / rate;
    const float cw = std::cos(w0), alpha = std::sin(w0) / (2 * std::max(q, 0.05f));
    float a0 = 1 + alpha, a1n = -2 * cw, a2n = 1 - alpha;
    float nb0 = 1, nb1 = 0, nb2 = 0;
    switch (kind) {
    case FilterKind::Lowpass:
    case FilterKind::Lowpass1:
        nb0 = (1 - cw) / 2, nb1 = 1 - cw, nb2 = (1 - cw) / 2;
        break;
    case FilterKind::Highpass:
    case FilterKind::Highpass1:
        nb0 = (1 + cw) / 2, nb1 = -(1 + cw), nb2 = (1 + cw) / 2;
        break;
    case FilterKind::Bandpass:
        nb0 = alpha, nb1 = 0, nb2 = -alpha;
        break;
    case FilterKind::Peak: {
        // A is the square root of the linear gain, because it acts on both numerator and
        // denominator: 6 dB gives 1.41, and 1.41 squared is about 2.
        const float A = std::pow(10.0f, gain_db / 40);
        nb0 = 1 + alpha * A, nb1 = -2 * cw, nb2 = 1 - alpha * A;
        a0 = 1 + alpha / A, a2n = 1 - alpha / A;
        break;
    }
    }
    b0 = nb0 / a0, b1 = nb1 / a0, b2 = nb2 / a0, a1 = a1n / a0, a2 = a2n / a0;
}

std::vector<float> render_recipe(const Recipe& r, int rate) {
    const size_t length = std::max<size_t>(1, frames_for(r.duration, rate));
    // A looping sound renders its tails past the end and folds them back onto the start.
    size_t total = length;
    if (r.loop) {
        float extent = r.duration;
        for (const Layer& l : r.layers)
            extent = std::max(extent, l.start + natural_length(l, r.duration - l.start) +
                                          effect_tail(l.effects));
        total = frames_for(extent + effect_tail(r.effects), rate);
    }
    std::vector<std::vector<float>> ch(size_t(r.channels), std::vector<float>(total, 0.0f));
    for (size_t li = 0; li < r.layers.size(); ++li) {
        const Layer& l = r.layers[li];
        // Each layer gets its own generator from the seed and its position, so changing one
        // layer's draws leaves the rest alone, while reordering layers changes their noise.
        Rng rng(uint64_t(r.seed) * 7919 + li);
        const float available =
            std::max(0.001f, (r.loop ? float(total) / rate : r.duration) - l.start);
        std::vector<float> x = render_layer(l, rate, rng, available, l.freq, 0);
        const size_t start = frames_for(l.start, rate);
        // The centre plays both sides at full level, and panning only turns the far side down: pan
        // 0.5 gives 0.5 left and 1 right.
        const float gl = r.channels == 2 ? std::min(1.0f, 1 - l.pan) : 1.0f;
        const float gr = std::min(1.0f, 1 + l.pan);
        for (size_t i = 0; i < x.size() && start + i < total; ++i) {
            ch[0][start + i] += x[i] * gl;
            if (r.channels == 2) ch[1][start + i] += x[i] * gr;
        }
    }
    for (size_t c = 0; c < ch.size(); ++c)
        for (const Effect& e : r.effects)
            run_effect(e, rate, ch[c], int(c));
    for (auto& x : ch) {
        if (r.loop) {
            // Tails longer than the loop wrap more than once: with length 1000, frame 2300 lands
            // on 300. Reads stay at or past `length` and writes below it, so nothing is folded
            // twice.
            for (size_t i = length; i < x.size(); ++i)
                x[i % length] += x[i];
            x.resize(length);
        } else {
            x.resize(length);
            const size_t fade = std::min(length, frames_for(0.005f, rate));
            // Walks back from the last sample, which becomes zero, so a sound cut off at its
            // duration does not click. A loop gets no fade, as that would leave a dip at the seam.
            for (size_t i = 0; i < fade; ++i)
                x[length - 1 - i] *= float(i) / float(fade);
        }
    }
    float scale = r.gain;
    // Measured over all channels together, so the stereo balance stays, and after folding, so
    // overlapping tails count. `gain` still applies on top: peak 0.3, normalize 0.9 and gain 0.5
    // give a scale of 1.5.
    if (r.normalize > 0) {
        float peak = 0;
        for (const auto& x : ch)
            for (float s : x)
                peak = std::max(peak, std::fabs(s));
        if (peak > 1e-9f) scale *= r.normalize / peak;
    }
    std::vector<float> out(length * ch.size());
    for (size_t i = 0; i < length; ++i)
        for (size_t c = 0; c < ch.size(); ++c)
            out[i * ch.size() + c] = std::clamp(ch[c][i] * scale, -1.0f, 1.0f);
    return out;
}

} // namespace eng::synth
