// DataDirLock: one running copy of the game per data directory.
//
// What it does: holds an exclusive lock on `<data_dir>/lock` for as long as the object lives.
// A second copy of the game on the same directory (another process, or a second boot in this
// one) is refused with a message naming the directory and the `--data-dir` flag, so two copies
// never write the same store and silently undo each other's progress. The lock is the
// operating system's (flock): it goes with the process, so a game that was killed never leaves
// a stale lock behind. The file holds the owner's process id, for the message only.
//
// What it does not do: no waiting for the lock, no lock over a network file system that does
// not support flock (there the lock is skipped, and that is logged).
//
//   std::string error;
//   auto lock = eng::DataDirLock::acquire(data_dir, error);
//   if (!lock) { print(error); return 1; }       // held until `lock` goes
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace eng {

class DataDirLock {
public:
    // The lock on `data_dir` (created when missing). Null, with `error` set, only when another
    // holder has it. A directory where no lock file can be made (read-only, or no flock)
    // gives a lock that holds nothing, with a log_warn: such a directory's store cannot be
    // written either.
    static std::unique_ptr<DataDirLock> acquire(const std::filesystem::path& data_dir,
                                                std::string& error);

    ~DataDirLock();
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

    // False for the lock that holds nothing.
    bool held() const { return fd_ >= 0; }
    const std::filesystem::path& file() const { return file_; }

private:
    DataDirLock(std::filesystem::path file, int fd) : file_(std::move(file)), fd_(fd) {}
    std::filesystem::path file_;
    int fd_ = -1;
};

} // namespace eng
