/*
 * Turns a file in the data directory into a lock: open or create it, try a non-blocking exclusive
 * flock, then record the process id. Contention gives null and an error text naming the id read
 * from the file. Other open or flock failures give an object with descriptor -1, so the caller can
 * carry on.
 */
#include "engine/prefs/data_dir_lock.h"

#include "engine/core/log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

namespace eng {
namespace {

// The process id the holder wrote, or empty; read for the message only.
std::string holder_pid(int fd) {
    char text[32] = {};
    // Reads at most 31 bytes; a holder that has locked but not yet written can leave this empty,
    // which gives no id.
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) return {};
    std::string pid(text, static_cast<std::size_t>(n));
    while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' '))
        pid.pop_back();
    for (char c : pid)
        if (c < '0' || c > '9') return {};
    return pid;
}

} // namespace

std::unique_ptr<DataDirLock> DataDirLock::acquire(const std::filesystem::path& data_dir,
                                                  std::string& error) {
    std::error_code ec;
    // The result goes unchecked: without the directory, the open below fails and takes the warning
    // path.
    std::filesystem::create_directories(data_dir, ec);
    std::filesystem::path file = data_dir / "lock";
    // Close-on-exec: a program the game starts (a browser for a link) must not inherit it.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        log_warn("data directory ", data_dir, ": cannot create the lock file (",
                 std::strerror(errno), "); another copy of the game could use it at the same time");
        return std::unique_ptr<DataDirLock>(new DataDirLock(std::move(file), -1));
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, because close and logging may change errno.
        const int why = errno;
        if (why == EWOULDBLOCK) {
            const std::string pid = holder_pid(fd);
            ::close(fd);
            error = "the data directory " + data_dir.string() +
                    " is in use by another copy of the game" +
                    (pid.empty() ? std::string() : " (process " + pid + ")") +
                    "; close that one, or start this one on a directory of its own with "
                    "--data-dir DIR";
            return nullptr;
        }
        ::close(fd);
        log_warn("data directory ", data_dir, ": cannot lock ", file, " (", std::strerror(why),
                 "); another copy of the game could use it at the same time");
        return std::unique_ptr<DataDirLock>(new DataDirLock(std::move(file), -1));
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    // Written only once the lock is won, so a refused copy leaves the holder's id alone. Without
    // truncation, "123\n" over "98765\n" would read "123\n5\n", which holder_pid rejects. A
    // failure here costs only the message.
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) < 0)
        log_debug("data directory ", data_dir, ": cannot write the process id into ", file);
    return std::unique_ptr<DataDirLock>(new DataDirLock(std::move(file), fd));
}

DataDirLock::~DataDirLock() {
    // Closing the descriptor releases the lock; the file stays, it holds nothing of value.
    if (fd_ >= 0) ::close(fd_);
}

} // namespace eng
