// Prefs: the persistent key-value store the game keeps its settings and progress in.
//
// What it does: maps a case-sensitive key to one value, a 32-bit int, a 32-bit float or a string.
// A write takes effect for later reads at once and, for a persistent store, is on disk when the
// call returns: nobody ever calls a flush. Reading a missing key gives the caller's default;
// reading a key with another type than it was written with also gives the default (and says so
// in the debug log), so a stray type never leaks a wrong value into the game.
//
// Writes that belong together (what one event of the game changes: a won mission's coins and
// both level counters) go in one `transaction`: they reach the file together or not at all, so
// a process killed at any moment leaves all of them or none.
//
// What it does not do: no threads (every call is on the main thread), no change notifications,
// no enumeration for game code, no schema of known keys: the game owns its key names.
//
// Which store: `open_prefs(data_dir)` is what the game uses. It keeps `prefs.db` (SQLite) in the
// data directory. A damaged file is moved aside and the game starts with an empty store; when
// nothing can be written at all it answers with an in-memory store. Both cases are logged with
// eng::log_warn and never reach the player as a crash. Tests use `MemoryPrefs`.
//
//   auto prefs = eng::open_prefs(eng::default_data_dir());     // or --data-dir
//   if (!prefs->has_key("totalCoins")) prefs->set_int("totalCoins", 0);
//   prefs->set_int("totalCoins", prefs->get_int("totalCoins") + 250);
//   bool sound_on = prefs->get_int("soundPref") == 1;
//   prefs->transaction([&] {                          // one event, one commit
//       prefs->set_int("totalCoins", coins);
//       prefs->set_int("TotalLevels", levels);
//   });
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace eng {

// One stored value; the alternative is the type it was written with.
using PrefValue = std::variant<std::int32_t, float, std::string>;

// Abstract store. The typed accessors are written once here on top of three primitives that
// each store implements (find / store / erase), so every store answers type mismatches and
// missing keys the same way.
class Prefs {
public:
    virtual ~Prefs() = default;

    bool has_key(std::string_view key) const { return find(key) != nullptr; }

    std::int32_t get_int(std::string_view key, std::int32_t def = 0) const;
    float get_float(std::string_view key, float def = 0.0f) const;
    std::string get_string(std::string_view key, std::string_view def = "") const;
    // The int under `key`; nullopt when the key is missing or holds another type. For readers
    // that must tell a stored value the game never wrote from a missing one.
    std::optional<std::int32_t> find_int(std::string_view key) const;
    // What `key` holds, for log lines: "missing", "the int 12", "the float 12.5", "the string
    // \"ten\"".
    std::string describe(std::string_view key) const;

    // A write replaces whatever the key held before, whatever its type.
    void set_int(std::string_view key, std::int32_t value) { store(key, PrefValue(value)); }
    void set_float(std::string_view key, float value) { store(key, PrefValue(value)); }
    void set_string(std::string_view key, std::string_view value) {
        store(key, PrefValue(std::string(value)));
    }
    // Deleting a missing key does nothing.
    void delete_key(std::string_view key) { erase(key); }

    // Runs `body`, and every write and delete it makes, as one transaction: on disk they land
    // together when it returns, or none of them does. Reads inside `body` see its writes. A
    // transaction begun inside another joins the outer one and commits with it. True when
    // committed (an in-memory store always commits).
    //   Failure is logged and returns false. When the file could not take the writes, it keeps
    // what it held before, and the values stay in memory for this session (as for a single
    // write that fails). When `body` throws, the store is put back as it was before the
    // outermost transaction began, in memory and on disk, and the exception is rethrown.
    bool transaction(const std::function<void()>& body);
    bool in_transaction() const { return depth_ > 0; }

    // True while writes reach permanent storage; false for an in-memory store, including one
    // that a persistent store fell back to after its file could no longer be written.
    virtual bool is_persistent() const = 0;

protected:
    // The value under `key`, or null. The pointer is valid until the next write or delete.
    virtual const PrefValue* find(std::string_view key) const = 0;
    virtual void store(std::string_view key, PrefValue value) = 0;
    virtual void erase(std::string_view key) = 0;

    // The outermost transaction's edges. `begin_batch` starts it. `commit_batch` makes it
    // permanent, or reports (logged) that the file could not take it and returns false.
    // `rollback_batch` puts the store back as it was at `begin_batch`, memory included.
    virtual void begin_batch() = 0;
    virtual bool commit_batch() = 0;
    virtual void rollback_batch() = 0;

private:
    int depth_ = 0;
    bool doomed_ = false; // an exception left a nested transaction: the outer one rolls back
};

// Where the game keeps its data unless told otherwise: `$XDG_DATA_HOME/sniper` when that
// variable holds an absolute path, else `$HOME/.local/share/sniper`. Empty when neither is
// usable (open_prefs then answers with an in-memory store).
std::filesystem::path default_data_dir();

// The game's store: `<data_dir>/prefs.db`, creating the directory when needed. Never null and
// never throws. Damaged file: moved aside as `prefs.db.damaged-<n>`, fresh empty store. Nothing
// writable: in-memory store (is_persistent() false). Both are reported with log_warn.
std::unique_ptr<Prefs> open_prefs(const std::filesystem::path& data_dir);

} // namespace eng
