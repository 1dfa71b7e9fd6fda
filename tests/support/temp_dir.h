// Test support: a fresh, empty directory under the system temp folder for one test, removed
// with everything in it when the test ends.
//
//   test_support::TempDir dir;
//   dir.write("recipe.json", "{}");
//   load_folder(dir.path().string());
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace test_support {

class TempDir {
public:
    TempDir() {
        // The process id keeps parallel test processes apart, the counter the directories of
        // one process.
        static std::atomic<int> counter{0};
        path_ = std::filesystem::temp_directory_path() /
                ("sniper-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The path of a file in the directory.
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    // Writes `bytes` to a file in the directory, replacing it.
    void write(const std::string& name, const std::string& bytes) const;

private:
    std::filesystem::path path_;
};

inline void write_file(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void TempDir::write(const std::string& name, const std::string& bytes) const {
    write_file(path_ / name, bytes);
}

} // namespace test_support
