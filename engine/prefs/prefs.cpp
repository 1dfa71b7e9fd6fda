/*
 * Builds the typed reads, the log description and transactions on the virtual functions each store
 * supplies, and picks the store the game runs on. A typed read goes through `find` and then checks
 * which alternative the variant holds. `transaction` counts nesting in `depth_`, so only the
 * outermost call begins, commits or rolls back a batch. `open_prefs` tries the SQLite store and
 * falls back to memory.
 */
#include "engine/prefs/prefs.h"

#include "engine/core/log.h"
#include "engine/prefs/memory_prefs.h"
#include "engine/prefs/sqlite_prefs.h"

#include <cstdlib>
#include <sstream>
#include <system_error>

namespace eng {
namespace {

const char* type_name(const PrefValue& v) {
    // The cases follow the order of alternatives in PrefValue, so reordering that variant means
    // changing them too.
    switch (v.index()) {
    case 0:
        return "an int";
    case 1:
        return "a float";
    default:
        return "a string";
    }
}

// The value of type T under `key`, or null when missing or of another type (logged: a type
// mismatch is a programming slip in the game, worth seeing when debugging).
template <class T> const T* typed(const PrefValue* v, std::string_view key, const char* wanted) {
    if (!v) return nullptr;
    if (const T* t = std::get_if<T>(v)) return t;
    log_debug("prefs: '", key, "' holds ", type_name(*v), ", read as ", wanted,
              "; default returned");
    return nullptr;
}

// An unset, empty or relative variable gives an empty path: "/data" is returned as it is, "data"
// is not.
std::filesystem::path absolute_env_dir(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return {};
    std::filesystem::path p(value);
    return p.is_absolute() ? p : std::filesystem::path();
}

} // namespace

std::int32_t Prefs::get_int(std::string_view key, std::int32_t def) const {
    const auto* v = typed<std::int32_t>(find(key), key, "an int");
    // The value is copied out, because the pointer from `find` lasts only until the next write or
    // delete.
    return v ? *v : def;
}

float Prefs::get_float(std::string_view key, float def) const {
    const auto* v = typed<float>(find(key), key, "a float");
    return v ? *v : def;
}

std::string Prefs::get_string(std::string_view key, std::string_view def) const {
    const auto* v = typed<std::string>(find(key), key, "a string");
    return v ? *v : std::string(def);
}

std::optional<std::int32_t> Prefs::find_int(std::string_view key) const {
    const PrefValue* v = find(key);
    if (!v) return std::nullopt;
    // Unlike `get_int`, a value of another type is not logged here.
    if (const auto* i = std::get_if<std::int32_t>(v)) return *i;
    return std::nullopt;
}

std::string Prefs::describe(std::string_view key) const {
    const PrefValue* v = find(key);
    if (!v) return "missing";
    if (const auto* i = std::get_if<std::int32_t>(v)) return "the int " + std::to_string(*i);
    if (const auto* f = std::get_if<float>(v)) {
        std::ostringstream text;
        text << "the float " << *f;
        return text.str();
    }
    std::string s = std::get<std::string>(*v);
    // Keeps log lines short: 40 bytes are shown whole, 41 become the first 40 and "...".
    if (s.size() > 40) s = s.substr(0, 40) + "...";
    return "the string \"" + s + "\"";
}

bool Prefs::transaction(const std::function<void()>& body) {
    const bool outermost = depth_ == 0;
    if (outermost) {
        doomed_ = false;
        // Runs before `depth_` is raised, so if it throws the depth is still right.
        begin_batch();
    }
    ++depth_;
    try {
        body();
    } catch (...) {
        --depth_;
        if (outermost) {
            rollback_batch();
            log_warn("prefs: a transaction was abandoned by an exception; none of its changes "
                     "are kept");
        } else {
            // There is one batch for all levels, so a nested failure cannot be undone alone; the
            // flag makes the outermost call roll back even if a body in between catches the
            // exception.
            doomed_ = true;
        }
        throw;
    }
    --depth_;
    // For a nested call, true means only that its body returned; the outermost call still decides
    // whether the writes are kept.
    if (!outermost) return true;
    if (doomed_) {
        // A nested body threw and the outer body caught it: what was written is incomplete.
        rollback_batch();
        log_warn("prefs: a transaction was abandoned by an exception inside it; none of its "
                 "changes are kept");
        return false;
    }
    // A false result here leaves the new values in memory, unlike the rollbacks above.
    return commit_batch();
}

std::filesystem::path default_data_dir() {
    // Relative values are ignored: they would make the store depend on the working directory.
    if (auto xdg = absolute_env_dir("XDG_DATA_HOME"); !xdg.empty()) return xdg / "sniper";
    if (auto home = absolute_env_dir("HOME"); !home.empty())
        return home / ".local" / "share" / "sniper";
    return {};
}

std::unique_ptr<Prefs> open_prefs(const std::filesystem::path& data_dir) {
    if (data_dir.empty()) {
        log_warn("prefs: no data directory; settings and progress are kept for this session only");
        return std::make_unique<MemoryPrefs>();
    }
    std::error_code ec;
    std::filesystem::create_directories(data_dir, ec);
    // An existing directory is not an error for `create_directories`. The second call resets `ec`,
    // so the message below falls back to "not a directory" when no error is set.
    if (ec || !std::filesystem::is_directory(data_dir, ec)) {
        log_warn("prefs: cannot create data directory ", data_dir, " (",
                 ec ? ec.message() : std::string("not a directory"),
                 "); settings and progress are kept for this session only");
        return std::make_unique<MemoryPrefs>();
    }
    // The store returned may be one that could only read its file and keeps changes in memory.
    if (auto store = SqlitePrefs::open(data_dir / "prefs.db")) return store;
    log_warn("prefs: no store can be written in ", data_dir,
             "; settings and progress are kept for this session only");
    return std::make_unique<MemoryPrefs>();
}

} // namespace eng
