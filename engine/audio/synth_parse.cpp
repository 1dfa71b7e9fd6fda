// Reads sound recipe JSON into synth::Recipe, naming the field of every fault.
#include "engine/audio/internal/synth_recipe.h"
#include "engine/content/json_read.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <set>

namespace eng::synth {

namespace {

using json = nlohmann::json;

// One JSON object being read: every key must be used, every value checked.
class Obj {
public:
    // Keeps references to the JSON value and the error string, so both must outlive the reader.
    // Nested readers are given the same string: a fault in a filter therefore also stops its layer
    // and the recipe around it.
    Obj(const json& j, std::string path, std::string& error)
        : j_(j), path_(std::move(path)), error_(error) {
        if (!j_.is_object()) fail("", "expected an object");
    }

    bool ok() const { return error_.empty(); }
    const std::string& path() const { return path_; }
    std::string at(const std::string& key) const { return path_.empty() ? key : path_ + "." + key; }

    // Only the first fault is kept, since later ones may just follow from it. An empty key blames
    // the object itself, shown as "(top)" at the root. With path "layers[1].envelope" and key
    // "decay" the message starts "layers[1].envelope.decay: ". The constant false result lets
    // callers write `return o.fail(...)`.
    bool fail(const std::string& key, const std::string& what) {
        if (error_.empty()) {
            const std::string where = key.empty() ? path_ : at(key);
            error_ = (where.empty() ? std::string("(top)") : where) + ": " + what;
        }
        return false;
    }

    // Null means either that the key is absent or that a fault was already recorded, so after a
    // fault the typed readers below leave their outputs untouched. Finding a key marks it as used
    // even if its value is then rejected.
    const json* get(const char* key) {
        if (!ok() || !j_.is_object()) return nullptr;
        auto it = j_.find(key);
        if (it == j_.end()) return nullptr;
        used_.insert(key);
        return &*it;
    }
    // Does not mark the key as used: a field that is only tested here and never read would still
    // be reported by `finish`.
    bool has(const char* key) const { return j_.is_object() && j_.contains(key); }

    void num(const char* key, float& out, float lo, float hi) {
        const json* v = get(key);
        if (!v) return;
        if (!v->is_number()) {
            fail(key, "expected a number");
            return;
        }
        const double d = v->get<double>();
        // Written as a negated "inside the range" test so that a NaN fails it as well. The
        // comparison is made in double, before the value is narrowed to float.
        if (!(d >= lo && d <= hi)) {
            fail(key, "value " + v->dump() + " outside " + trim(lo) + ".." + trim(hi));
            return;
        }
        out = float(d);
    }
    void integer(const char* key, int& out, int lo, int hi) {
        const json* v = get(key);
        if (!v) return;
        // The type test comes first because the parser stores 2.0 as a floating-point value:
        // "channels": 2 passes, "channels": 2.0 is refused.
        if (!v->is_number_integer() || !json_to_int(*v, lo, hi, out))
            fail(key,
                 "expected a whole number in " + std::to_string(lo) + ".." + std::to_string(hi));
    }
    void boolean(const char* key, bool& out) {
        const json* v = get(key);
        if (!v) return;
        if (!v->is_boolean())
            fail(key, "expected true or false");
        else
            out = v->get<bool>();
    }
    void str(const char* key, std::string& out) {
        const json* v = get(key);
        if (!v) return;
        if (!v->is_string())
            fail(key, "expected a string");
        else
            out = v->get<std::string>();
    }
    // Maps a string to an enum value through the table given by the caller. `out` keeps its
    // default when the key is absent, so a caller that requires the field has to test `has`
    // itself.
    template <class E>
    void choice(const char* key, E& out, std::initializer_list<std::pair<const char*, E>> names) {
        const json* v = get(key);
        if (!v) return;
        if (v->is_string()) {
            for (const auto& [n, e] : names)
                if (*v == n) {
                    out = e;
                    return;
                }
        }
        // Reached both for a string that is not in the table and for a value that is no string at
        // all; the two share one message listing the accepted names.
        std::string list;
        for (const auto& [n, e] : names)
            list += std::string(list.empty() ? "" : ", ") + n;
        fail(key, "unknown value " + v->dump() + " (one of: " + list + ")");
    }
    // Reports keys nobody read: a typo in a recipe must not pass silently.
    void finish() {
        // Must run after the last read of the object, because it compares the object's keys with
        // those marked so far. After a fault `get` stops marking keys, so the set is incomplete
        // and the check is skipped.
        if (!ok() || !j_.is_object()) return;
        for (auto it = j_.begin(); it != j_.end(); ++it)
            if (!used_.count(it.key())) {
                fail(it.key(), "unknown field");
                return;
            }
    }

private:
    // Shortens a limit for messages. `to_string` gives six decimals, so 0.005 arrives as
    // "0.005000" and becomes "0.005", while 20000 becomes "20000." and then "20000". The dot stops
    // the loop before it reaches the zeros of the whole part.
    static std::string trim(float v) {
        std::string s = std::to_string(v);
        while (s.size() > 1 && s.back() == '0')
            s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s;
    }
    const json& j_;
    std::string path_;
    std::string& error_;
    std::set<std::string> used_;
};

// Builds the path of a list entry: base "layers[1]", key "filters" and index 0 give
// "layers[1].filters[0]"; an empty base gives "layers[0]" with no leading dot.
std::string index_path(const std::string& base, const char* key, size_t i) {
    return (base.empty() ? std::string(key) : base + "." + key) + "[" + std::to_string(i) + "]";
}

// "A4" = 440 Hz, sharps with '#', flats with 'b'; a number is a MIDI note.
bool note_freq(const json& v, float& out) {
    // Fractions are allowed, so 60.5 lies halfway between two semitones. Note 69 gives an exponent
    // of 0 and hence 440 Hz.
    if (v.is_number()) {
        const double m = v.get<double>();
        if (!(m >= 0 && m <= 127)) return false;
        out = float(440.0 * std::pow(2.0, (m - 69) / 12));
        return true;
    }
    if (!v.is_string()) return false;
    const std::string s = v.get<std::string>();
    // Both spellings succeed with frequency 0. A sequence note accepts that, while a tone's "note"
    // field turns it down by requiring a frequency above 0.
    if (s == "x" || s == "-") {
        out = 0;
        return true;
    }
    // Semitones above the C of the same octave, indexed by letter. A and B are the highest entries
    // because octave numbers change at C, not at A.
    static const int base[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    if (s.size() < 2) return false;
    const char letter = char(std::toupper(static_cast<unsigned char>(s[0])));
    if (letter < 'A' || letter > 'G') return false;
    int semis = base[letter - 'A'];
    size_t i = 1;
    // The sign shifts the semitone without wrapping, so "Cb4" counts as -1 from C4 and lands on
    // B3. Only a 'b' after the letter is a flat; as the first character it is the note B.
    if (s[i] == '#')
        ++semis, ++i;
    else if (s[i] == 'b')
        --semis, ++i;
    // A letter and a sign without an octave, such as "C#", end here.
    if (i >= s.size()) return false;
    int octave = 0;
    bool neg = false;
    if (s[i] == '-') neg = true, ++i;
    if (i >= s.size()) return false;
    for (; i < s.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
        octave = octave * 10 + (s[i] - '0');
    }
    if (neg) octave = -octave;
    // For "A4" this is (4 + 1) * 12 + 9 = 69, and for "C4" it is 60. The added 1 makes "C-1" note
    // 0.
    const int midi = (octave + 1) * 12 + semis;
    out = float(440.0 * std::pow(2.0, (midi - 69) / 12.0));
    return true;
}

// Leaves `finish` to the caller, because the object may be a layer's filter or an effect whose
// "type" has already been read by `read_effect`.
void read_filter(Obj& o, Filter& f) {
    o.choice<FilterKind>("type", f.kind,
                         {{"lowpass", FilterKind::Lowpass},
                          {"highpass", FilterKind::Highpass},
                          {"bandpass", FilterKind::Bandpass},
                          {"peak", FilterKind::Peak},
                          {"lowpass1", FilterKind::Lowpass1},
                          {"highpass1", FilterKind::Highpass1}});
    // Has to precede the range check, which says nothing about an absent key.
    if (!o.has("freq")) o.fail("freq", "missing");
    o.num("freq", f.freq, 10, 22000);
    o.num("freq_end", f.freq_end, 10, 22000);
    o.num("q", f.q, 0.1f, 40);
    o.num("gain_db", f.gain_db, -36, 36);
}

// Reads "type" as plain text first, as it decides which fields count as known. A "room" on an echo
// is never read, so `finish` reports it.
bool read_effect(const json& j, const std::string& path, Effect& e, std::string& error) {
    Obj o(j, path, error);
    std::string type;
    o.str("type", type);
    if (type == "distortion") {
        e.kind = EffectKind::Distortion;
        o.num("drive", e.drive, 0.1f, 100);
        o.num("mix", e.mix, 0, 1);
    } else if (type == "echo") {
        e.kind = EffectKind::Echo;
        // Set before "mix" is read, so that this is the value an echo gets when the recipe leaves
        // the field out. Reverb does the same with its own default.
        e.mix = 0.4f;
        o.num("delay", e.delay, 0.005f, 3);
        o.num("feedback", e.feedback, 0, 0.95f);
        o.num("mix", e.mix, 0, 1);
        o.num("damp", e.damp, 100, 20000);
    } else if (type == "reverb") {
        e.kind = EffectKind::Reverb;
        e.mix = 0.25f;
        o.num("room", e.room, 0, 1);
        o.num("damping", e.damping, 0, 1);
        o.num("mix", e.mix, 0, 1);
    } else if (o.ok()) {
        // Any other name is taken as a filter, and `read_filter` reads "type" again and rejects
        // those it does not know. The `ok` test above keeps a "type" of the wrong JSON type from
        // being treated as a filter.
        e.kind = EffectKind::Filter;
        if (type.empty()) o.fail("type", "missing");
        read_filter(o, e.filter);
    }
    o.finish();
    return o.ok();
}

bool read_layer(const json& j, const std::string& path, const Recipe& r, Layer& l,
                std::string& error, bool instrument);

// An absent envelope is no fault and leaves the layer's defaults in place. The result then only
// repeats whether the parent is still without error.
bool read_envelope(Obj& parent, Layer& l, std::string& error) {
    const json* ej = parent.get("envelope");
    if (!ej) return parent.ok();
    Obj o(*ej, parent.at("envelope"), error);
    o.choice<EnvKind>("type", l.env.kind,
                      {{"adsr", EnvKind::Adsr}, {"exp", EnvKind::Exp}, {"none", EnvKind::None}});
    // Without a "type" the fields decide: "decay" without "sustain" means exponential, anything
    // else means ADSR. So { "attack": 0.001, "decay": 0.25 } is Exp, and adding "sustain": 0.6
    // makes it Adsr.
    if (!o.has("type"))
        l.env.kind = o.has("decay") && !o.has("sustain") ? EnvKind::Exp : EnvKind::Adsr;
    // An ADSR that names no sustain level holds at full level. This must come after the kind is
    // settled and before "sustain" is read, or it would overwrite the recipe's value.
    if (l.env.kind == EnvKind::Adsr) l.env.sustain = 1;
    o.num("attack", l.env.attack, 0, 30);
    o.num("decay", l.env.decay, 0.0005f, 30);
    o.num("sustain", l.env.sustain, 0, 1);
    o.num("release", l.env.release, 0, 30);
    o.finish();
    return o.ok();
}

// Lists in a recipe, at most (synthesis work grows with each; shipped recipes use 9 layers,
// 4 effects, 2 filters, 5 syllables, 64 notes).
constexpr size_t kMaxLayers = 64;
constexpr size_t kMaxEffects = 16;
constexpr size_t kMaxFilters = 16;
constexpr size_t kMaxSyllables = 256;
constexpr size_t kMaxNotes = 4096;
constexpr size_t kMaxChord = 16;
// Notes a sequence plays in all (each note of each chord, times "repeat"; shipped: 64), and
// the longest a note may be held: each is rendered whole before it is mixed in.
constexpr size_t kMaxNotesPlayed = 16384;
constexpr float kMaxNoteSeconds = 120;

// Reads a list by appending a default element and letting `each` fill it in place, given its JSON
// and its path. An absent list succeeds with nothing added, so a caller that needs entries checks
// for an empty result. `each` must not grow `out`, since it holds a reference to the last element.
template <class T, class F>
bool read_list(Obj& o, const char* key, size_t max_count, std::vector<T>& out, F&& each) {
    const json* v = o.get(key);
    if (!v) return o.ok();
    if (!v->is_array()) return o.fail(key, "expected a list");
    // Tested before the first element is created, so an oversized list costs no parsing work.
    if (v->size() > max_count)
        return o.fail(key,
                      std::to_string(v->size()) + " entries, at most " + std::to_string(max_count));
    for (size_t i = 0; i < v->size(); ++i) {
        out.emplace_back();
        // Stops at the first bad entry and leaves it half filled in `out`; the recorded error is
        // what tells callers not to use the list.
        if (!each((*v)[i], index_path(o.path(), key, i), out.back())) return false;
    }
    return true;
}

bool read_syllable(const json& j, const std::string& path, Syllable& s, std::string& error) {
    Obj o(j, path, error);
    o.str("onset", s.onset);
    o.str("vowel", s.vowel);
    o.str("glide", s.glide);
    o.str("coda", s.coda);
    o.num("pitch", s.pitch, 50, 600);
    o.num("fall", s.fall, -1, 0.9f);
    o.num("length", s.length, 0.02f, 2);
    o.num("gain", s.gain, 0, 4);
    // This set has no empty entry, so an empty vowel is an error and the glide test below has to
    // let an empty glide through itself. The consonants do include "", which lets a syllable go
    // without an onset or a coda.
    static const std::set<std::string> vowels = {"a", "e", "i", "o", "u", "er", "ae"};
    static const std::set<std::string> consonants = {"",  "t", "k", "p", "d", "g", "b", "s", "sh",
                                                     "f", "h", "m", "n", "l", "r", "v", "z", "w"};
    if (o.ok() && !vowels.count(s.vowel)) o.fail("vowel", "unknown vowel '" + s.vowel + "'");
    if (o.ok() && !s.glide.empty() && !vowels.count(s.glide))
        o.fail("glide", "unknown vowel '" + s.glide + "'");
    if (o.ok() && !consonants.count(s.onset))
        o.fail("onset", "unknown consonant '" + s.onset + "'");
    if (o.ok() && !consonants.count(s.coda)) o.fail("coda", "unknown consonant '" + s.coda + "'");
    o.finish();
    return o.ok();
}

// A note is [beat, note-or-chord, length-in-beats, velocity?].
bool read_note(const json& j, const std::string& path, Note& n, std::string& error) {
    // A note is an array and so has no `Obj` to report through; this keeps the same rule that the
    // first fault stands and returns false for use in a `return`.
    auto bad = [&](const std::string& what) {
        if (error.empty()) error = path + ": " + what;
        return false;
    };
    if (!j.is_array() || j.size() < 3 || j.size() > 4)
        return bad("expected [beat, note or [notes], length, velocity?]");
    if (!json_to_float(j[0], 0, 1e6f, n.at)) return bad("beat must be a number in 0..1000000");
    // Single notes and chords share this step, so `freqs` has one entry per note: ["E3", "G3"]
    // gives about 164.8 and 196.0 Hz. A rest adds an entry too, with frequency 0.
    auto add = [&](const json& v) {
        float f = 0;
        if (!note_freq(v, f))
            return bad("unknown note " + v.dump() +
                       " (like \"C4\", \"F#2\", a MIDI number, or \"x\")");
        n.freqs.push_back(f);
        return true;
    };
    if (j[1].is_array()) {
        if (j[1].empty()) return bad("empty chord");
        if (j[1].size() > kMaxChord)
            return bad("a chord has at most " + std::to_string(kMaxChord) + " notes");
        for (const auto& v : j[1])
            if (!add(v)) return false;
    } else if (!add(j[1])) {
        return false;
    }
    // The range given to the conversion includes 0, so zero length needs its own test.
    if (!json_to_float(j[2], 0, 1e6f, n.length) || !(n.length > 0))
        return bad("length must be a number in 0..1000000, above 0");
    if (j.size() == 4 && !json_to_float(j[3], 0, 4, n.velocity))
        return bad("velocity must be in 0..4");
    return true;
}

// Reads the fields common to all layers, then those of the layer's kind. It calls itself for a
// sequence's instrument, with `instrument` set. Results of the nested readers can be ignored here
// because their faults land in the shared `error`, which the final `ok` looks at.
bool read_layer(const json& j, const std::string& path, const Recipe& r, Layer& l,
                std::string& error, bool instrument) {
    Obj o(j, path, error);
    // Copied in so that the beats of a sequence can be turned into seconds from the layer alone.
    // The recipe's tempo must therefore be read before its layers.
    l.tempo = r.tempo;
    o.choice<LayerKind>("type", l.kind,
                        {{"noise", LayerKind::Noise},
                         {"tone", LayerKind::Tone},
                         {"voice", LayerKind::Voice},
                         {"sequence", LayerKind::Sequence}});
    if (!o.has("type")) o.fail("type", "missing");
    // An instrument has no start of its own; leaving the key unread makes `finish` report it as an
    // unknown field.
    if (!instrument) o.num("start", l.start, 0, 600);
    o.num("length", l.length, 0.001f, 600);
    o.num("gain", l.gain, 0, 16);
    o.num("pan", l.pan, -1, 1);
    read_envelope(o, l, error);
    read_list(o, "filters", kMaxFilters, l.filters,
              [&](const json& fj, const std::string& p, Filter& f) {
                  Obj fo(fj, p, error);
                  read_filter(fo, f);
                  fo.finish();
                  return fo.ok();
              });
    read_list(o, "effects", kMaxEffects, l.effects,
              [&](const json& ej, const std::string& p, Effect& e) {
                  return read_effect(ej, p, e, error);
              });
    // Only the fields of the chosen kind are read, so a "freq" on a noise layer ends up as an
    // unknown field. If "type" was faulty, the default kind's branch still runs, but its reads
    // yield nothing.
    switch (l.kind) {
    case LayerKind::Noise:
        o.choice<NoiseColor>("color", l.color,
                             {{"white", NoiseColor::White},
                              {"pink", NoiseColor::Pink},
                              {"brown", NoiseColor::Brown}});
        break;
    case LayerKind::Tone: {
        o.choice<Wave>("wave", l.wave,
                       {{"sine", Wave::Sine},
                        {"square", Wave::Square},
                        {"saw", Wave::Saw},
                        {"triangle", Wave::Triangle}});
        o.num("freq", l.freq, 1, 20000);
        // Read after "freq" and written to the same member, so "note" wins when a recipe gives
        // both. The test above 0 refuses a rest, since a tone needs a pitch.
        if (const json* n = o.get("note")) {
            if (!note_freq(*n, l.freq) || l.freq <= 0) o.fail("note", "unknown note " + n->dump());
        }
        o.num("freq_end", l.freq_end, 1, 20000);
        o.num("sweep_time", l.sweep_time, 0.0005f, 600);
        std::string sweep = "exp";
        o.str("sweep", sweep);
        if (sweep != "exp" && sweep != "linear") o.fail("sweep", "expected \"exp\" or \"linear\"");
        l.sweep_exp = sweep == "exp";
        if (const json* fm = o.get("fm")) {
            Obj fo(*fm, o.at("fm"), error);
            // The ratio starts at 1 once an "fm" object is present, even if that object names only
            // an index.
            l.fm_ratio = 1;
            fo.num("ratio", l.fm_ratio, 0.01f, 32);
            fo.num("index", l.fm_index, 0, 50);
            fo.num("index_end", l.fm_index_end, 0, 50);
            fo.finish();
        }
        o.num("ring", l.ring, 0.1f, 20000);
        if (const json* vib = o.get("vibrato")) {
            Obj vo(*vib, o.at("vibrato"), error);
            vo.num("rate", l.vibrato_rate, 0, 40);
            vo.num("depth", l.vibrato_depth, 0, 0.5f);
            vo.finish();
        }
        o.num("detune", l.detune, -1200, 1200);
        break;
    }
    case LayerKind::Voice:
        read_list(o, "syllables", kMaxSyllables, l.syllables,
                  [&](const json& sj, const std::string& p, Syllable& s) {
                      return read_syllable(sj, p, s, error);
                  });
        if (o.ok() && l.syllables.empty())
            o.fail("syllables", "a voice needs at least one syllable");
        o.num("gap", l.gap, 0, 2);
        o.num("jitter", l.jitter, 0, 0.3f);
        o.num("breath", l.breath, 0, 1);
        o.num("formant_shift", l.formant_shift, 0.5f, 2);
        break;
    case LayerKind::Sequence: {
        // Keeps the recursion one level deep: an instrument that was itself a sequence could nest
        // further and multiply the number of notes played.
        if (instrument) {
            o.fail("type", "an instrument cannot itself be a sequence");
            break;
        }
        const json* inst = o.get("instrument");
        if (!inst) {
            o.fail("instrument", "missing");
            break;
        }
        l.instrument = std::make_shared<Layer>();
        // The nested call has already recorded its fault, so leaving the switch is enough;
        // `finish` then does nothing and the layer returns false.
        if (!read_layer(*inst, o.at("instrument"), r, *l.instrument, error, true)) break;
        read_list(o, "notes", kMaxNotes, l.notes,
                  [&](const json& nj, const std::string& p, Note& n) {
                      return read_note(nj, p, n, error);
                  });
        if (o.ok() && l.notes.empty()) o.fail("notes", "a sequence needs at least one note");
        o.integer("repeat", l.repeat, 1, 256);
        o.num("every", l.every, 0, 4096);
        // With no distance between them, the repeats would all fall on the same beats.
        if (o.ok() && l.repeat > 1 && l.every <= 0)
            o.fail("every", "repeats need \"every\" > 0 beats");
        // Counts every note of every chord once per repeat, rests included: 100 three-note chords
        // repeated 60 times make 18000, over the limit of 16384, although the list itself is
        // short.
        size_t played = 0;
        for (const Note& n : l.notes) {
            played += n.freqs.size() * size_t(l.repeat);
            // Beats become seconds as length * 60 / tempo. At tempo 120 a note of 240 beats lasts
            // exactly 120 seconds and passes, while one of 250 beats lasts 125 and is refused.
            // `ok` is tested first, so a rejected tempo does not lead to a second verdict here.
            if (o.ok() && n.length * 60 / l.tempo > kMaxNoteSeconds)
                o.fail("notes", "a note is held " + std::to_string(int(n.length * 60 / l.tempo)) +
                                    " seconds, at most " + std::to_string(int(kMaxNoteSeconds)));
        }
        if (o.ok() && played > kMaxNotesPlayed)
            o.fail("repeat", std::to_string(played) + " notes played in all, at most " +
                                 std::to_string(kMaxNotesPlayed));
        break;
    }
    }
    o.finish();
    return o.ok();
}

} // namespace

// Fills `r` over the values it already holds, so callers should pass a fresh Recipe. After a false
// return it may be partly filled and should not be rendered.
bool parse_recipe(const std::string& text, Recipe& r, std::string& error) {
    error.clear();
    json j;
    std::string parse_error;
    if (!json_parse(text, "recipe", j, parse_error)) {
        // Only the complaint about nesting depth is passed on in the parser's own words; other
        // syntax faults get one short fixed message.
        error =
            parse_error.find("nested deeper") != std::string::npos ? parse_error : "not valid JSON";
        return false;
    }
    // The root path is empty, so top-level fields are named bare, as in "duration: missing".
    Obj o(j, "", error);
    if (!o.has("duration")) o.fail("duration", "missing");
    o.num("duration", r.duration, 0.001f, 120);
    o.integer("channels", r.channels, 1, 2);
    // `integer` writes an int, hence the detour through a local. The lower bound of 0 keeps the
    // conversion to unsigned from changing the value, and 1 is the seed when none is given.
    int seed = 1;
    o.integer("seed", seed, 0, 1 << 30);
    r.seed = uint32_t(seed);
    o.num("gain", r.gain, 0, 16);
    o.num("normalize", r.normalize, 0, 1);
    o.boolean("loop", r.loop);
    o.num("tempo", r.tempo, 20, 400);
    std::string comment; // free text for the author
    // Read only to mark the key as used, so that `finish` accepts it; the text is then dropped.
    o.str("comment", comment);
    // `r` is handed to `read_layer` while its own layer list is growing, so that function must not
    // hold on to references into `r.layers`; it takes just the tempo.
    read_list(o, "layers", kMaxLayers, r.layers,
              [&](const json& lj, const std::string& p, Layer& l) {
                  return read_layer(lj, p, r, l, error, false);
              });
    if (o.ok() && r.layers.empty()) o.fail("layers", "a sound needs at least one layer");
    read_list(o, "effects", kMaxEffects, r.effects,
              [&](const json& ej, const std::string& p, Effect& e) {
                  return read_effect(ej, p, e, error);
              });
    o.finish();
    return o.ok();
}

} // namespace eng::synth
