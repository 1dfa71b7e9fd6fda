// One running copy of the game per data directory: a second boot, in this process or as
// another program, is refused while the first runs, and allowed once it has gone.
#include "app/common/boot.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Runs `command`, returns its exit code and what it wrote to stderr (stdout is dropped).
int run(const std::string& command, std::string& err) {
    FILE* p = popen((command + " 2>&1 >/dev/null").c_str(), "r");
    if (!p) return -1;
    char buf[512];
    while (fgets(buf, sizeof buf, p))
        err += buf;
    const int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DataDirLockAtBoot, ASecondCopyIsRefusedWhileTheFirstRunsAndAllowedAfter) {
    std::string tmpl = (fs::temp_directory_path() / "sniper-lock-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const fs::path data = tmpl;
    std::string error;
    auto first = eng::boot({.seed = 1, .data_dir = data, .content_dir = SNIPER_CONTENT_DIR}, error);
    ASSERT_TRUE(first) << error;

    EXPECT_EQ(eng::boot({.seed = 1, .data_dir = data, .content_dir = SNIPER_CONTENT_DIR}, error),
              nullptr);
    EXPECT_NE(error.find(data.string()), std::string::npos) << error;
    EXPECT_NE(error.find("--data-dir"), std::string::npos) << error;

    const std::string sim = std::string(SNIPER_BIN_DIR) + "/sniper-sim";
    const std::string args = " --scene Test --frames 2 --data-dir '" + data.string() + "'";
    if (fs::exists(sim)) {
        std::string err;
        EXPECT_EQ(run(sim + args, err), 1);
        EXPECT_NE(err.find("in use by another copy of the game"), std::string::npos) << err;
        EXPECT_NE(err.find("--data-dir"), std::string::npos) << err;
    }

    // The window game says so before it opens a window: with no display to open one on, the
    // answer is still the lock's.
    const std::string game = std::string(SNIPER_BIN_DIR) + "/sniper";
    if (fs::exists(game)) {
        std::string err;
        EXPECT_EQ(
            run("SDL_VIDEODRIVER=none '" + game + "' --data-dir '" + data.string() + "'", err), 1);
        EXPECT_NE(err.find("in use by another copy of the game"), std::string::npos) << err;
    }

    first.reset();
    error.clear();
    auto second =
        eng::boot({.seed = 1, .data_dir = data, .content_dir = SNIPER_CONTENT_DIR}, error);
    EXPECT_TRUE(second) << error;
    second.reset();
    if (fs::exists(sim)) {
        std::string err;
        EXPECT_EQ(run(sim + args, err), 0) << err;
    }
    fs::remove_all(data);
}

} // namespace
