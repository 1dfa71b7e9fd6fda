// SoundLibrary: synthesises every recipe of a folder into named clips.
//
// Each `<name>.json` in the folder is one recipe (see synth.h); the clip is named after the
// file. A bad recipe is reported (log line and `errors()`, with the file and the field) and
// skipped; the others still load. Recipes are rendered on several threads; the result does
// not depend on how many, nor on the order they finish in.
//
// Two ways to load a folder:
//   - `load_folder` renders everything and returns when it is done;
//   - `start_folder` returns at once while worker threads render, longest recipes first, so
//     a program can go on starting up. `wait(name)` hands out a clip as soon as that recipe is
//     done (rendering it on the caller's thread if no worker has taken it yet), so a sound
//     asked for is always there, with the same samples as a blocking load gives. `poll`
//     takes in what has finished without waiting; `finish` waits for the rest. Only the
//     thread that started the load calls these; results (clips, errors, log lines) are taken
//     in on that thread.
//
//   SoundLibrary lib;
//   lib.load_folder(std::string(SNIPER_CONTENT_DIR) + "/sounds");
//   AudioClip shot = lib.find("rifle_shot");
//
//   lib.start_folder(folder);          // returns at once
//   AudioClip music = lib.wait("music_menu");
//   lib.finish();                      // everything in, errors reported
//
// What it does not do: watch files, or load anything but recipes.
#pragma once

#include "engine/audio/clip.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class SoundLibrary {
public:
    SoundLibrary();
    // Unstarted recipes of a background load are dropped; running ones end first.
    ~SoundLibrary();
    SoundLibrary(const SoundLibrary&) = delete;
    SoundLibrary& operator=(const SoundLibrary&) = delete;

    // Loads every *.json of `folder` (in name order); returns how many clips it made.
    int load_folder(const std::string& folder);
    // Loads one recipe file under its file name; false (reported) when it is bad.
    bool load_file(const std::string& path);

    // Starts rendering every *.json of `folder` on worker threads; returns how many recipes
    // it found. A load still running is finished first.
    int start_folder(const std::string& folder);
    // True while a recipe of a background load has not been taken in.
    bool loading() const;
    // A recipe of the background load not taken in yet.
    bool pending(std::string_view name) const;
    // The clip `name`, waiting for its recipe when it is still being rendered; null when
    // there is no such clip or its recipe was bad.
    AudioClip wait(std::string_view name);
    // Takes in every recipe that has finished; true when nothing is left to wait for.
    bool poll();
    // Waits for every recipe and takes them in.
    void finish();

    // Clips taken in so far (after `finish`, all of them).
    AudioClip find(std::string_view name) const;
    const std::map<std::string, AudioClip, std::less<>>& clips() const { return clips_; }
    // "<file>: <field>: <problem>" for each recipe that was skipped.
    const std::vector<std::string>& errors() const { return errors_; }

private:
    struct Batch;
    void take_in(size_t job);
    int finish_batch(); // the clips it made

    std::map<std::string, AudioClip, std::less<>> clips_;
    std::vector<std::string> errors_;
    std::unique_ptr<Batch> batch_;
};

} // namespace eng
