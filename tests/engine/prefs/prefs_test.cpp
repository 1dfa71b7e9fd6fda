/*
 * Checks the key-value stores for preferences through their shared interface, then how the data
 * directory is chosen and how a store is opened there. The parameterised fixture runs its tests
 * once on a store in memory and once on an SQLite file: values go in through prefs(), and most are
 * read back through the reference that reopen() returns. The OpenPrefs tests call open_prefs() on
 * directories that are new, relative, unusable or read-only, and use is_persistent() and the
 * captured log to tell which kind of store came back. Tests that touch the disk use a temporary
 * directory of their own, so no stored value passes from one to another.
 */
#include "engine/prefs/memory_prefs.h"
#include "engine/prefs/prefs.h"
#include "engine/prefs/sqlite_prefs.h"

#include "engine/core/log.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>

namespace {

using test_support::TempDir;

// Every behaviour test runs on both stores. For the SQLite store, `reopen()` closes the file
// and opens it again, so a check made after it proves the value came back from disk.
class StoreTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { reopen(); }

    bool sqlite() const { return GetParam(); }

    // On SQLite this destroys the old store, so a reference taken earlier must not be used
    // afterwards. The memory store stays the same object, because its values would be lost with
    // it. Tests therefore continue with the returned reference, which is right in both cases.
    eng::Prefs& reopen() {
        if (!sqlite()) {
            if (!prefs_) prefs_ = std::make_unique<eng::MemoryPrefs>();
            return *prefs_;
        }
        // The old store has to be gone first. With the assignment alone, open() would run while
        // the previous store still held the file.
        prefs_.reset();
        prefs_ = eng::SqlitePrefs::open(dir_.path() / "prefs.db");
        EXPECT_TRUE(prefs_ && prefs_->is_persistent());
        return *prefs_;
    }

    eng::Prefs& prefs() { return *prefs_; }

    // Declared before prefs_ and so destroyed after it: the store closes its file before the
    // directory goes.
    TempDir dir_;
    std::unique_ptr<eng::Prefs> prefs_;
};

// false stands for the memory store and true for SQLite. The lambda makes that the end of the
// test's name, as in Stores/StoreTest.KeysAreCaseSensitive/Sqlite.
INSTANTIATE_TEST_SUITE_P(Stores, StoreTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return p.param ? "Sqlite" : "Memory";
                         });

// Nothing has been written yet, so each read returns the default passed to it, or zero or an empty
// string when none is passed.
TEST_P(StoreTest, MissingKeysGiveDefaults) {
    eng::Prefs& p = prefs();
    EXPECT_FALSE(p.has_key("totalCoins"));
    EXPECT_EQ(p.get_int("totalCoins"), 0);
    EXPECT_EQ(p.get_int("TotalLevels", 1), 1);
    EXPECT_EQ(p.get_float("ExitHour"), 0.0f);
    EXPECT_EQ(p.get_float("ExitHour", 2.5f), 2.5f);
    EXPECT_EQ(p.get_string("Language"), "");
    EXPECT_EQ(p.get_string("Language", "English"), "English");
}

// All values are written before the reopen and read after it, so the test also shows that no entry
// disturbs another. If the SQL text in a key or value were executed, the other entries would be
// missing.
TEST_P(StoreTest, ValuesComeBackExactly) {
    struct Case {
        const char* key;
        eng::PrefValue value;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The string with a NUL is built with its length, 3, since the constructor from a plain
    // pointer would stop after the "a". The unicode literal is split after \xa7 because the "a"
    // that follows is a hex digit and would otherwise be read as part of the escape.
    const Case cases[] = {
        {"int max", std::numeric_limits<std::int32_t>::max()},
        {"int min", std::numeric_limits<std::int32_t>::min()},
        {"int zero", std::int32_t{0}},
        {"float tenth", 0.1f},
        {"float tiny", std::numeric_limits<float>::denorm_min()},
        {"float neg zero", -0.0f},
        {"float inf", std::numeric_limits<float>::infinity()},
        {"float nan", nan},
        {"string empty", std::string()},
        {"string unicode", std::string("Fran\xc3\xa7"
                                       "ais \xe4\xb8\xad\xe6\x96\x87")},
        {"string nul", std::string("a\0b", 3)},
        {"string sql", std::string("x'); DROP TABLE prefs; --")},
        {"", std::string("empty key")},
        {"key'); DELETE FROM prefs; --", std::int32_t{7}},
    };
    for (const Case& c : cases) {
        // The index follows the order of types in PrefValue: 0 is the int, 1 the float, and the
        // default branch takes the string.
        switch (c.value.index()) {
        case 0:
            prefs().set_int(c.key, std::get<0>(c.value));
            break;
        case 1:
            prefs().set_float(c.key, std::get<1>(c.value));
            break;
        default:
            prefs().set_string(c.key, std::get<2>(c.value));
            break;
        }
    }
    eng::Prefs& p = reopen();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ASSERT_TRUE(p.has_key(c.key));
        switch (c.value.index()) {
        case 0:
            // 99 is none of the stored ints, so a read that fell back to its default fails here.
            // Without it, the stored zero would look the same as a missing value.
            EXPECT_EQ(p.get_int(c.key, 99), std::get<0>(c.value));
            break;
        case 1: {
            const float want = std::get<1>(c.value);
            const float got = p.get_float(c.key, 99.0f);
            // NaN compares unequal to itself, so EXPECT_EQ would fail even for a correct round
            // trip.
            if (std::isnan(want)) {
                EXPECT_TRUE(std::isnan(got));
            } else {
                EXPECT_EQ(got, want);
                // -0.0f == 0.0f is true, so only the sign bit shows whether the negative zero
                // survived.
                EXPECT_EQ(std::signbit(got), std::signbit(want));
            }
            break;
        }
        default:
            EXPECT_EQ(p.get_string(c.key, "default"), std::get<2>(c.value));
            break;
        }
    }
}

// If keys were compared without case, the second write would replace the first and "gun0" would
// read 2. "GUN0" was not written and must not match either.
TEST_P(StoreTest, KeysAreCaseSensitive) {
    prefs().set_int("gun0", 1);
    prefs().set_int("Gun0", 2);
    eng::Prefs& p = reopen();
    EXPECT_EQ(p.get_int("gun0"), 1);
    EXPECT_EQ(p.get_int("Gun0"), 2);
    EXPECT_FALSE(p.has_key("GUN0"));
}

TEST_P(StoreTest, ReadingAnotherTypeGivesDefaultAndLogs) {
    prefs().set_string("Language", "English");
    prefs().set_int("soundPref", 1);
    prefs().set_float("ExitHour", 21.5f);
    eng::Prefs& p = reopen();
    // The capture starts after the writes and the reopen, so the messages checked below come from
    // the reads.
    eng::LogCapture log;
    EXPECT_EQ(p.get_int("Language", 5), 5);
    EXPECT_EQ(p.get_float("soundPref", 3.0f), 3.0f); // an int is not converted to a float
    EXPECT_EQ(p.get_string("ExitHour", "none"), "none");
    EXPECT_EQ(p.get_int("ExitHour"), 0);
    EXPECT_TRUE(log.contains("'Language' holds a string, read as an int"));
    EXPECT_TRUE(log.contains("'soundPref' holds an int, read as a float"));
    EXPECT_TRUE(log.contains("'ExitHour' holds a float, read as a string"));
    // The stored values are untouched by the failed reads.
    EXPECT_EQ(p.get_string("Language"), "English");
    EXPECT_EQ(p.get_int("soundPref"), 1);
}

// A key holds one value of one type. After the int 3 is written over the string "1", the string is
// gone, and reading it gives the default "gone".
TEST_P(StoreTest, WriteReplacesValueAndType) {
    prefs().set_string("ExitTime", "1");
    prefs().set_int("ExitTime", 3);
    prefs().set_int("totalCoins", 100);
    prefs().set_int("totalCoins", 350);
    eng::Prefs& p = reopen();
    EXPECT_EQ(p.get_int("ExitTime"), 3);
    EXPECT_EQ(p.get_string("ExitTime", "gone"), "gone");
    EXPECT_EQ(p.get_int("totalCoins"), 350);
}

TEST_P(StoreTest, DeleteRemovesOnlyThatKey) {
    prefs().set_int("gun0", 1);
    prefs().set_int("gun1", 1);
    prefs().delete_key("gun0");
    prefs().delete_key("never written"); // no effect, no error
    // Checked before the reopen as well, so the deletion has to show at once in the store that
    // made it.
    EXPECT_FALSE(prefs().has_key("gun0"));
    eng::Prefs& p = reopen();
    EXPECT_FALSE(p.has_key("gun0"));
    EXPECT_EQ(p.get_int("gun0", -1), -1);
    EXPECT_EQ(p.get_int("gun1"), 1);
    p.set_int("gun0", 4); // a deleted key can be written again
    // On SQLite, p refers to a closed store from here on, so the value is read through the new
    // reference.
    EXPECT_EQ(reopen().get_int("gun0"), 4);
}

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
public:
    // A null value unsets the variable, which is a different case from an empty string. The old
    // value is copied because the pointer from getenv() may not survive the change. The name is
    // kept as a pointer only and must outlive this object, as a string literal does.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    // An empty old_ means the variable did not exist before, so it is removed again, not set to an
    // empty string.
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    // A copy would put the old value back a second time, at a moment of its own.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// XDG_DATA_HOME counts only as an absolute path. Unset, empty or relative, it gives way to HOME
// with .local/share added, so "relative/xdg" with "/home/p" gives "/home/p/.local/share/sniper".
// If HOME is unusable too, the result is an empty path.
TEST(DefaultDataDir, FollowsXdgThenHomeAndIgnoresRelativePaths) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* want;
    };
    const Case cases[] = {
        {"/data/xdg", "/home/p", "/data/xdg/sniper"},
        {nullptr, "/home/p", "/home/p/.local/share/sniper"},
        {"", "/home/p", "/home/p/.local/share/sniper"},
        {"relative/xdg", "/home/p", "/home/p/.local/share/sniper"},
        {nullptr, "relative", ""},
        {nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " / " +
                     (c.home ? c.home : "(unset)"));
        // Both variables are put back at the end of each pass, so no case sees the settings of the
        // one before.
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(eng::default_data_dir(), std::filesystem::path(c.want));
    }
}

TEST(OpenPrefs, CreatesTheDataDirectoryAndPersists) {
    TempDir dir;
    const auto data = dir.path() / "nested" / "sniper";
    // Neither "nested" nor "sniper" exists yet. The store is a temporary that ends with this
    // statement, so the read below is made by a second store.
    eng::open_prefs(data)->set_int("lastLevelUnlock", 3);
    EXPECT_TRUE(std::filesystem::is_regular_file(data / "prefs.db"));
    auto again = eng::open_prefs(data);
    EXPECT_TRUE(again->is_persistent());
    EXPECT_EQ(again->get_int("lastLevelUnlock"), 3);
}

TEST(OpenPrefs, RelativeDataDirectoryWorks) {
    // A relative name that looks like an SQLite URI must still be a plain file name.
    TempDir dir;
    // The working directory belongs to the whole process, so it is kept here and put back before
    // the temporary directory is removed.
    const auto old_cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    {
        eng::open_prefs("file:data?mode=memory")->set_int("gun0", 1);
        EXPECT_EQ(eng::open_prefs("file:data?mode=memory")->get_int("gun0"), 1);
    }
    std::filesystem::current_path(old_cwd);
    // Taken as a URI, the part after the question mark would be parameters, and there would be no
    // directory and file under this literal name.
    EXPECT_TRUE(
        std::filesystem::is_regular_file(dir.path() / "file:data?mode=memory" / "prefs.db"));
}

TEST(OpenPrefs, UnusableDataDirectoryGivesWorkingMemoryStore) {
    TempDir dir;
    test_support::write_file(dir.path() / "plain-file", "not a directory");
    const std::filesystem::path cases[] = {
        dir.path() / "plain-file",         // a file where the directory should be
        dir.path() / "plain-file" / "sub", // cannot be created below a file
        std::filesystem::path(),           // no data directory known at all
    };
    for (const auto& data : cases) {
        SCOPED_TRACE(data.string());
        eng::LogCapture log;
        auto prefs = eng::open_prefs(data);
        // Failure to use the directory does not show as a null pointer: callers get a store that
        // works, and learn from is_persistent() and the log that it will not last.
        ASSERT_NE(prefs, nullptr);
        EXPECT_FALSE(prefs->is_persistent());
        EXPECT_TRUE(log.contains("kept for this session only"));
        prefs->set_int("totalCoins", 500);
        EXPECT_EQ(prefs->get_int("totalCoins"), 500);
    }
}

TEST(OpenPrefs, ReadOnlyDirectoryStillServesTheSession) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    TempDir dir;
    const auto data = dir.path() / "locked";
    // The database has to be created while the directory can still be written.
    eng::open_prefs(data)->set_int("totalCoins", 70);
    // Read and execute let the file be found and opened, but without write permission SQLite
    // cannot create its journal beside it.
    std::filesystem::permissions(data, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_exec);
    std::filesystem::permissions(data / "prefs.db", std::filesystem::perms::owner_read);
    {
        eng::LogCapture log;
        auto prefs = eng::open_prefs(data);
        EXPECT_FALSE(prefs->is_persistent());
        EXPECT_EQ(prefs->get_int("totalCoins"), 70); // saved progress is still shown
        EXPECT_TRUE(log.contains("kept for this session only"));
        prefs->set_int("totalCoins", 90);
        EXPECT_EQ(prefs->get_int("totalCoins"), 90);
    }
    // Permissions come back before the clean-up, since entries cannot be removed from a directory
    // without write permission.
    std::filesystem::permissions(data, std::filesystem::perms::owner_all);
    std::filesystem::permissions(data / "prefs.db", std::filesystem::perms::owner_all);
}

// Unlike the test above, there is no database to read and none can be created, so the session
// starts from an empty store.
TEST(OpenPrefs, ReadOnlyEmptyDirectoryGivesMemoryStore) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    TempDir dir;
    const auto data = dir.path() / "locked";
    std::filesystem::create_directories(data);
    std::filesystem::permissions(data, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_exec);
    {
        eng::LogCapture log;
        auto prefs = eng::open_prefs(data);
        EXPECT_FALSE(prefs->is_persistent());
        EXPECT_TRUE(log.contains("kept for this session only"));
        prefs->set_string("Language", "English");
        EXPECT_EQ(prefs->get_string("Language"), "English");
    }
    std::filesystem::permissions(data, std::filesystem::perms::owner_all);
}

} // namespace
