/*
 * Opens preference stores that have been damaged in many ways and checks that the game still gets
 * a working, persistent store. Each table entry prepares a bad prefs.db in an empty directory; the
 * parameterised test then opens it, checks what was kept or moved aside, and writes and reopens. A
 * file judged damaged is renamed to a numbered copy and replaced by an empty store, while single
 * bad rows are only skipped. Separate tests cover the numbering of copies, the log text for bad
 * rows, and damage that appears while a store is open.
 */
#include "engine/prefs/prefs.h"
#include "engine/prefs/sqlite_prefs.h"

#include "engine/core/log.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

// The same size and seed give the same bytes on each call, so a test can regenerate the content
// for comparison instead of keeping it.
std::string random_bytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string bytes(n, '\0');
    for (char& c : bytes)
        c = static_cast<char>(rng() & 0xff);
    return bytes;
}

// A sound store with enough keys to span several pages, closed (so fully checkpointed).
void write_good_store(const fs::path& file, int keys = 200) {
    auto prefs = eng::SqlitePrefs::open(file);
    // An ASSERT macro returns from this helper only, not from the calling test, and it needs the
    // enclosing function to return void.
    ASSERT_NE(prefs, nullptr);
    for (int i = 0; i < keys; ++i)
        prefs->set_string("key" + std::to_string(i),
                          std::string(60, static_cast<char>('a' + i % 26)));
}

// Goes around the prefs class to plant tables and rows directly. SQLite creates the file when it
// does not exist, which the foreign database cases rely on.
void raw_sql(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    // The message was allocated by SQLite and must be released by it; with no error the pointer is
    // null and this does nothing.
    sqlite3_free(error);
    sqlite3_close(db);
}

void overwrite_at(const fs::path& file, std::size_t offset, const std::string& bytes) {
    std::string content = read_file(file);
    // Keeps the replacement within the file. Past the end, replace would lengthen the content, and
    // the damage would no longer be a plain overwrite.
    ASSERT_LE(offset + bytes.size(), content.size());
    content.replace(offset, bytes.size(), bytes);
    write_file(file, content);
}

// Overwrites a file's bytes without changing its size or inode, as a failing disk would; the
// open connection keeps its descriptors and its memory map of the -shm file stays valid.
void scramble_in_place(const fs::path& file, unsigned seed) {
    // Sized from the current file so that the length stays the same. The stream is opened for
    // reading as well as writing because writing alone would truncate the file first.
    const std::string bytes = random_bytes(static_cast<std::size_t>(fs::file_size(file)), seed);
    std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// One way of spoiling the store together with the outcome expected from opening it.
struct DamageCase {
    // Also becomes the test's name, so it must stay unique after punctuation is replaced by
    // underscores.
    const char* name;
    // Receives the path prefs.db in a fresh directory where nothing exists yet, so cases that need
    // a sound store first write one themselves.
    std::function<void(const fs::path& file)> damage;
    bool moved_aside; // the file is treated as damaged and kept under a new name
    int keys_after;   // keys the store holds once opened
    // Text the log must contain to explain the decision; null when the case checks no particular
    // reason.
    const char* log_says = nullptr;
};

const DamageCase kDamageCases[] = {
    {"random bytes", [](const fs::path& f) { write_file(f, random_bytes(8192, 1)); }, true, 0},
    {"truncated to half",
     [](const fs::path& f) {
         write_good_store(f);
         fs::resize_file(f, fs::file_size(f) / 2);
     },
     true, 0},
    {"truncated inside the header",
     [](const fs::path& f) {
         write_good_store(f);
         // The SQLite header takes 100 bytes, so 50 cuts it in the middle.
         fs::resize_file(f, 50);
     },
     true, 0},
    {"valid header, garbage pages",
     [](const fs::path& f) {
         write_good_store(f);
         std::string content = read_file(f);
         // The first 100 bytes are the SQLite header and stay intact, so the file still looks like
         // a database until its pages are read.
         write_file(f, content.substr(0, 100) + random_bytes(content.size() - 100, 2));
     },
     true, 0},
    {"one page overwritten",
     [](const fs::path& f) {
         write_good_store(f);
         // Offset 8192 is the start of the third 4096-byte page. The header and the first page
         // remain good, so the damage shows only when the store looks further into the file. The
         // 200 keys of 60 characters are what make the file long enough.
         overwrite_at(f, 2 * 4096, random_bytes(4096, 3));
     },
     true, 0},
    {"directory in place of the file",
     [](const fs::path& f) {
         fs::create_directories(f);
         // The inner file lets the test see that the directory was moved with its contents.
         write_file(f / "inside", "kept");
     },
     true, 0},
    {"foreign database with another prefs table",
     [](const fs::path& f) { raw_sql(f, "CREATE TABLE prefs(name TEXT, setting BLOB)"); }, true, 0,
     "lacks the key, kind and value columns"},
    {"foreign database without a prefs table",
     [](const fs::path& f) {
         raw_sql(f, "CREATE TABLE users(id INTEGER PRIMARY KEY, name TEXT); "
                    "INSERT INTO users(name) VALUES('ada')");
     },
     true, 0, "table 'users' and no prefs table"},
    {"the game's table beside tables of another program",
     [](const fs::path& f) {
         // The five keys are readable, yet none is expected afterwards: tables of another program
         // make the whole file count as foreign, and it is moved aside untouched.
         write_good_store(f, 5);
         raw_sql(f, "CREATE TABLE photos(path TEXT); CREATE INDEX by_path ON photos(path)");
     },
     true, 0, "index 'by_path', table 'photos' beside a prefs table"},
    // Not damage: an empty file is an empty database and holds nothing to keep.
    {"empty file", [](const fs::path& f) { write_file(f, ""); }, false, 0},
    // SQLite ignores a -wal whose header does not check out; the file itself is sound.
    {"garbage write-ahead log beside a sound file",
     [](const fs::path& f) {
         // Closing the store has already brought its content into the main file, so all five keys
         // must survive without the log.
         write_good_store(f, 5);
         write_file(f.string() + "-wal", random_bytes(4096 + 32, 4));
     },
     false, 5},
    // One unusable row is skipped; the others are kept.
    {"row with an unknown kind",
     [](const fs::path& f) {
         // Each row is unusable for its own reason: kind 9 is unknown, 5000000000 exceeds the
         // 32-bit maximum of 2147483647, and 'x' is text under the integer kind. Eight rows in the
         // table thus give five keys.
         write_good_store(f, 5);
         raw_sql(f, "INSERT INTO prefs VALUES('odd', 9, 1); "
                    "INSERT INTO prefs VALUES('big', 0, 5000000000); "
                    "INSERT INTO prefs VALUES('text as int', 0, 'x')");
     },
     false, 5},
};

class DamagedStore : public ::testing::TestWithParam<DamageCase> {};

INSTANTIATE_TEST_SUITE_P(Cases, DamagedStore, ::testing::ValuesIn(kDamageCases),
                         [](const ::testing::TestParamInfo<DamageCase>& p) {
                             // GoogleTest accepts only letters, digits and underscores here, so
                             // "random bytes" becomes "random_bytes". The cast in the loop matters
                             // because isalnum is undefined for negative char values.
                             std::string name = p.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

TEST_P(DamagedStore, OpensAndKeepsWorking) {
    const DamageCase& c = GetParam();
    TempDir dir;
    const fs::path file = dir.path() / "prefs.db";
    c.damage(file);
    // Read after the damage and before opening, as the reference for the moved-aside copy. A
    // directory has no bytes to compare and is checked through its inner file.
    const std::string damaged_bytes = fs::is_regular_file(file) ? read_file(file) : "";

    // Capturing has to start before the open, since the messages of interest are written during
    // it.
    eng::LogCapture log;
    auto prefs = eng::open_prefs(dir.path());
    ASSERT_NE(prefs, nullptr);
    EXPECT_TRUE(prefs->is_persistent());
    // The size is available only on the concrete class, so this cast depends on open_prefs having
    // returned the SQLite store.
    EXPECT_EQ(static_cast<eng::SqlitePrefs&>(*prefs).size(),
              static_cast<std::size_t>(c.keys_after));

    const fs::path aside = dir.path() / "prefs.db.damaged-1";
    EXPECT_EQ(fs::exists(aside), c.moved_aside);
    EXPECT_EQ(log.contains("moved aside to"), c.moved_aside);
    if (c.log_says) {
        EXPECT_TRUE(log.contains(c.log_says)) << "the log says why";
    }
    if (c.moved_aside && fs::is_regular_file(aside)) {
        // Kept as it was, for whoever looks into it (compared whole, not printed: it is binary).
        EXPECT_TRUE(read_file(aside) == damaged_bytes) << "the moved-aside copy was changed";
    }
    if (c.moved_aside && fs::is_directory(aside)) {
        EXPECT_EQ(read_file(aside / "inside"), "kept");
    }

    prefs->set_int("totalCoins", 500);
    // Closes the store so that the value read next must come from the file and not from memory.
    prefs.reset();
    auto again = eng::open_prefs(dir.path());
    EXPECT_TRUE(again->is_persistent());
    EXPECT_EQ(again->get_int("totalCoins"), 500);
    // A second copy would mean that the replacement store was itself judged damaged on reopening.
    EXPECT_FALSE(fs::exists(dir.path() / "prefs.db.damaged-2"));
}

TEST(DamagedStore, EarlierDamagedCopiesAreNotOverwritten) {
    TempDir dir;
    write_file(dir.path() / "prefs.db.damaged-1", "first");
    // With number 1 taken, this file must go to number 2. Its content is generated again from seed
    // 5 for the comparison.
    write_file(dir.path() / "prefs.db", random_bytes(4096, 5));
    auto prefs = eng::open_prefs(dir.path());
    EXPECT_TRUE(prefs->is_persistent());
    EXPECT_EQ(read_file(dir.path() / "prefs.db.damaged-1"), "first");
    EXPECT_TRUE(read_file(dir.path() / "prefs.db.damaged-2") == random_bytes(4096, 5));
}

TEST(DamagedStore, BadRowsAreNamedInTheLog) {
    TempDir dir;
    const fs::path file = dir.path() / "prefs.db";
    write_good_store(file, 1);
    raw_sql(file, "INSERT INTO prefs VALUES('odd', 9, 1)");
    eng::LogCapture log;
    auto prefs = eng::open_prefs(dir.path());
    EXPECT_TRUE(log.contains("key 'odd' has kind 9"));
    EXPECT_FALSE(prefs->has_key("odd"));
}

// The store also keeps its keys in memory, and that copy is what fills the new file when a write
// finds the old one ruined.
TEST(DamagedStore, DamageFoundWhileRunningLosesNothing) {
    TempDir dir;
    const fs::path file = dir.path() / "prefs.db";
    auto prefs = eng::open_prefs(dir.path());
    for (int i = 0; i < 20; ++i)
        prefs->set_int("k" + std::to_string(i), i);
    prefs->set_string("Language", "English");
    // Database, log and index all scrambled: the next write must read the header and fails.
    scramble_in_place(file, 6);
    scramble_in_place(file.string() + "-wal", 7);
    scramble_in_place(file.string() + "-shm", 8);

    eng::LogCapture log;
    prefs->set_int("totalCoins", 500);
    EXPECT_TRUE(log.contains("became damaged"));
    // 20 numbered keys, Language and totalCoins make 22, so the very write that ran into the
    // damage is among those saved.
    EXPECT_TRUE(log.contains("saved the 22 keys held in memory"));
    EXPECT_TRUE(prefs->is_persistent());
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "prefs.db.damaged-1"));
    prefs->delete_key("k0"); // the fresh file takes later changes too
    prefs.reset();

    auto again = eng::open_prefs(dir.path());
    EXPECT_EQ(again->get_int("totalCoins"), 500);
    EXPECT_EQ(again->get_string("Language"), "English");
    EXPECT_FALSE(again->has_key("k0"));
    // Starts at 1 because k0 was deleted. The default of -1 tells a lost key from a stored value,
    // since none of the stored values is negative.
    for (int i = 1; i < 20; ++i)
        EXPECT_EQ(again->get_int("k" + std::to_string(i), -1), i);
}

} // namespace
