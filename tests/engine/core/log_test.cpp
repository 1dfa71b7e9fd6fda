// The log file stays bounded: it rotates to "<path>.1" at its size limit, one older file kept.
#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Reads in binary, so offsets and sizes match the bytes on disk. A file that can't be opened gives
// an empty string.
std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct LogFile : ::testing::Test {
    // The process id and the test name keep the directories of parallel runs apart, so one test
    // never removes another's files.
    fs::path dir = fs::temp_directory_path() /
                   ("sniper-log-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::path file = dir / "sniper.log";
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
        eng::log_set_stderr(false);
    }
    void TearDown() override {
        // The log is closed before its directory goes, and stderr output is switched back on for
        // later tests in the same process.
        eng::log_close_file();
        eng::log_set_stderr(true);
        fs::remove_all(dir);
    }
};

TEST_F(LogFile, RotatesAtItsLimitKeepingOneOlderFile) {
    ASSERT_TRUE(eng::log_open_file(file.string(), 1000));
    // A line with a three-digit number takes 50 bytes with its tag and newline, so 200 lines come
    // to nearly 10,000 bytes and force several rotations.
    for (int i = 0; i < 200; ++i)
        eng::log_info("line ", i, " of the run, padded to some length");
    EXPECT_LE(fs::file_size(file), 1000u);
    EXPECT_LE(fs::file_size(dir / "sniper.log.1"), 1000u);
    EXPECT_GT(fs::file_size(dir / "sniper.log.1"), 900u); // rotated when full, not early
    EXPECT_FALSE(fs::exists(dir / "sniper.log.2"));
    const std::string current = read(file), older = read(dir / "sniper.log.1");
    EXPECT_NE(current.find("line 199 of"), std::string::npos);
    // The two files hold consecutive lines, each line whole in one of them.
    const std::string last_old = older.substr(older.rfind("line "));
    const int n = std::stoi(last_old.substr(5));
    EXPECT_EQ(current.find("[info] line " + std::to_string(n + 1) + " of"), 0u);
}

TEST_F(LogFile, AFileAlreadyPastItsLimitIsRotatedWhenOpened) {
    std::ofstream(file) << std::string(5000, 'x');
    ASSERT_TRUE(eng::log_open_file(file.string(), 1000));
    eng::log_warn("after the restart");
    // Rotation moves the old content whole, even at five times the limit.
    EXPECT_EQ(fs::file_size(dir / "sniper.log.1"), 5000u);
    EXPECT_EQ(read(file), "[warn] after the restart\n");
    // A reopen below the limit appends.
    ASSERT_TRUE(eng::log_open_file(file.string(), 1000));
    eng::log_warn("again");
    EXPECT_EQ(read(file), "[warn] after the restart\n[warn] again\n");
}

} // namespace
