/*
 * Collects events in memory and writes them to a SQLite table in batches, one transaction per
 * flush. The log_event overloads fill an event and hand it to add, which stamps time and number
 * and calls flush once the batch is full; the destructor flushes what is left. A null db_ marks
 * memory-only mode, in which flush fails and just trims the list. Pending events are cleared only
 * after a successful commit, so a failed write leaves them for the next flush.
 * read_analytics_events stands apart: it opens its own read-only connection and turns rows back
 * into events.
 */
#include "engine/sdk/analytics.h"

#include "engine/core/log.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>

namespace eng {
namespace {

double system_utc() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// AUTOINCREMENT keeps numbers rising across runs without reusing those of deleted rows, and IF NOT
// EXISTS lets an existing file be opened again with its rows kept.
const char* kSchema = "CREATE TABLE IF NOT EXISTS events ("
                      " sequence INTEGER PRIMARY KEY AUTOINCREMENT,"
                      " time_utc REAL NOT NULL,"
                      " name TEXT NOT NULL,"
                      " param_kind INTEGER NOT NULL,"
                      " param_name TEXT,"
                      " int_value INTEGER,"
                      " text_value TEXT)";

} // namespace

Analytics::Analytics(AnalyticsDesc desc) : desc_(std::move(desc)) {
    if (!desc_.now_utc) desc_.now_utc = system_utc;
    desc_.batch_size = std::max(1, desc_.batch_size);
    if (desc_.path.empty()) return;
    if (sqlite3_open_v2(desc_.path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK ||
        sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
        log_error("analytics: cannot use ", desc_.path, ": ",
                  db_ ? sqlite3_errmsg(db_) : "out of memory", "; events are kept in memory only");
        // SQLite can hand back a handle even when opening fails, so it is closed here too; closing
        // null does nothing. The message above must come first, as it reads from the handle.
        sqlite3_close(db_);
        db_ = nullptr;
    }
}

Analytics::~Analytics() {
    flush();
    if (db_) sqlite3_close(db_);
}

void Analytics::log_event(const std::string& name) {
    AnalyticsEvent e;
    e.name = name;
    add(std::move(e));
}

void Analytics::log_event(const std::string& name, const std::string& param, int64_t value) {
    AnalyticsEvent e;
    e.name = name;
    e.param = EventParam::Int;
    e.param_name = param;
    e.int_value = value;
    add(std::move(e));
}

void Analytics::log_event(const std::string& name, const std::string& param,
                          const std::string& value) {
    AnalyticsEvent e;
    e.name = name;
    e.param = EventParam::Text;
    e.param_name = param;
    e.text_value = value;
    add(std::move(e));
}

void Analytics::add(AnalyticsEvent e) {
    e.time_utc = desc_.now_utc();
    // Counts from 1 in this object. The INSERT in flush leaves this number out, so the file
    // assigns its own, which carries on from earlier runs.
    e.sequence = ++logged_;
    pending_.push_back(std::move(e));
    if (static_cast<int>(pending_.size()) >= desc_.batch_size) flush();
}

bool Analytics::flush() {
    if (pending_.empty()) return true;
    if (!db_) {
        // Without a file the newest events are kept, a bounded amount.
        constexpr size_t kKeep = 10000;
        // Drops the oldest from the front: with 10003 pending, the first 3 go.
        if (pending_.size() > kKeep) pending_.erase(pending_.begin(), pending_.end() - kKeep);
        return false;
    }
    sqlite3_stmt* st = nullptr;
    bool ok =
        sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(
            db_,
            "INSERT INTO events (time_utc, name, param_kind, param_name, int_value, text_value)"
            " VALUES (?, ?, ?, ?, ?, ?)",
            -1, &st, nullptr) == SQLITE_OK;
    for (size_t i = 0; ok && i < pending_.size(); ++i) {
        const AnalyticsEvent& e = pending_[i];
        // A stepped statement must be reset before it takes new bindings; on the first pass this
        // changes nothing.
        sqlite3_reset(st);
        sqlite3_bind_double(st, 1, e.time_utc);
        sqlite3_bind_text(st, 2, e.name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 3, static_cast<int>(e.param));
        // Unused columns are bound to null explicitly because a reset keeps the bindings of the
        // previous event.
        if (e.param == EventParam::None) {
            sqlite3_bind_null(st, 4);
            sqlite3_bind_null(st, 5);
            sqlite3_bind_null(st, 6);
        } else {
            sqlite3_bind_text(st, 4, e.param_name.c_str(), -1, SQLITE_TRANSIENT);
            if (e.param == EventParam::Int) {
                sqlite3_bind_int64(st, 5, e.int_value);
                sqlite3_bind_null(st, 6);
            } else {
                sqlite3_bind_null(st, 5);
                sqlite3_bind_text(st, 6, e.text_value.c_str(), -1, SQLITE_TRANSIENT);
            }
        }
        ok = sqlite3_step(st) == SQLITE_DONE;
    }
    sqlite3_finalize(st);
    if (ok) ok = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok) {
        log_error("analytics: writing ", pending_.size(), " events to ", desc_.path,
                  " failed: ", sqlite3_errmsg(db_), "; they stay in memory");
        // Undoes the rows already inserted, so a retry of the whole list does not store them
        // twice, and leaves no transaction open to make the next BEGIN fail.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    pending_.clear();
    return true;
}

bool read_analytics_events(const std::string& path, std::vector<AnalyticsEvent>& out,
                           std::string& error) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        error = path + ": " + (db ? sqlite3_errmsg(db) : "cannot open");
        sqlite3_close(db);
        return false;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(
            db,
            "SELECT sequence, time_utc, name, param_kind, param_name, int_value, text_value"
            " FROM events ORDER BY sequence",
            -1, &st, nullptr) != SQLITE_OK) {
        error = path + ": " + sqlite3_errmsg(db);
        sqlite3_close(db);
        return false;
    }
    auto text = [&](int col) {
        const unsigned char* t = sqlite3_column_text(st, col);
        return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
    };
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        AnalyticsEvent e;
        e.sequence = sqlite3_column_int64(st, 0);
        e.time_utc = sqlite3_column_double(st, 1);
        e.name = text(2);
        const int kind = sqlite3_column_int(st, 3);
        // The numbers are the EventParam values that flush stored, so reordering that enum would
        // change the meaning of existing files. An unknown kind reads as None.
        e.param = kind == 1 ? EventParam::Int : kind == 2 ? EventParam::Text : EventParam::None;
        e.param_name = text(4);
        e.int_value = sqlite3_column_int64(st, 5);
        e.text_value = text(6);
        out.push_back(std::move(e));
    }
    // The loop also ends on an error; rows read before it stay in out, which is appended to and
    // not cleared.
    const bool ok = rc == SQLITE_DONE;
    if (!ok) error = path + ": " + sqlite3_errmsg(db);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return ok;
}

} // namespace eng
