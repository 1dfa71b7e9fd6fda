// Transactions: what one event changes lands together or not at all, on both stores, and a
// process killed at any point of one leaves the counters in step.
#include "engine/prefs/memory_prefs.h"
#include "engine/prefs/prefs.h"
#include "engine/prefs/sqlite_prefs.h"

#include "engine/core/log.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <random>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

// Each test runs on both stores and works on prefs_ directly. A reference returned by reopen() is
// good only until the next reopen().
class Transaction : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { reopen(); }
    bool sqlite() const { return GetParam(); }
    // The SQLite store is closed and opened again: what it holds then came from disk.
    eng::Prefs& reopen() {
        if (!sqlite()) {
            if (!prefs_) prefs_ = std::make_unique<eng::MemoryPrefs>();
            return *prefs_;
        }
        // Destroys the old store before the file is opened again, so that two stores do not hold
        // it at once.
        prefs_.reset();
        prefs_ = eng::SqlitePrefs::open(dir_.path() / "prefs.db");
        EXPECT_TRUE(prefs_ && prefs_->is_persistent());
        return *prefs_;
    }
    // Writes three counters that belong together: save_win(1) leaves 100, 1 and 3, save_win(2)
    // leaves 200, 2 and 4. It starts no transaction, so the writes are joined only if the caller
    // wraps them in one.
    void save_win(int n) {
        prefs_->set_int("totalCoins", n * 100);
        prefs_->set_int("TotalLevels", n);
        prefs_->set_int("lastLevelUnlock", n + 2);
    }
    // Outlives prefs_, which is declared after it, so the file is closed before the directory is
    // removed.
    TempDir dir_;
    std::unique_ptr<eng::Prefs> prefs_;
};

INSTANTIATE_TEST_SUITE_P(Stores, Transaction, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return p.param ? "Sqlite" : "Memory";
                         });

TEST_P(Transaction, CommitsEverythingAndNestedCallsJoin) {
    prefs_->set_string("Language", "English");
    const bool committed = prefs_->transaction([&] {
        EXPECT_TRUE(prefs_->in_transaction());
        prefs_->set_int("totalCoins", 700);
        EXPECT_EQ(prefs_->get_int("totalCoins"), 700) << "reads inside see the writes";
        // True from the inner call does not yet mean that the data is committed. Its write lands
        // with the outer transaction, whose own result is checked below.
        EXPECT_TRUE(prefs_->transaction([&] { prefs_->set_int("TotalLevels", 2); }));
        EXPECT_TRUE(prefs_->in_transaction()) << "the inner call joined, it did not end the outer";
        // Deletions belong to the transaction just as writes do; this key was written before it
        // began.
        prefs_->delete_key("Language");
    });
    EXPECT_TRUE(committed);
    EXPECT_FALSE(prefs_->in_transaction());
    eng::Prefs& p = reopen();
    EXPECT_EQ(p.get_int("totalCoins"), 700);
    EXPECT_EQ(p.get_int("TotalLevels"), 2);
    EXPECT_FALSE(p.has_key("Language"));
}

TEST_P(Transaction, AnExceptionRollsEverythingBackAndIsLogged) {
    // Sets the state that both rollbacks must return to: 100 coins, 1 level, unlock 3.
    save_win(1);
    eng::LogCapture log;
    // Thrown from a nested call: the whole outer transaction goes, not just the inner part.
    EXPECT_THROW(prefs_->transaction([&] {
        prefs_->set_int("totalCoins", 900);
        prefs_->transaction([&] {
            prefs_->set_int("TotalLevels", 2);
            throw std::runtime_error("injected");
        });
    }),
                 std::runtime_error);
    // The exception is logged and still reaches the caller, as EXPECT_THROW has shown.
    EXPECT_TRUE(log.contains("none of its changes are kept"));
    EXPECT_EQ(prefs_->get_int("totalCoins"), 100) << "memory is back as it was";

    // Caught inside the outer body: what is left is incomplete and is not committed either.
    EXPECT_FALSE(prefs_->transaction([&] {
        prefs_->set_int("totalCoins", 900);
        // The catch hides the failure from the outer call, whose body then ends normally. The
        // store has to remember that a nested call failed and report it by returning false, since
        // there is no exception left to pass on.
        try {
            prefs_->transaction([&] { throw std::runtime_error("injected"); });
        } catch (const std::runtime_error&) {
        }
        // A write made after the failure is dropped too: TotalLevels reads 1 below, not 2.
        prefs_->set_int("TotalLevels", 2);
    }));
    // The first pass reads the live store and the second the reopened one. A rollback that
    // restored only what is in memory, or only what is on disk, would fail in one of them.
    for (int from_disk = 0; from_disk < 2; ++from_disk) {
        eng::Prefs& p = from_disk ? reopen() : *prefs_;
        EXPECT_EQ(p.get_int("totalCoins"), 100);
        EXPECT_EQ(p.get_int("TotalLevels"), 1);
        EXPECT_EQ(p.get_int("lastLevelUnlock"), 3);
    }
    // The store works on afterwards.
    EXPECT_TRUE(prefs_->transaction([&] { save_win(2); }));
    EXPECT_EQ(reopen().get_int("lastLevelUnlock"), 4);
}

// Where the child kills itself, counted in the store's writes of one transaction of three.
enum KillPoint { BeforeBegin, AfterFirstWrite, AfterSecondWrite, AfterThirdWrite, AfterCommit };

TEST(TransactionCrashSafety, AKillAtAnyPointLeavesTheCountersInStep) {
    TempDir root;
    eng::log_set_level(eng::LogLevel::Warn);
    for (int point = BeforeBegin; point <= AfterCommit; ++point) {
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE("kill point " + std::to_string(point) + ", round " +
                         std::to_string(round));
            // The directory belongs to the kill point, not to the round, so three rounds build on
            // one store. For AfterCommit the level goes from 1 to 2, 3 and 4; at the other points
            // nothing is ever committed and it stays at the default 1.
            const fs::path dir = root.path() / ("p" + std::to_string(point));
            int before = 0;
            {
                // The inner scope closes this store before the fork, because an open SQLite
                // connection must not be carried into a child process.
                auto prefs = eng::open_prefs(dir);
                before = prefs->get_int("TotalLevels", 1);
            }
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                eng::log_set_stderr(false);
                auto prefs = eng::open_prefs(dir);
                const int n = before + 1;
                int writes = 0;
                auto write = [&](const char* key, int value) {
                    prefs->set_int(key, value);
                    // The enumerators 1 to 3 equal the number of writes done, so the comparison
                    // picks the moment. AfterCommit is 4, which three writes do not reach. SIGKILL
                    // cannot be caught, so no destructor or rollback runs in the child.
                    if (++writes == point) ::kill(::getpid(), SIGKILL);
                };
                if (point == BeforeBegin) ::kill(::getpid(), SIGKILL);
                prefs->transaction([&] {
                    write("totalCoins", n * 100);
                    write("TotalLevels", n);
                    write("lastLevelUnlock", n + 2);
                });
                ::kill(::getpid(), SIGKILL); // AfterCommit
                ::_exit(0);
            }
            int status = 0;
            // Waiting reaps the child and makes sure that its file locks are gone before the
            // parent opens the store.
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            // Proves that the child died by the kill and did not end in some other way, which
            // would make the checks below meaningless.
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

            eng::LogCapture log;
            auto prefs = eng::open_prefs(dir);
            ASSERT_TRUE(prefs->is_persistent());
            EXPECT_FALSE(log.contains("damaged"));
            const int levels = prefs->get_int("TotalLevels", 1);
            EXPECT_EQ(levels, point == AfterCommit ? before + 1 : before);
            // Before the first commit the keys do not exist and the level above is only the
            // default, so the formulas do not apply. In that case the other two keys must be
            // missing as well.
            if (prefs->has_key("TotalLevels")) {
                EXPECT_EQ(prefs->get_int("lastLevelUnlock"), levels + 2);
                EXPECT_EQ(prefs->get_int("totalCoins"), levels * 100);
            } else {
                EXPECT_FALSE(prefs->has_key("totalCoins"));
                EXPECT_FALSE(prefs->has_key("lastLevelUnlock"));
            }
        }
    }
    eng::log_set_level(eng::LogLevel::Info);
}

// Kills at moments the child does not choose land inside the commit itself too.
TEST(TransactionCrashSafety, KillsAtRandomMomentsNeverSplitAWin) {
    TempDir root;
    eng::log_set_level(eng::LogLevel::Warn);
    // The fixed seed repeats the same waiting counts in every run; the exact moment of each kill
    // still depends on the scheduler.
    std::mt19937 rng(0x77);
    const fs::path dir = root.path() / "store";
    // The last level the child reported as committed, carried over all rounds because they share
    // one store.
    int confirmed = 0;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            eng::log_set_stderr(false);
            auto prefs = eng::open_prefs(dir);
            // Goes on from the last committed level and keeps winning until the parent kills it.
            for (int n = prefs->get_int("TotalLevels", 1) + 1;; ++n) {
                prefs->transaction([&] {
                    prefs->set_int("totalCoins", n * 100);
                    prefs->set_int("TotalLevels", n);
                    prefs->set_int("lastLevelUnlock", n + 2);
                });
                // Sent only after transaction() has returned, so a number in the pipe stands for a
                // finished commit. An int is small enough for the pipe to take it in one piece.
                if (::write(fds[1], &n, sizeof n) != static_cast<ssize_t>(sizeof n)) break;
            }
            ::_exit(0);
        }
        ::close(fds[1]);
        // How many reports to wait for before the kill. With 0 the child may die before it has
        // even opened the store.
        const int wait_for = std::uniform_int_distribution<int>(0, 30)(rng);
        int n = 0;
        for (int seen = 0; seen < wait_for && ::read(fds[0], &n, sizeof n) == sizeof n; ++seen)
            confirmed = n;
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // Collects the reports sent between the last read and the kill. The loop ends because the
        // parent has closed its own write end and the child is dead, so read() returns 0 once the
        // pipe is empty.
        while (::read(fds[0], &n, sizeof n) == sizeof n)
            confirmed = n;
        ::close(fds[0]);

        auto prefs = eng::open_prefs(dir);
        const int levels = prefs->get_int("TotalLevels", 1);
        // The stored level may be ahead of the reports, since a kill can fall between the commit
        // and the write to the pipe. It must not be behind them.
        EXPECT_GE(levels, confirmed) << "a committed win was lost";
        if (prefs->has_key("TotalLevels")) {
            EXPECT_EQ(prefs->get_int("lastLevelUnlock"), levels + 2);
            EXPECT_EQ(prefs->get_int("totalCoins"), levels * 100);
        }
    }
    eng::log_set_level(eng::LogLevel::Info);
}

} // namespace
