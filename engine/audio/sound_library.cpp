#include "engine/audio/sound_library.h"

#include "engine/audio/synth.h"
#include "engine/core/log.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <system_error>
#include <thread>

namespace eng {

namespace {

namespace fs = std::filesystem;

struct Job {
    fs::path path;
    std::string name;
    uintmax_t bytes = 0; // the recipe's size: a rough guess at how long it renders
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

// The recipes of `folder` in name order; false (reported into `errors`) when it is no folder.
bool list_recipes(const std::string& folder, std::vector<Job>& jobs,
                  std::vector<std::string>& errors) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        log_warn("audio: sound folder ", folder, " not found");
        errors.push_back(folder + ": not a folder");
        return false;
    }
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file(ec) || entry.path().extension() != ".json") continue;
        std::error_code size_ec;
        const uintmax_t bytes = entry.file_size(size_ec);
        jobs.push_back(
            {entry.path(), entry.path().stem().string(), size_ec ? 0 : bytes, nullptr, {}});
    }
    if (ec) log_warn("audio: listing ", folder, " stopped early: ", ec.message());
    std::sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) { return a.name < b.name; });
    return true;
}

} // namespace

// The recipes of one folder being rendered. Each job is claimed once (by a worker, or by the
// owner's thread when it needs that clip before a worker got to it), so each renders exactly
// once; `done` is set under the mutex after the job's results are written.
struct SoundLibrary::Batch {
    enum : uint8_t { Unclaimed, Running, Done };

    std::vector<Job> jobs;     // name order
    std::vector<size_t> order; // render order: the biggest recipes first, the rest by name
    std::unique_ptr<std::atomic<uint8_t>[]> state;
    std::vector<bool> taken;                            // owner's thread only
    std::map<std::string, size_t, std::less<>> pending; // not taken in yet: name -> job
    std::atomic<size_t> next{0};
    std::atomic<bool> cancel{false};
    std::mutex mutex;
    std::condition_variable finished;
    std::vector<std::thread> workers;
    int loaded = 0; // clips taken in

    explicit Batch(std::vector<Job> list)
        : jobs(std::move(list)), state(new std::atomic<uint8_t>[jobs.size()]) {
        order.resize(jobs.size());
        for (size_t i = 0; i < jobs.size(); ++i) {
            order[i] = i;
            state[i] = Unclaimed;
            pending.emplace(jobs[i].name, i);
        }
        taken.assign(jobs.size(), false);
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return jobs[a].bytes > jobs[b].bytes; });
    }

    ~Batch() {
        cancel = true;
        for (std::thread& t : workers)
            t.join();
    }

    bool claim(size_t j) {
        uint8_t expected = Unclaimed;
        return state[j].compare_exchange_strong(expected, Running);
    }

    void run(size_t j) {
        run_job(jobs[j]);
        {
            std::lock_guard lock(mutex);
            state[j] = Done;
        }
        finished.notify_all();
    }

    void work() {
        for (size_t k; !cancel && (k = next.fetch_add(1)) < order.size();)
            if (claim(order[k])) run(order[k]);
    }

    void wait_done(size_t j) {
        if (claim(j)) return run(j);
        std::unique_lock lock(mutex);
        finished.wait(lock, [&] { return state[j] == Done; });
    }

    bool all_done() const {
        for (size_t j = 0; j < jobs.size(); ++j)
            if (state[j] != Done) return false;
        return true;
    }
};

SoundLibrary::SoundLibrary() = default;
SoundLibrary::~SoundLibrary() = default;

int SoundLibrary::load_folder(const std::string& folder) {
    if (start_folder(folder) == 0) return 0;
    return finish_batch();
}

int SoundLibrary::start_folder(const std::string& folder) {
    finish();
    std::vector<Job> jobs;
    if (!list_recipes(folder, jobs, errors_) || jobs.empty()) return 0;
    batch_ = std::make_unique<Batch>(std::move(jobs));
    Batch& b = *batch_;
    const size_t threads =
        std::min<size_t>(b.jobs.size(), std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    for (size_t t = 0; t < threads; ++t) {
        try {
            b.workers.emplace_back([&b] { b.work(); });
        } catch (const std::system_error& e) {
            // The recipes still render: on this thread, when they are asked for or finished.
            log_warn("audio: no worker thread for the sounds (", e.what(),
                     "); rendering them here");
            break;
        }
    }
    return int(b.jobs.size());
}

bool SoundLibrary::loading() const {
    return batch_ != nullptr;
}

bool SoundLibrary::pending(std::string_view name) const {
    return batch_ && batch_->pending.find(name) != batch_->pending.end();
}

void SoundLibrary::take_in(size_t j) {
    Batch& b = *batch_;
    if (b.taken[j]) return;
    b.taken[j] = true;
    Job& job = b.jobs[j];
    b.pending.erase(job.name);
    if (!job.clip) {
        const std::string line = job.path.string() + ": " + job.error;
        log_warn("audio: recipe skipped: ", line);
        errors_.push_back(line);
        return;
    }
    clips_[job.name] = std::move(job.clip);
    ++b.loaded;
}

AudioClip SoundLibrary::wait(std::string_view name) {
    if (batch_) {
        auto it = batch_->pending.find(name);
        if (it != batch_->pending.end()) {
            const size_t j = it->second;
            batch_->wait_done(j);
            take_in(j);
        }
    }
    return find(name);
}

bool SoundLibrary::poll() {
    if (!batch_) return true;
    // Taken in all at once, in name order, so what is reported does not depend on which
    // recipe happened to finish first. With no workers nothing finishes by itself.
    if (!batch_->workers.empty() && !batch_->all_done()) return false;
    finish_batch();
    return true;
}

void SoundLibrary::finish() {
    if (batch_) finish_batch();
}

int SoundLibrary::finish_batch() {
    Batch& b = *batch_;
    for (size_t j = 0; j < b.jobs.size(); ++j) {
        b.wait_done(j);
        take_in(j);
    }
    const int loaded = b.loaded;
    batch_.reset();
    return loaded;
}

bool SoundLibrary::load_file(const std::string& path) {
    Job job{path, fs::path(path).stem().string(), 0, nullptr, {}};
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
