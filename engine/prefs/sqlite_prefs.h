// SqlitePrefs: the preference store kept in one SQLite file.
//
// What it does: every write is its own committed transaction before the call returns, through
// a prepared statement kept open; inside `transaction` the writes share one, committed when
// the outermost body returns. All values are also held in memory, so reads never touch the
// file (the game reads "soundPref" for every sound it plays). Opening checks the file's
// integrity; a damaged file (not a database, corrupt pages, a database of some other program,
// a directory in its place) is moved aside as `<file>.damaged-<n>` and a fresh store is created. If
// the file turns out damaged later, on a write, it is moved aside the same way and the values held
// in memory are written into a fresh file, so the session loses nothing. If it cannot be written at
// all (read-only file, full disk) the values stay in memory for the session and that is logged.
//
// What it does not do: no sharing between threads (main thread only; the connection is opened
// without its own mutex); no merging of changes made by another process after open.
//
// Game code calls `open_prefs(data_dir)` (prefs.h), which picks this store or an in-memory one.
//
//   std::unique_ptr<eng::SqlitePrefs> prefs = eng::SqlitePrefs::open(dir / "prefs.db");
//   if (prefs) prefs->set_float("ExitHour", 21.0f);   // on disk when this returns
#pragma once

#include "engine/prefs/memory_prefs.h"
#include "engine/prefs/prefs.h"

#include <filesystem>
#include <memory>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

class SqlitePrefs final : public Prefs {
public:
    // Opens or creates `file` and loads its values. Null when no database can be opened or
    // created there (unwritable directory, ...); the reason is logged. A read-only file that can
    // still be read gives a store holding its values that does not persist changes.
    static std::unique_ptr<SqlitePrefs> open(const std::filesystem::path& file);

    ~SqlitePrefs() override;
    SqlitePrefs(const SqlitePrefs&) = delete;
    SqlitePrefs& operator=(const SqlitePrefs&) = delete;

    bool is_persistent() const override { return conn_.db != nullptr; }
    const std::filesystem::path& file() const { return file_; }
    std::size_t size() const { return cache_.size(); }

protected:
    const PrefValue* find(std::string_view key) const override { return cache_.lookup(key); }
    void store(std::string_view key, PrefValue value) override;
    void erase(std::string_view key) override;
    void begin_batch() override;
    bool commit_batch() override;
    void rollback_batch() override;

private:
    // An open database with the two statements every write uses; closes itself.
    struct Connection {
        sqlite3* db = nullptr;
        sqlite3_stmt* upsert = nullptr;
        sqlite3_stmt* remove = nullptr;
        Connection() = default;
        Connection(Connection&& other) noexcept;
        Connection& operator=(Connection&& other) noexcept;
        ~Connection() { close(); }
        void close();
    };

    explicit SqlitePrefs(std::filesystem::path file) : file_(std::move(file)) {}

    int step_upsert(std::string_view key, const PrefValue& value); // an SQLite result code
    bool write_row(std::string_view key, const PrefValue& value);
    // Handles a failed write: a damaged file is moved aside and rebuilt from the cache.
    void on_write_error(int rc, std::string_view key);
    void rebuild_from_cache();

    std::filesystem::path file_;
    MemoryPrefs cache_;
    Connection conn_;
    bool write_failing_ = false; // the first failure in a row is a warning, repeats are debug
    // The open transaction: whether the file has one open, the first SQLite error inside it
    // (its later writes are then not sent: the file keeps its state from before), and the
    // values as they were when it began.
    bool batch_open_ = false;
    int batch_error_ = 0;
    std::string batch_error_key_;
    MemoryPrefs before_batch_;
};

} // namespace eng
