#include "engine/prefs/sqlite_prefs.h"

#include "engine/core/log.h"
#include "engine/prefs/browser_storage.h"

#include <sqlite3.h>

#include <cctype>
#include <limits>
#include <string>
#include <system_error>

// Journal and sync settings: WAL with synchronous=NORMAL.
//
// A commit in WAL mode appends the changed page to the -wal file; with synchronous=NORMAL it is
// in the kernel's page cache when sqlite3_step returns, so it survives the process being killed
// at any moment (the fork-and-SIGKILL test checks this 200 times). On power loss the file is
// still never damaged: at worst the last commits since the previous checkpoint roll back, which
// for settings and coins written a few times a minute is a few seconds of progress. FULL would
// add an fsync per write, and a rollback journal several, which on a phone's flash is a visible
// frame hitch at every mission completion. Measured here, ext4, one int written per commit:
//   WAL + NORMAL       24 us      WAL + FULL       258 us
//   DELETE + NORMAL   848 us      DELETE + FULL    885 us      TRUNCATE + FULL 889 us
// Where WAL is unavailable (no shared memory on the file system) the store uses the rollback
// journal with synchronous=FULL, the only crash-safe pairing for that mode.

namespace eng {
namespace {

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs("
    "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID";
constexpr const char* kUpsert = "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kSelectAll = "SELECT key, kind, value FROM prefs";

// Column `kind`: the type the value was written with (the index in PrefValue).
enum Kind : int { KindInt = 0, KindFloat = 1, KindString = 2 };

constexpr int kBusyTimeoutMs = 2000;
constexpr int kMaxDamagedCopies = 1000;

bool is_damage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

enum class Outcome { Ok, Damaged, Failed };

// A statement's text and parameters never meet: every key and value is bound.
void bind_text(sqlite3_stmt* st, int index, std::string_view text) {
    // A default string_view has a null data pointer, which SQLite would store as NULL.
    static const char empty = '\0';
    sqlite3_bind_text(st, index, text.data() ? text.data() : &empty, static_cast<int>(text.size()),
                      SQLITE_STATIC);
}

std::string with_suffix(const std::filesystem::path& file, std::string_view suffix) {
    return file.string() + std::string(suffix);
}

// Moves a damaged store (and its -wal / -journal companions) aside so a player or developer can
// still look at it; nothing the player saved is ever deleted. The -shm file is only an index of
// the -wal file and is removed. Returns the new name, or empty when the file could not be moved.
std::filesystem::path move_aside(const std::filesystem::path& file, std::string& error) {
    std::error_code ec;
    for (int n = 1; n <= kMaxDamagedCopies; ++n) {
        std::filesystem::path target = with_suffix(file, ".damaged-" + std::to_string(n));
        if (std::filesystem::exists(std::filesystem::symlink_status(target, ec)) ||
            std::filesystem::exists(with_suffix(target, "-wal"), ec))
            continue;
        std::filesystem::rename(file, target, ec);
        if (ec && ec != std::errc::no_such_file_or_directory) {
            error = ec.message();
            return {};
        }
        for (const char* companion : {"-wal", "-journal"}) {
            std::filesystem::path from = with_suffix(file, companion);
            if (!std::filesystem::exists(std::filesystem::symlink_status(from, ec))) continue;
            std::filesystem::rename(from, with_suffix(target, companion), ec);
            // A companion left behind would be replayed into the fresh store: remove it then.
            if (ec) std::filesystem::remove_all(from, ec);
        }
        std::filesystem::remove(with_suffix(file, "-shm"), ec);
        return target;
    }
    error = "too many damaged copies already";
    return {};
}

// Reads every row into `into`. Rows that do not hold a value of their stated kind are skipped
// with a warning (the file is otherwise sound, so the rest is kept). Returns an SQLite code.
int load_rows(sqlite3* db, const std::filesystem::path& file, MemoryPrefs& into) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, kSelectAll, -1, &st, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const char* key_text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        std::string key(key_text ? key_text : "",
                        static_cast<std::size_t>(sqlite3_column_bytes(st, 0)));
        const int kind = sqlite3_column_int(st, 1);
        const int type = sqlite3_column_type(st, 2);
        if (kind == KindInt && type == SQLITE_INTEGER) {
            const sqlite3_int64 v = sqlite3_column_int64(st, 2);
            if (v >= std::numeric_limits<std::int32_t>::min() &&
                v <= std::numeric_limits<std::int32_t>::max()) {
                into.put(key, PrefValue(static_cast<std::int32_t>(v)));
                continue;
            }
        } else if (kind == KindFloat && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
            into.put(key, PrefValue(static_cast<float>(sqlite3_column_double(st, 2))));
            continue;
        } else if (kind == KindFloat && type == SQLITE_NULL) {
            // SQLite stores a NaN as NULL; that is the only way a float row gets one.
            into.put(key, PrefValue(std::numeric_limits<float>::quiet_NaN()));
            continue;
        } else if (kind == KindString && type == SQLITE_TEXT) {
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
            into.put(key,
                     PrefValue(std::string(text ? text : "",
                                           static_cast<std::size_t>(sqlite3_column_bytes(st, 2)))));
            continue;
        }
        log_warn("prefs: ", file, ": key '", key, "' has kind ", kind,
                 " with an unusable value (SQLite type ", type, "); ignored");
    }
    sqlite3_finalize(st);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Runs a pragma and returns its first result column, or sets rc on failure.
std::string pragma_text(sqlite3* db, const char* sql, int& rc) {
    sqlite3_stmt* st = nullptr;
    std::string result;
    rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc != SQLITE_OK) return result;
    rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(st, 0);
        result = text ? reinterpret_cast<const char*>(text) : "";
        rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
        rc = SQLITE_OK;
    }
    sqlite3_finalize(st);
    return result;
}

// Why the database is not a store of ours (empty when it is ours, or holds nothing yet), so a
// sound database of some other program is moved aside rather than written into. Ours holds the
// `prefs` table with its key, kind and value columns and nothing else (SQLite's own objects,
// named "sqlite_...", aside).
std::string foreign_schema(sqlite3* db, int& rc) {
    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v2(db,
                            "SELECT type, name FROM sqlite_schema WHERE name NOT LIKE 'sqlite\\_%' "
                            "ESCAPE '\\' ORDER BY name",
                            -1, &st, nullptr);
    if (rc != SQLITE_OK) return {};
    bool has_prefs = false;
    std::string others;
    int other_count = 0;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const unsigned char* type = sqlite3_column_text(st, 0);
        const unsigned char* name = sqlite3_column_text(st, 1);
        const std::string_view t = type ? reinterpret_cast<const char*>(type) : "";
        const std::string_view n = name ? reinterpret_cast<const char*>(name) : "";
        if (t == "table" && n == "prefs") {
            has_prefs = true;
            continue;
        }
        if (++other_count <= 3) {
            if (!others.empty()) others += ", ";
            others += std::string(t) + " '" + std::string(n) + "'";
        }
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return {};
    rc = SQLITE_OK;
    if (other_count > 0) {
        if (other_count > 3) others += ", ...";
        return std::string("not the game's store: it holds ") + others +
               (has_prefs ? " beside a prefs table" : " and no prefs table");
    }
    if (!has_prefs) return {};

    rc = sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info('prefs')", -1, &st, nullptr);
    if (rc != SQLITE_OK) return {};
    int columns = 0;
    bool has_key = false, has_kind = false, has_value = false;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(st, 0);
        std::string_view name = text ? reinterpret_cast<const char*>(text) : "";
        ++columns;
        has_key |= name == "key";
        has_kind |= name == "kind";
        has_value |= name == "value";
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return {};
    rc = SQLITE_OK;
    if (columns == 3 && has_key && has_kind && has_value) return {};
    return "not the game's store: its prefs table lacks the key, kind and value columns";
}

} // namespace

SqlitePrefs::Connection::Connection(Connection&& other) noexcept
    : db(other.db), upsert(other.upsert), remove(other.remove) {
    other.db = nullptr;
    other.upsert = other.remove = nullptr;
}

SqlitePrefs::Connection& SqlitePrefs::Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        close();
        db = other.db;
        upsert = other.upsert;
        remove = other.remove;
        other.db = nullptr;
        other.upsert = other.remove = nullptr;
    }
    return *this;
}

void SqlitePrefs::Connection::close() {
    sqlite3_finalize(upsert);
    sqlite3_finalize(remove);
    sqlite3_close(db); // harmless on null; statements are finalized first so it always closes
    db = nullptr;
    upsert = remove = nullptr;
}

namespace {

// Opens `file` read-write, checks it and loads it into `values`. On Damaged or Failed, `reason`
// says why and `conn` is left closed. (A template only so it can fill the store's private
// Connection type.)
template <class Conn>
Outcome open_read_write(const std::filesystem::path& file, Conn& conn, MemoryPrefs& values,
                        std::string& reason) {
    std::error_code ec;
    auto st = std::filesystem::status(file, ec);
    if (std::filesystem::exists(st) && !std::filesystem::is_regular_file(st)) {
        reason = "not a regular file";
        return Outcome::Damaged;
    }
    int rc =
        sqlite3_open_v2(file.c_str(), &conn.db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    auto fail = [&](int code, std::string why) {
        reason = why.empty() ? (conn.db ? sqlite3_errmsg(conn.db) : sqlite3_errstr(code)) : why;
        conn.close();
        return is_damage(code) ? Outcome::Damaged : Outcome::Failed;
    };
    if (rc != SQLITE_OK) return fail(rc, "");
    sqlite3_extended_result_codes(conn.db, 1);
    sqlite3_busy_timeout(conn.db, kBusyTimeoutMs);
    if (sqlite3_db_readonly(conn.db, "main") == 1)
        return fail(SQLITE_READONLY, "file is read-only");

    // Everything up to the schema check only reads, so a file found damaged or foreign is moved
    // aside exactly as it was. The first statement reads the header: a non-database fails here.
    // The full check, not quick_check: that one misses rows out of key order, and an upsert
    // then adds a second row for a key instead of replacing it, so a write is lost on reopen
    // (found by fuzz/prefs.cpp). A prefs file is a few pages: the full check costs nothing.
    std::string check = pragma_text(conn.db, "PRAGMA integrity_check", rc);
    if (rc != SQLITE_OK) return fail(rc, "");
    if (check != "ok") {
        for (char& c : check)
            if (c == '\n') c = ' '; // one log line per event
        return fail(SQLITE_CORRUPT, "integrity check: " + check);
    }
    if (std::string why = foreign_schema(conn.db, rc); rc != SQLITE_OK || !why.empty())
        return fail(rc != SQLITE_OK ? rc : SQLITE_NOTADB, why);

    std::string mode = pragma_text(conn.db, "PRAGMA journal_mode=WAL", rc);
    if (rc != SQLITE_OK) return fail(rc, "");
    const char* sync = mode == "wal" ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL";
    if (mode != "wal") log_info("prefs: ", file, ": WAL unavailable, using journal mode ", mode);
    if ((rc = sqlite3_exec(conn.db, sync, nullptr, nullptr, nullptr)) != SQLITE_OK)
        return fail(rc, "");

    if ((rc = sqlite3_exec(conn.db, kCreateTable, nullptr, nullptr, nullptr)) != SQLITE_OK)
        return fail(rc, "");
#ifdef __EMSCRIPTEN__
    // Every commit (a single write or a batch) is copied to the browser's storage after it.
    sqlite3_commit_hook(
        conn.db,
        [](void*) {
            request_browser_storage_flush();
            return 0;
        },
        nullptr);
#endif
    rc = sqlite3_prepare_v3(conn.db, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &conn.upsert, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v3(conn.db, kDelete, -1, SQLITE_PREPARE_PERSISTENT, &conn.remove,
                                nullptr);
    if (rc == SQLITE_OK) rc = load_rows(conn.db, file, values);
    if (rc != SQLITE_OK) return fail(rc, "");
    return Outcome::Ok;
}

// "file:" URI naming `file` with every byte outside the unreserved set percent-encoded, so no
// character of the path can be read as a URI parameter.
std::string file_uri(const std::filesystem::path& file, std::string_view query) {
    static const char hex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : file.string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    uri += '?';
    uri += query;
    return uri;
}

int load_read_only(const std::string& name, int flags, const std::filesystem::path& file,
                   MemoryPrefs& values) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | flags,
                             nullptr);
    if (rc == SQLITE_OK) {
        std::string check = pragma_text(db, "PRAGMA integrity_check", rc); // see open_read_write
        if (rc == SQLITE_OK && check != "ok") rc = SQLITE_CORRUPT;
    }
    if (rc == SQLITE_OK) rc = load_rows(db, file, values);
    sqlite3_close(db);
    if (rc != SQLITE_OK) values.clear();
    return rc;
}

// Best effort when the file cannot be written: read what it holds so the session starts with
// the player's progress even if changes cannot be kept. In a read-only directory SQLite cannot
// create the WAL index, so the second try opens the file as immutable (no locks, no index; a
// -wal left by a crash is then not read, which at worst shows slightly older values).
int read_only_load(const std::filesystem::path& file, MemoryPrefs& values) {
    int rc = load_read_only(file.string(), 0, file, values);
    if (rc != SQLITE_OK)
        rc = load_read_only(file_uri(file, "immutable=1"), SQLITE_OPEN_URI, file, values);
    return rc;
}

} // namespace

std::unique_ptr<SqlitePrefs> SqlitePrefs::open(const std::filesystem::path& file) {
    std::error_code ec;
    // Absolute, so the name can never be read as an SQLite "file:" URI.
    std::filesystem::path path = std::filesystem::absolute(file, ec);
    if (ec) {
        log_warn("prefs: cannot resolve store path ", file, ": ", ec.message());
        return nullptr;
    }
    std::unique_ptr<SqlitePrefs> prefs(new SqlitePrefs(path));
    std::string reason;
    Outcome outcome = open_read_write(path, prefs->conn_, prefs->cache_, reason);
    if (outcome == Outcome::Damaged) {
        prefs->cache_.clear();
        std::string move_error;
        std::filesystem::path moved = move_aside(path, move_error);
        if (moved.empty()) {
            log_warn("prefs: store ", path, " is damaged (", reason,
                     ") and cannot be moved aside (", move_error, ")");
            return nullptr;
        }
        log_warn("prefs: store ", path, " is damaged (", reason, "); moved aside to ", moved,
                 ", starting with an empty store");
        outcome = open_read_write(path, prefs->conn_, prefs->cache_, reason);
    }
    if (outcome == Outcome::Ok) {
        log_info("prefs: opened ", path, " (", prefs->cache_.size(), " keys)");
        return prefs;
    }
    log_warn("prefs: cannot open store ", path, " for writing: ", reason);
    prefs->cache_.clear();
    if (std::filesystem::is_regular_file(path, ec) &&
        read_only_load(path, prefs->cache_) == SQLITE_OK) {
        log_warn("prefs: read ", prefs->cache_.size(), " saved keys from ", path,
                 "; changes are kept for this session only");
        return prefs;
    }
    return nullptr;
}

SqlitePrefs::~SqlitePrefs() = default;

void SqlitePrefs::store(std::string_view key, PrefValue value) {
    // The cache first: if the file turns out damaged, it is rebuilt from the cache, new value
    // included.
    const PrefValue& stored = cache_.put(key, std::move(value));
    // Inside a transaction that already failed the file is left as it was before it.
    if (conn_.db && batch_error_ == 0) write_row(key, stored);
}

void SqlitePrefs::erase(std::string_view key) {
    if (!cache_.lookup(key)) return;
    cache_.remove(key);
    if (!conn_.db || batch_error_ != 0) return;
    bind_text(conn_.remove, 1, key);
    const int rc = sqlite3_step(conn_.remove);
    sqlite3_reset(conn_.remove);
    if (rc != SQLITE_DONE)
        on_write_error(rc, key);
    else
        write_failing_ = false;
}

int SqlitePrefs::step_upsert(std::string_view key, const PrefValue& value) {
    sqlite3_stmt* st = conn_.upsert;
    // Bindings point into `key` and `value` (SQLITE_STATIC); every step rebinds all three first.
    bind_text(st, 1, key);
    sqlite3_bind_int(st, 2, static_cast<int>(value.index()));
    switch (value.index()) {
    case KindInt:
        sqlite3_bind_int(st, 3, std::get<std::int32_t>(value));
        break;
    case KindFloat:
        sqlite3_bind_double(st, 3, static_cast<double>(std::get<float>(value)));
        break;
    default:
        bind_text(st, 3, std::get<std::string>(value));
        break;
    }
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    return rc;
}

bool SqlitePrefs::write_row(std::string_view key, const PrefValue& value) {
    const int rc = step_upsert(key, value);
    if (rc == SQLITE_DONE) {
        write_failing_ = false;
        return true;
    }
    on_write_error(rc, key);
    return false;
}

void SqlitePrefs::on_write_error(int rc, std::string_view key) {
    if (in_transaction()) {
        // Answered once, when the transaction ends: rolled back, and rebuilt if damaged.
        batch_error_ = rc;
        batch_error_key_ = key;
        return;
    }
    const std::string message = sqlite3_errmsg(conn_.db);
    if (is_damage(rc)) {
        log_warn("prefs: store ", file_, " became damaged (", message, ") while saving '", key,
                 "'");
        rebuild_from_cache();
        return;
    }
    if (!write_failing_)
        log_warn("prefs: could not save '", key, "' to ", file_, ": ", message,
                 "; the value is kept for this session");
    else
        log_debug("prefs: could not save '", key, "' to ", file_, ": ", message);
    write_failing_ = true;
}

void SqlitePrefs::begin_batch() {
    before_batch_ = cache_;
    batch_error_ = 0;
    batch_error_key_.clear();
    batch_open_ = false;
    if (!conn_.db) return;
    // IMMEDIATE takes the write lock now, so no write inside can fail for want of it.
    const int rc = sqlite3_exec(conn_.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        batch_open_ = true;
    else
        batch_error_ = rc;
}

bool SqlitePrefs::commit_batch() {
    before_batch_.clear();
    if (!conn_.db) {
        batch_error_ = 0;
        return true; // a session-only store: memory is all there is
    }
    int rc = batch_error_;
    if (rc == 0 && batch_open_) {
        rc = sqlite3_exec(conn_.db, "COMMIT", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) rc = 0;
    }
    const std::string key = std::move(batch_error_key_);
    batch_error_ = 0;
    batch_error_key_.clear();
    if (rc == 0) {
        batch_open_ = false;
        write_failing_ = false;
        return true;
    }
    const std::string message = sqlite3_errmsg(conn_.db);
    if (batch_open_ && !sqlite3_get_autocommit(conn_.db))
        sqlite3_exec(conn_.db, "ROLLBACK", nullptr, nullptr, nullptr);
    batch_open_ = false;
    const std::string what =
        key.empty() ? std::string("a transaction") : "a transaction (at '" + key + "')";
    if (is_damage(rc)) {
        log_warn("prefs: store ", file_, " became damaged (", message, ") while saving ", what);
        // The fresh file gets every value held in memory, this transaction's included, in one
        // transaction of its own.
        rebuild_from_cache();
        return is_persistent();
    }
    log_warn("prefs: could not save ", what, " to ", file_, ": ", message,
             "; the file keeps its values from before it, the changes are kept for this session");
    write_failing_ = true;
    return false;
}

void SqlitePrefs::rollback_batch() {
    if (batch_open_ && conn_.db && !sqlite3_get_autocommit(conn_.db))
        sqlite3_exec(conn_.db, "ROLLBACK", nullptr, nullptr, nullptr);
    batch_open_ = false;
    batch_error_ = 0;
    batch_error_key_.clear();
    cache_ = std::move(before_batch_);
    before_batch_.clear();
}

void SqlitePrefs::rebuild_from_cache() {
    conn_.close();
    std::string error;
    std::filesystem::path moved = move_aside(file_, error);
    MemoryPrefs reread;
    std::string reason;
    if (moved.empty()) {
        reason = "cannot move it aside: " + error;
    } else if (open_read_write(file_, conn_, reread, reason) == Outcome::Ok) {
        bool ok = sqlite3_exec(conn_.db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
        cache_.for_each([&](const std::string& key, const PrefValue& value) {
            ok = ok && step_upsert(key, value) == SQLITE_DONE;
        });
        ok = ok && sqlite3_exec(conn_.db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (ok) {
            log_warn("prefs: moved the damaged store aside to ", moved, " and saved the ",
                     cache_.size(), " keys held in memory to a fresh ", file_);
            return;
        }
        reason = conn_.db ? sqlite3_errmsg(conn_.db) : "rebuild failed";
    }
    conn_.close();
    log_warn("prefs: cannot rebuild store ", file_, " (", reason,
             "); settings and progress are kept for this session only");
}

} // namespace eng
