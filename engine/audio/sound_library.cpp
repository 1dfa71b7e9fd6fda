#include "engine/audio/sound_library.h"

#include "engine/audio/synth.h"
#include "engine/core/log.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace eng {

namespace {

namespace fs = std::filesystem;

struct Job {
    fs::path path;
    std::string name;
    AudioClip clip;
    std::string error;
};

void run_job(Job& job) {
    std::ifstream in(job.path, std::ios::binary);
    if (!in) {
        job.error = "cannot be read";
        return;
    }
    std::ostringstream text;
    text << in.rdbuf();
    job.clip = synthesize(text.str(), job.name, job.error);
    if (!job.clip && job.error.empty()) job.error = "no sound";
}

} // namespace

int SoundLibrary::load_folder(const std::string& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        log_warn("audio: sound folder ", folder, " not found");
        errors_.push_back(folder + ": not a folder");
        return 0;
    }
    std::vector<Job> jobs;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file(ec) || entry.path().extension() != ".json") continue;
        jobs.push_back({entry.path(), entry.path().stem().string(), nullptr, {}});
    }
    if (ec) log_warn("audio: listing ", folder, " stopped early: ", ec.message());
    std::sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) { return a.name < b.name; });

    // Each recipe renders on its own; a few threads share the list.
    std::atomic<size_t> next{0};
    auto worker = [&] {
        for (size_t i; (i = next.fetch_add(1)) < jobs.size();)
            run_job(jobs[i]);
    };
    const size_t threads =
        std::min<size_t>(jobs.size(), std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    std::vector<std::thread> pool;
    for (size_t t = 1; t < threads; ++t)
        pool.emplace_back(worker);
    worker();
    for (auto& t : pool)
        t.join();

    int loaded = 0;
    for (Job& job : jobs) {
        if (!job.clip) {
            const std::string line = job.path.string() + ": " + job.error;
            log_warn("audio: recipe skipped: ", line);
            errors_.push_back(line);
            continue;
        }
        clips_[job.name] = std::move(job.clip);
        ++loaded;
    }
    return loaded;
}

bool SoundLibrary::load_file(const std::string& path) {
    Job job{path, fs::path(path).stem().string(), nullptr, {}};
    run_job(job);
    if (!job.clip) {
        const std::string line = path + ": " + job.error;
        log_warn("audio: recipe skipped: ", line);
        errors_.push_back(line);
        return false;
    }
    clips_[job.name] = std::move(job.clip);
    return true;
}

AudioClip SoundLibrary::find(std::string_view name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : it->second;
}

} // namespace eng
