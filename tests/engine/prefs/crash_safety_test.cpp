#include "engine/prefs/prefs.h"

#include "engine/core/log.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kSlots = 8;

// The child: continues the counter from what the store holds, and after each write returns
// tells the parent which value is now stored. It runs until the parent kills it.
[[noreturn]] void run_writer(const fs::path& dir, int report_fd) {
    eng::log_set_stderr(false);
    auto prefs = eng::open_prefs(dir);
    std::int32_t n = prefs->get_int("n");
    for (int i = 0; i < 1000000; ++i) {
        ++n;
        prefs->set_int("n", n);
        prefs->set_string("slot" + std::to_string(n % kSlots), std::to_string(n));
        if (::write(report_fd, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) break;
    }
    ::_exit(0);
}

// Quiets the per-open info line over 200 rounds; warnings still show.
struct QuietInfo {
    QuietInfo() { eng::log_set_level(eng::LogLevel::Warn); }
    ~QuietInfo() { eng::log_set_level(eng::LogLevel::Info); }
};

TEST(PrefsCrashSafety, EveryConfirmedWriteSurvivesSigkill) {
    test_support::TempDir root;
    QuietInfo quiet;
    std::mt19937 rng(0x5eed);
    fs::path dir;
    // Values writers reported as stored in `dir`, latest last. Not a contiguous range: a writer
    // may die between storing n and its slot, and the next one continues after that n.
    std::vector<std::int32_t> confirmed;
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Now and then a fresh directory, so some kills land while the file is being created.
        if (round % 25 == 0) {
            dir = root.path() / ("store" + std::to_string(round));
            confirmed.clear();
        }
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            run_writer(dir, fds[1]);
        }
        ::close(fds[1]);

        // Kill after a seeded number of confirmations; zero kills it during start-up.
        const int wait_for = std::uniform_int_distribution<int>(0, 40)(rng);
        std::int32_t value = 0;
        for (int seen = 0; seen < wait_for && ::read(fds[0], &value, sizeof value) == sizeof value;
             ++seen)
            confirmed.push_back(value);
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // Values reported before the kill but not read yet were stored too.
        while (::read(fds[0], &value, sizeof value) == sizeof value)
            confirmed.push_back(value);
        ::close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        eng::LogCapture log;
        auto prefs = eng::open_prefs(dir);
        ASSERT_TRUE(prefs->is_persistent());
        EXPECT_FALSE(log.contains("damaged"));
        if (confirmed.empty()) continue;
        ASSERT_GE(prefs->get_int("n"), confirmed.back());
        // The slot of each recently confirmed value holds it or a later one.
        const std::size_t from = confirmed.size() > 2 * kSlots ? confirmed.size() - 2 * kSlots : 0;
        for (std::size_t i = from; i < confirmed.size(); ++i) {
            const std::int32_t v = confirmed[i];
            const std::string slot = prefs->get_string("slot" + std::to_string(v % kSlots), "0");
            EXPECT_GE(std::stoi(slot), v) << "slot of " << v;
        }
    }
}

} // namespace
