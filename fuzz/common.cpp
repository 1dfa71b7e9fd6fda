/*
 * Builds one content folder per process, boots one headless game on it and runs scenes through
 * that game. fuzz_root() links the shipped content into a scratch folder, game() boots on the
 * result, and play_scene() overwrites Fuzz.json there, loads it and then leaves "Empty" loaded.
 * The folder, the game and the log switch are function-local statics, so the first call does the
 * work and later calls share the result, including files earlier inputs wrote.
 */
#include "fuzz/common.h"

#include "engine/audio/audio_service.h"
#include "engine/core/log.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace fuzz {

std::filesystem::path content_dir() {
    return SNIPER_CONTENT_DIR;
}

// Wipes the folder on every call, so a second call with the same name discards what the first one
// held. The process id in the path keeps parallel runs apart.
std::filesystem::path scratch(const std::string& name) {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("sniper-fuzz-" + std::to_string(getpid())) / name;
    std::error_code ec;
    // The error code is ignored here, while create_directories below throws if the folder cannot
    // be made.
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    // The static's initialiser registers the exit handler once, however many folders are made. The
    // handler removes their common parent.
    static bool cleanup = [] {
        std::atexit([] {
            std::error_code e;
            fs::remove_all(fs::temp_directory_path() / ("sniper-fuzz-" + std::to_string(getpid())),
                           e);
        });
        return true;
    }();
    (void)cleanup;
    return dir;
}

void quiet() {
    static bool once = [] {
        // Only the variable's presence counts: FUZZ_LOG=0 keeps the lines too.
        if (!std::getenv("FUZZ_LOG")) eng::log_set_stderr(false); // FUZZ_LOG=1: keep them
        return true;
    }();
    (void)once;
}

const std::filesystem::path& fuzz_root() {
    namespace fs = std::filesystem;
    static const fs::path root = [] {
        const fs::path r = scratch("content");
        const fs::path shipped = content_dir();
        for (const auto& e : fs::directory_iterator(shipped)) {
            const std::string name = e.path().filename().string();
            // These four are built as real entries below. Through a link to the shipped folder,
            // writing scenes/Fuzz.json would land in the source tree.
            if (name == "settings.json" || name == "scenes" || name == "prefabs" ||
                name == "sounds")
                continue;
            fs::create_symlink(e.path(), r / name);
        }
        for (const char* dir : {"scenes", "prefabs"}) {
            fs::create_directories(r / dir);
            for (const auto& e : fs::directory_iterator(shipped / dir))
                fs::create_symlink(e.path(), r / dir / e.path().filename());
        }
        // A few short sounds only: rendering all of them under the sanitizers takes half a
        // minute at every start, and no target reads recipes through the game.
        fs::create_directories(r / "sounds");
        for (const char* sound : {"ui_click", "hit_marker", "dry_fire_click", "mag_in"})
            fs::create_symlink(shipped / "sounds" / (std::string(sound) + ".json"),
                               r / "sounds" / (std::string(sound) + ".json"));
        std::ifstream in(shipped / "settings.json");
        nlohmann::json settings = nlohmann::json::parse(in);
        settings["scenes"].push_back({{"name", "Fuzz"}, {"index", 900}});
        settings["scenes"].push_back({{"name", "Empty"}, {"index", 901}});
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the game boots on it.
        std::ofstream(r / "settings.json") << settings.dump(1);
        std::ofstream(r / "scenes" / "Empty.json") << R"({"nodes": []})";
        return r;
    }();
    return root;
}

void play_scene(const std::string& scene_json, int frames, eng::ContentLibrary* content,
                const std::function<void(int)>& before_frame) {
    eng::Game& g = game();
    const std::string bytes = scene_json;
    write_file(fuzz_root() / "scenes" / "Fuzz.json", reinterpret_cast<const uint8_t*>(bytes.data()),
               bytes.size());
    if (content) g.engine->set_content(content);
    std::string error;
    // A refused scene is an ordinary outcome: its frames are skipped and "Empty" is still loaded.
    if (g.engine->load_scene_now("Fuzz", &error))
        for (int i = 0; i < frames; ++i) {
            if (before_frame) before_frame(i);
            g.engine->frame(1 / 60.0);
        }
    g.engine->load_scene_now("Empty", &error);
    // The caller's library may be a local that dies after this call, so the engine gets the game's
    // own back.
    if (content) g.engine->set_content(g.content.get());
}

eng::Game& game() {
    // Never destroyed: at exit it would go after statics the engine's handles live in.
    static eng::Game* g = [] {
        quiet();
        std::string error;
        auto booted = eng::boot(
            {.data_dir = scratch("data"), .content_dir = fuzz_root(), .headless = true}, error);
        if (!booted) {
            std::fprintf(stderr, "fuzz: the game does not boot: %s\n", error.c_str());
            std::abort();
        }
        // The shipped sounds render in the background; the first frame would wait for them.
        if (auto* audio = booted->engine->service<eng::AudioService>())
            audio->finish_loading_sounds();
        return booted.release();
    }();
    return *g;
}

void write_file(const std::filesystem::path& file, const uint8_t* data, size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // A failed open also ends here, since it leaves the stream in a failed state.
    if (!out) throw std::runtime_error("fuzz: cannot write " + file.string());
}

} // namespace fuzz
