#pragma once
// A small tmpfs mounted on a folder for the length of a test: a second file
// system (moves across file systems) or a read-only one (failed writes even
// as root); or a folder bound read-only onto itself, keeping what it holds
// (a write-protected card or share). The mount is made in a mount namespace of the test process's
// own, so other processes never see it and a crashed test leaves nothing
// mounted. Mounting needs root; where it is refused, reason() says why and
// the test skips.
#include <string>

namespace larkhold::testing {

// Moves this process into a mount namespace of its own, once; "" or why not.
std::string private_mount_namespace();

class TmpfsMount {
public:
    enum class Access { read_write, read_only };

    // Mounts a tmpfs of `size` ("64m", "1m") on `folder` (created when missing).
    explicit TmpfsMount(const std::string& folder, Access access = Access::read_write, const std::string& size = "64m");
    ~TmpfsMount();
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    bool mounted() const { return reason_.empty(); }
    const std::string& reason() const { return reason_; }
    const std::string& path() const { return folder_; }

private:
    std::string folder_;
    std::string reason_;
};

// `folder` (existing, with its content) made read-only for the length of a
// test by binding it onto itself: a mount of its own, so moves out of it
// cross mounts, and nothing in it can be removed, even by root.
class ReadOnlyBindMount {
public:
    explicit ReadOnlyBindMount(const std::string& folder);
    ~ReadOnlyBindMount();
    ReadOnlyBindMount(const ReadOnlyBindMount&) = delete;
    ReadOnlyBindMount& operator=(const ReadOnlyBindMount&) = delete;

    bool mounted() const { return reason_.empty(); }
    const std::string& reason() const { return reason_; }

private:
    std::string folder_;
    std::string reason_;
    bool bound_ = false;
};

}  // namespace larkhold::testing
