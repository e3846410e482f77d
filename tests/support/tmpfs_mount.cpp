/*
 * Mounts a tmpfs on a folder, or binds a folder read-only onto itself, in a mount namespace
 * private to the process. Both constructors first call private_mount_namespace() and put a failure
 * into reason_ instead of throwing, so a caller has to check mounted() before relying on the
 * mount. The destructors detach the mount lazily, so a file still open in it does not make the
 * unmount fail as busy.
 */
#include "support/tmpfs_mount.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <sched.h>
#include <sys/mount.h>

namespace larkhold::testing {

std::string private_mount_namespace() {
    // Set on the first call and kept: a second mount does not unshare again, and an early failure
    // is reported again to later callers.
    static const std::string reason = []() -> std::string {
        if (::unshare(CLONE_NEWNS) != 0) return std::string("unshare(CLONE_NEWNS): ") + std::strerror(errno);
        // A new namespace keeps the propagation settings of the old one, so under a shared / the
        // mounts made here would otherwise spread back out.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return std::string("making / private: ") + std::strerror(errno);
        return "";
    }();
    return reason;
}

TmpfsMount::TmpfsMount(const std::string& folder, Access access, const std::string& size) : folder_(folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    reason_ = private_mount_namespace();
    if (!reason_.empty()) {
        reason_ = "cannot mount a tmpfs: " + reason_;
        return;
    }
    const unsigned long flags = access == Access::read_only ? MS_RDONLY : 0;
    const std::string options = "size=" + size;
    if (::mount("tmpfs", folder.c_str(), "tmpfs", flags, options.c_str()) != 0)
        reason_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
}

TmpfsMount::~TmpfsMount() {
    if (mounted()) ::umount2(folder_.c_str(), MNT_DETACH);
}

ReadOnlyBindMount::ReadOnlyBindMount(const std::string& folder) : folder_(folder) {
    reason_ = private_mount_namespace();
    if (!reason_.empty()) {
        reason_ = "cannot bind a folder read-only: " + reason_;
        return;
    }
    if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        reason_ = std::string("cannot bind a folder onto itself: ") + std::strerror(errno);
        return;
    }
    // Set before the remount: should that fail, mounted() is false but the bind still has to be
    // undone.
    bound_ = true;
    // A bind mount takes the read-only flag only when remounted.
    if (::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
        reason_ = std::string("cannot make a bind mount read-only: ") + std::strerror(errno);
}

ReadOnlyBindMount::~ReadOnlyBindMount() {
    if (bound_) ::umount2(folder_.c_str(), MNT_DETACH);
}

}  // namespace larkhold::testing
