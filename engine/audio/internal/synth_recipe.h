// Internal: the parsed form of a sound recipe (see synth.h for the JSON it comes from) and the
// small DSP pieces that render it. Not for game code.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng::synth {

constexpr float kPi = 3.14159265358979f;

enum class EnvKind { None, Adsr, Exp };
struct Envelope {
    EnvKind kind = EnvKind::None;
    float attack = 0.002f; // seconds
    float decay = 0.2f;    // seconds (Exp: time to fall by 60 dB)
    float sustain = 1;     // level 0..1 (Adsr)
    float release = 0.02f; // seconds (Adsr)
};

enum class FilterKind { Lowpass, Highpass, Bandpass, Peak, Lowpass1, Highpass1 };
struct Filter {
    FilterKind kind = FilterKind::Lowpass;
    float freq = 1000;  // Hz
    float freq_end = 0; // Hz; > 0 sweeps exponentially over the layer
    float q = 0.7071f;
    float gain_db = 0; // Peak only
};

enum class EffectKind { Filter, Distortion, Echo, Reverb };
struct Effect {
    EffectKind kind = EffectKind::Filter;
    Filter filter;
    float drive = 2;       // Distortion
    float mix = 1;         // Distortion, Echo, Reverb: wet amount
    float delay = 0.25f;   // Echo, seconds
    float feedback = 0.3f; // Echo
    float damp = 4000;     // Echo: low-pass in the feedback path, Hz
    float room = 0.6f;     // Reverb: 0..1 decay length
    float damping = 0.4f;  // Reverb: 0..1 high-frequency loss
};

enum class LayerKind { Noise, Tone, Voice, Sequence };
enum class Wave { Sine, Square, Saw, Triangle };
enum class NoiseColor { White, Pink, Brown };

struct Syllable {
    std::string onset; // consonant before the vowel ("t", "s", "m", ...), may be empty
    std::string vowel = "a";
    std::string glide;    // vowel the formants slide to (diphthongs), may be empty
    std::string coda;     // consonant after the vowel, may be empty
    float pitch = 120;    // Hz at the start; falls by `fall` over the syllable
    float fall = 0.1f;    // fraction of pitch lost by the end
    float length = 0.15f; // seconds of the vowel
    float gain = 1;
};

struct Note {
    float at = 0;             // beats
    std::vector<float> freqs; // Hz; 0 = the instrument's own frequency
    float length = 1;         // beats
    float velocity = 1;
};

struct Layer {
    LayerKind kind = LayerKind::Tone;
    float start = 0;   // seconds
    float length = -1; // seconds; < 0: from the envelope, or to the end of the sound
    float gain = 1;
    float pan = 0; // stereo sounds only
    Envelope env;
    std::vector<Filter> filters;
    std::vector<Effect> effects;
    // Noise
    NoiseColor color = NoiseColor::White;
    // Tone
    Wave wave = Wave::Sine;
    float freq = 440, freq_end = 0; // freq_end > 0 sweeps
    float sweep_time = -1;          // seconds; < 0: the whole layer
    bool sweep_exp = true;
    float fm_ratio = 0, fm_index = 0, fm_index_end = -1;
    float ring = 0;                            // ring-modulation frequency, Hz
    float vibrato_rate = 0, vibrato_depth = 0; // Hz, fraction of the frequency
    float detune = 0; // cents: a second oscillator this far off, mixed in equally
    // Voice
    std::vector<Syllable> syllables;
    float gap = 0.03f;       // seconds between syllables
    float jitter = 0.02f;    // per-period pitch wobble, fraction
    float breath = 0.08f;    // aspiration noise mixed into the voicing
    float formant_shift = 1; // scales every formant (smaller or larger throat)
    // Sequence
    std::shared_ptr<Layer> instrument;
    std::vector<Note> notes;
    int repeat = 1;
    float every = 0;   // beats between repeats
    float tempo = 120; // beats per minute (from the recipe)
};

struct Recipe {
    float duration = 1; // seconds
    int channels = 1;
    uint32_t seed = 1;
    float gain = 1;
    float normalize = 0; // > 0: scale so the peak is this
    bool loop = false;   // tails fold back to the start so the sound loops seamlessly
    float tempo = 120;
    std::vector<Layer> layers;
    std::vector<Effect> effects;
};

// Parses recipe JSON text. False with `error` naming the field ("layers[2].envelope.decay: ...").
bool parse_recipe(const std::string& text, Recipe& out, std::string& error);
// Renders at `rate` frames per second; interleaved when stereo.
std::vector<float> render_recipe(const Recipe& r, int rate);

// Deterministic small random source for noise.
struct Rng {
    uint64_t state;
    explicit Rng(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    uint32_t next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        uint32_t x = uint32_t(((state >> 18) ^ state) >> 27);
        uint32_t rot = uint32_t(state >> 59);
        return (x >> rot) | (x << ((32 - rot) & 31));
    }
    float uniform() { return float(next() >> 8) * (1.0f / 16777216.0f) * 2 - 1; } // [-1, 1)
};

struct Biquad {
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    float z1 = 0, z2 = 0;
    void set(FilterKind kind, float freq, float q, float gain_db, float rate);
    float run(float x) {
        const float y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

} // namespace eng::synth
