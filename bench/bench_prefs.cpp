// Preference writes: our SqlitePrefs::set_int against a bare prepared INSERT OR REPLACE on the
// same kind of file (same table, WAL journal, synchronous=NORMAL, autocommit). The difference
// is what the store adds per write: the in-memory cache update and error handling.
//
//   cmake -S . -B build/h-prefs-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DSNIPER_BENCH=ON
//   cmake --build build/h-prefs-rel --target sniper-bench
//   build/h-prefs-rel/bin/sniper-bench --benchmark_filter=PrefsWrite
//
// Last figures (ext4, Release, mean wall time per write; the machine was shared, so two runs):
//   PrefsWrite_Ours       22.5 us   31.6 us
//   PrefsWrite_Baseline   23.3 us   31.6 us     ratio 0.96 / 1.00 (goal: at most 1.2)
#include "engine/core/log.h"
#include "engine/prefs/sqlite_prefs.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A fresh directory per benchmark run, removed afterwards.
struct BenchDir {
    fs::path path;
    explicit BenchDir(const char* name) {
        path = fs::temp_directory_path() /
               (std::string("sniper-bench-") + name + "-" + std::to_string(::getpid()));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~BenchDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// The keys a game session writes most: a few dozen settings and progress entries.
std::vector<std::string> bench_keys() {
    std::vector<std::string> keys;
    for (int i = 0; i < 16; ++i)
        keys.push_back("Rifles" + std::to_string(i));
    return keys;
}

void PrefsWrite_Ours(benchmark::State& state) {
    BenchDir dir("ours");
    eng::log_set_level(eng::LogLevel::Warn); // no "opened" line in the benchmark table
    auto prefs = eng::SqlitePrefs::open(dir.path / "prefs.db");
    eng::log_set_level(eng::LogLevel::Info);
    if (!prefs) {
        state.SkipWithError("cannot open store");
        return;
    }
    const auto keys = bench_keys();
    std::int32_t i = 0;
    for (auto _ : state) {
        prefs->set_int(keys[static_cast<std::size_t>(i) % keys.size()], i);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PrefsWrite_Ours);

void PrefsWrite_Baseline(benchmark::State& state) {
    BenchDir dir("baseline");
    sqlite3* db = nullptr;
    const std::string file = (dir.path / "prefs.db").string();
    bool ok = sqlite3_open_v2(file.c_str(), &db,
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                              nullptr) == SQLITE_OK;
    ok = ok && sqlite3_exec(db,
                            "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                            "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT "
                            "NULL, value) WITHOUT ROWID",
                            nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* st = nullptr;
    ok = ok &&
         sqlite3_prepare_v3(db, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)",
                            -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) == SQLITE_OK;
    if (!ok) {
        state.SkipWithError("cannot set up the database");
        sqlite3_close(db);
        return;
    }
    const auto keys = bench_keys();
    std::int32_t i = 0;
    for (auto _ : state) {
        const std::string& key = keys[static_cast<std::size_t>(i) % keys.size()];
        sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(st, 2, 0);
        sqlite3_bind_int(st, 3, i);
        if (sqlite3_step(st) != SQLITE_DONE) state.SkipWithError("write failed");
        sqlite3_reset(st);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
    sqlite3_finalize(st);
    sqlite3_close(db);
}
BENCHMARK(PrefsWrite_Baseline);

} // namespace
