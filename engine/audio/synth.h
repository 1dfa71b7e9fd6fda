// Sound synthesis from small JSON recipes: the game's sounds are made at start-up, not loaded.
//
// A recipe describes one sound as layers mixed together, then effects on the mix:
//
//   { "duration": 1.2, "channels": 1, "seed": 3, "normalize": 0.9, "gain": 1, "loop": false,
//     "tempo": 120,                                   // beats per minute for sequences
//     "layers": [
//       { "type": "noise", "color": "white|pink|brown", "start": 0, "length": 0.3, "gain": 1,
//         "envelope": { "type": "exp", "attack": 0.001, "decay": 0.25 },   // decay = -60 dB time
//         "filters": [ { "type": "lowpass", "freq": 3000, "freq_end": 400, "q": 0.7 } ] },
//       { "type": "tone", "wave": "sine|square|saw|triangle", "freq": 120, "freq_end": 40,
//         "sweep": "exp|linear", "sweep_time": 0.1, "fm": { "ratio": 2, "index": 3, "index_end": 0
//         }, "ring": 30, "vibrato": { "rate": 5, "depth": 0.01 }, "detune": 7, "envelope": {
//         "type": "adsr", "attack": 0.01, "decay": 0.1, "sustain": 0.6, "release": 0.2 } },
//       { "type": "voice", "syllables": [ { "onset": "t", "vowel": "a", "glide": "u", "coda": "n",
//           "pitch": 130, "fall": 0.1, "length": 0.14 } ], "gap": 0.03, "jitter": 0.02 },
//       { "type": "sequence", "instrument": { "type": "tone", ... }, "repeat": 4, "every": 4,
//         "notes": [ [0, "C3", 1], [1, ["E3", "G3"], 1, 0.8] ] }        // [beat, note(s), beats,
//         velocity]
//     ],
//     "effects": [ { "type": "echo", "delay": 0.4, "feedback": 0.3, "mix": 0.4, "damp": 2500 },
//                  { "type": "distortion", "drive": 3, "mix": 1 },
//                  { "type": "reverb", "room": 0.6, "damping": 0.4, "mix": 0.2 },
//                  { "type": "highpass", "freq": 300 } ] }
//
// Filters: lowpass, highpass, bandpass, peak (biquads, with "q" and "gain_db"), lowpass1 and
// highpass1 (one-pole). Layers and effects may carry "effects" of their own. With "loop",
// whatever rings past the end folds back onto the start, so the sound repeats seamlessly.
// Every field is checked: an unknown field, a wrong type or a value out of range is an error
// that names the field ("layers[1].envelope.decay: ..."). Rendering is deterministic.
//
// What it does not do: play anything, or read files (SoundLibrary does).
#pragma once

#include "engine/audio/clip.h"

#include <string>
#include <string_view>

namespace eng {

// Builds the clip `name` from recipe JSON at `sample_rate`; null with `error` set when the
// recipe is bad.
AudioClip synthesize(const std::string& recipe_json, std::string name, std::string& error,
                     int sample_rate = 48000);

} // namespace eng
