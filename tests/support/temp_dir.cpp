/*
 * Gives tests a scratch folder that vanishes with its object, and small file helpers. The setup
 * helpers throw on failure, so a broken fixture ends the test early; the destructor ignores errors
 * instead.
 */
#include "support/temp_dir.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace larkhold::testing {

TempDir::TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "larkhold-test-XXXXXX").string();
    // mkdtemp replaces the six X in place, so it needs a writable buffer, which then holds the
    // real path.
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // Make unreadable fixtures removable again before removing them.
    for (auto it = fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Both is_directory and chmod follow links, so without the symlink check a link could
        // change a folder outside the tree. The mode is set before the iterator steps into the
        // folder.
        if (it->is_directory(ec) && !it->is_symlink(ec)) ::chmod(it->path().c_str(), 0755);
    }
    ::chmod(path_.c_str(), 0755);
    fs::remove_all(path_, ec);
}

void make_dirs(const std::string& path) { fs::create_directories(path); }

void write_file(const std::string& path, const std::string& content) {
    fs::path p(path);
    if (p.has_parent_path()) fs::create_directories(p.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + path);
    out << content;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Looks at the entry itself, so a dangling symlink counts as existing.
bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

void set_mtime(const std::string& path, long long seconds) {
    struct timespec times[2];
    // Sets the access time as well, and on a symlink changes the link, not its target.
    times[0].tv_sec = seconds;
    times[0].tv_nsec = 0;
    times[1] = times[0];
    if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
        throw std::runtime_error("utimensat failed for " + path);
}

// Root ignores permission bits, so a fixture made unreadable stays readable for it.
bool can_bypass_permissions() { return ::geteuid() == 0; }

}  // namespace larkhold::testing
