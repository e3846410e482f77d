#pragma once
// A scratch folder on another file system than the temporary folder, for
// moves that must cross file systems. /dev/shm is a tmpfs on most Linux
// systems; without one the test that needs it is skipped.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <sys/stat.h>

namespace larkhold::testing {

class OtherFileSystemDir {
public:
    // `near` is a path on the first file system.
    explicit OtherFileSystemDir(const std::string& near) {
        struct stat a {
        }, b{};
        if (::stat(near.c_str(), &a) != 0 || ::stat("/dev/shm", &b) != 0 || a.st_dev == b.st_dev) return;
        std::string tmpl = "/dev/shm/larkhold-test-XXXXXX";
        if (::mkdtemp(tmpl.data())) path_ = tmpl;
    }
    ~OtherFileSystemDir() {
        std::error_code ec;
        if (path_) std::filesystem::remove_all(*path_, ec);
    }
    OtherFileSystemDir(const OtherFileSystemDir&) = delete;
    OtherFileSystemDir& operator=(const OtherFileSystemDir&) = delete;

    // nullopt when no second file system is at hand.
    const std::optional<std::string>& path() const { return path_; }

private:
    std::optional<std::string> path_;
};

}  // namespace larkhold::testing
