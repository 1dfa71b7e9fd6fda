/*
 * Checks that a data directory has one holder at a time and that the lock ends with its holder,
 * whether released or killed. Acquiring has three outcomes: a held lock, null with an error text
 * when someone else holds it, or a lock object that is not held when the file cannot be created.
 */
#include "engine/prefs/data_dir_lock.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace {

using test_support::TempDir;

TEST(DataDirLock, ASecondHolderIsRefusedWithTheDirectoryAndTheFlagNamed) {
    TempDir dir;
    std::string error;
    auto first = eng::DataDirLock::acquire(dir.path(), error);
    ASSERT_TRUE(first && first->held()) << error;

    // Refused even within the same process, so ownership must belong to the lock object and not to
    // the process.
    EXPECT_EQ(eng::DataDirLock::acquire(dir.path(), error), nullptr);
    EXPECT_NE(error.find(dir.path().string()), std::string::npos) << error;
    EXPECT_NE(error.find("--data-dir"), std::string::npos) << error;
    EXPECT_NE(error.find("process " + std::to_string(::getpid())), std::string::npos) << error;

    first.reset();
    error.clear();
    EXPECT_NE(eng::DataDirLock::acquire(dir.path(), error), nullptr) << error;
}

TEST(DataDirLock, AKilledHolderLeavesNoStaleLock) {
    TempDir dir;
    // The child reports through this pipe once it has tried to lock; without it the parent could
    // try first and win.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::string error;
        auto lock = eng::DataDirLock::acquire(dir.path(), error);
        const char held = lock ? 'y' : 'n';
        (void)::write(ready[1], &held, 1);
        ::pause(); // until killed
        ::_exit(0);
    }
    ::close(ready[1]);
    // The parent's write end is already closed, so if the child dies early the read returns 0
    // instead of blocking.
    char held = 0;
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(held, 'y');
    std::string error;
    EXPECT_EQ(eng::DataDirLock::acquire(dir.path(), error), nullptr) << "the child holds it";

    ::kill(pid, SIGKILL);
    int status = 0;
    // Waits until the child is really gone, since kill only sends the signal. SIGKILL runs no
    // destructors, so the release comes from the system.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    error.clear();
    auto after = eng::DataDirLock::acquire(dir.path(), error);
    EXPECT_TRUE(after && after->held()) << error;
}

TEST(DataDirLock, ADirectoryWithoutRoomForTheFileIsNotRefused) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    TempDir dir;
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read |
                                                 std::filesystem::perms::owner_exec);
    std::string error;
    auto lock = eng::DataDirLock::acquire(dir.path(), error);
    // Restored before the assertions, which may return early, so that the temporary directory can
    // still be removed.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
    ASSERT_NE(lock, nullptr) << error;
    EXPECT_FALSE(lock->held());
}

} // namespace
