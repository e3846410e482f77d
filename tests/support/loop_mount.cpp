/*
 * Makes a file-system image, mounts it through shell commands and undoes both in the destructor.
 * The constructor does not throw on a failed step; it records a reason and stops, and an empty
 * reason is what marks the folder as mounted.
 */
#include "support/loop_mount.hpp"

#include <cstdlib>
#include <filesystem>

#include <sys/mount.h>

#include "support/tmpfs_mount.hpp"

namespace larkhold::testing {

namespace {

// Runs a shell command quietly; true when it exited 0.
bool run_quietly(const std::string& command) {
    // The sbin folders are added because mkfs and mount often live there, outside an ordinary
    // user's PATH.
    return std::system(("PATH=\"$PATH:/usr/sbin:/sbin\"; " + command + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace

LoopMount::LoopMount(const std::string& folder, const std::string& fs_type) : folder_(folder), image_(folder + ".img") {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // This has to come before the mount, which would otherwise show up outside the test process.
    reason_ = private_mount_namespace();
    if (!reason_.empty()) {
        reason_ = "cannot loop-mount an image: " + reason_;
        return;
    }
    const std::string quoted_image = "'" + image_ + "'";
    if (!run_quietly("command -v mkfs." + fs_type)) {
        reason_ = "mkfs." + fs_type + " is not installed";
        return;
    }
    if (!run_quietly("truncate -s 16M " + quoted_image + " && mkfs." + fs_type + " " + quoted_image)) {
        reason_ = "mkfs." + fs_type + " failed";
        return;
    }
    // mount(8) finds a free loop device and lets it go at the unmount.
    if (!run_quietly("mount -t " + fs_type + " -o loop " + quoted_image + " '" + folder + "'"))
        reason_ = "cannot loop-mount a " + fs_type + " image here (no loop devices or no driver)";
}

LoopMount::~LoopMount() {
    // A plain unmount fails while something still uses the folder; the lazy one then detaches it
    // at once.
    if (mounted() && ::umount2(folder_.c_str(), 0) != 0) ::umount2(folder_.c_str(), MNT_DETACH);
    std::error_code ec;
    std::filesystem::remove(image_, ec);
}

}  // namespace larkhold::testing
