#pragma once
// A fresh folder under the system's temporary folder, removed with
// everything in it when the object goes.
#include <string>

namespace larkhold::testing {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // path() joined with a relative path.
    std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }

private:
    std::string path_;
};

// Writes `content` to `path`, creating missing parent folders.
void write_file(const std::string& path, const std::string& content);
std::string read_file(const std::string& path);
void make_dirs(const std::string& path);
bool exists(const std::string& path);
// Sets a file's modification time (seconds since 1970, may be negative).
void set_mtime(const std::string& path, long long seconds);
// True when the process can read anything regardless of permissions (root).
bool can_bypass_permissions();

}  // namespace larkhold::testing
