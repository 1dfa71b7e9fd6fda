// The music, interface, sting and voice recipes: each synthesises, and the mission voice cues
// sound like radio chatter: a band-limited voice between squelch bursts, in syllable-like
// bursts with a moving pitch, never a steady beep.
#include "engine/audio/synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 48000;
const std::filesystem::path kSounds = std::filesystem::path(SNIPER_CONTENT_DIR) / "sounds";

eng::AudioClip make(const std::string& name) {
    std::ifstream in(kSounds / (name + ".json"));
    std::stringstream s;
    s << in.rdbuf();
    std::string error;
    eng::AudioClip c = eng::synthesize(s.str(), name, error, kRate);
    EXPECT_TRUE(c) << name << ": " << error;
    return c;
}

std::vector<std::string> recipes(const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(kSounds)) {
        const std::string stem = e.path().stem().string();
        if (e.path().extension() == ".json" && stem.rfind(prefix, 0) == 0) out.push_back(stem);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<float> mono(const eng::ClipData& c) {
    std::vector<float> m(c.frames());
    for (size_t i = 0; i < m.size(); ++i) {
        float v = 0;
        for (int ch = 0; ch < c.channels; ++ch)
            v += c.samples[i * c.channels + ch];
        m[i] = v / static_cast<float>(c.channels);
    }
    return m;
}

// Power spectrum (radix-2 FFT of the zero-padded signal); bin k is k * rate / n Hz.
std::vector<double> power_spectrum(const std::vector<float>& x, size_t& n) {
    n = 1;
    while (n < x.size())
        n <<= 1;
    std::vector<std::complex<double>> a(n);
    for (size_t i = 0; i < x.size(); ++i)
        a[i] = x[i];
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2 * M_PI / double(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> wk = 1;
            for (size_t k = 0; k < len / 2; ++k, wk *= w) {
                const auto u = a[i + k], v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
    std::vector<double> p(n / 2);
    for (size_t k = 0; k < p.size(); ++k)
        p[k] = std::norm(a[k]);
    return p;
}

// RMS per window of `ms` milliseconds.
std::vector<double> envelope(const std::vector<float>& x, double ms) {
    const size_t w = static_cast<size_t>(kRate * ms / 1000);
    std::vector<double> env;
    for (size_t i = 0; i + w <= x.size(); i += w) {
        double s = 0;
        for (size_t j = i; j < i + w; ++j)
            s += double(x[j]) * x[j];
        env.push_back(std::sqrt(s / double(w)));
    }
    return env;
}

TEST(Recipes, EveryMusicInterfaceStingAndVoiceRecipeSynthesises) {
    for (const char* prefix : {"music_", "ui_", "sting_", "voice_"}) {
        const auto names = recipes(prefix);
        EXPECT_FALSE(names.empty()) << prefix;
        for (const std::string& n : names) {
            eng::AudioClip c = make(n);
            if (!c) continue;
            EXPECT_GT(c->length_seconds(), 0.03) << n;
            float peak = 0;
            for (float v : c->samples)
                peak = std::max(peak, std::fabs(v));
            EXPECT_GT(peak, 0.05f) << n << " is silent";
            EXPECT_LE(peak, 1.0f) << n << " clips";
        }
    }
}

TEST(Recipes, MusicLoopsLastLongEnoughToLoop) {
    for (const std::string& n : recipes("music_")) {
        eng::AudioClip c = make(n);
        ASSERT_TRUE(c);
        EXPECT_GE(c->length_seconds(), 6.0) << n;
        // A seamless loop: the end flows into the start without a jump.
        const std::vector<float> m = mono(*c);
        const double jump = std::fabs(double(m.front()) - m.back());
        EXPECT_LT(jump, 0.2) << n;
    }
}

struct VoiceCue : ::testing::TestWithParam<std::string> {};

TEST_P(VoiceCue, SoundsLikeRadioChatter) {
    eng::AudioClip c = make(GetParam());
    ASSERT_TRUE(c);
    const std::vector<float> x = mono(*c);

    // Band-limited like a radio: little below 250 Hz or above 4 kHz.
    size_t n = 0;
    const std::vector<double> p = power_spectrum(x, n);
    const auto bin = [&](double hz) { return static_cast<size_t>(hz * double(n) / kRate); };
    double total = 0, low = 0, high = 0, top = 0;
    for (size_t k = 1; k < p.size(); ++k) {
        total += p[k];
        if (k < bin(250)) low += p[k];
        if (k > bin(4000)) high += p[k];
    }
    // Not a beep: no narrow band (a 20 Hz wide window) carries most of the energy.
    const size_t band = std::max<size_t>(1, bin(20));
    double run = 0;
    for (size_t k = 1; k < p.size(); ++k) {
        run += p[k] - (k > band ? p[k - band] : 0);
        top = std::max(top, run);
    }
    EXPECT_LT(low / total, 0.08) << "rumble below 250 Hz";
    EXPECT_LT(high / total, 0.12) << "hiss above 4 kHz";
    EXPECT_LT(top / total, 0.25) << "one narrow band dominates: a beep, not a voice";

    // Squelch: the key-up burst starts the cue at once and a release burst ends it.
    const std::vector<double> env = envelope(x, 10);
    ASSERT_GE(env.size(), 60u) << "too short for a spoken cue";
    const double peak = *std::max_element(env.begin(), env.end());
    EXPECT_GT(*std::max_element(env.begin(), env.begin() + 4), 0.2 * peak) << "no key-up squelch";
    EXPECT_GT(*std::max_element(env.end() - 30, env.end()), 0.2 * peak) << "no release squelch";

    // Syllables: between the squelches the level rises and falls in bursts, 2..9 per second.
    const size_t from = 14, to = env.size() - 28;
    ASSERT_GT(to, from);
    const double voice_peak = *std::max_element(env.begin() + from, env.begin() + to);
    int bursts = 0;
    bool low_seen = true;
    for (size_t i = from; i < to; ++i) {
        if (env[i] < 0.3 * voice_peak) low_seen = true;
        if (env[i] > 0.6 * voice_peak && low_seen) {
            ++bursts;
            low_seen = false;
        }
    }
    const double voice_seconds = double(to - from) / 100;
    EXPECT_GE(bursts, 2) << "one steady tone, no syllables";
    EXPECT_LE(bursts / voice_seconds, 9.0) << "bursts too fast for syllables";
}

INSTANTIATE_TEST_SUITE_P(Cues, VoiceCue, ::testing::ValuesIn(recipes("voice_")),
                         [](const auto& param_info) { return param_info.param; });

} // namespace
