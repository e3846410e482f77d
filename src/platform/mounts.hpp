#pragma once
// Mounted file systems and the facts a drive list needs about them: the
// mount table, the block device behind a mount, and the space on it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace larkhold {

// One line of /proc/self/mountinfo.
struct MountInfo {
    std::uint64_t id = 0;  // the kernel's mount id
    unsigned major = 0;
    unsigned minor = 0;
    std::string root;         // the folder of the source that is mounted ("/" for all of it)
    std::string mount_point;  // with the kernel's \ooo escapes decoded
    std::string fs_type;
    std::string source;   // "/dev/sda1", "server:/export", "tmpfs", ...
    std::string options;  // the mount's options and the file system's, joined by a comma
};

// Parses mountinfo text; lines that do not read are skipped.
std::vector<MountInfo> parse_mountinfo(std::string_view text);
// The mount table of this process; "" when it cannot be read.
std::string read_mountinfo();

struct BlockDeviceFacts {
    bool removable = false;  // the kernel marks the disk removable
    bool optical = false;    // a CD/DVD/BD drive
    std::string label;       // volume label, "" when none is known
};

// Looks the mount's block device up in sysfs, /dev/disk/by-label and, for
// the label, libblkid. A mount without a block device gives the defaults.
BlockDeviceFacts block_device_facts(const MountInfo& mount);

// The name GIO gives the mount at `mount_point` when its file system has no
// label: the mount point's folder name, its own name for "/". "" when GIO
// does not know the mount.
std::string desktop_mount_name(const std::string& mount_point);

struct SpaceInfo {
    std::uint64_t total_bytes = 0;
    std::uint64_t free_bytes = 0;  // all free blocks, also those kept for root
};

// statvfs of the path; zeros when it fails, or when it has not answered
// within a couple of seconds (a network share whose server is gone blocks
// statvfs for as long as the mount waits for it).
SpaceInfo query_space(const std::string& path);

// Which mount the file behind `fd` lies on: the kernel's mount id, or the
// device number where the kernel reports no mount id. Equal answers mean
// the same mounted file system. Nothing when the query fails.
std::optional<std::uint64_t> mount_id_of(int fd);

// The line of this process's mount table for the mount that holds the item
// behind `fd`: by mount id, or by device number on kernels that report no
// mount id (the last mount of the device, the one that is seen). Nothing
// when the table cannot be read or has no such line.
std::optional<MountInfo> mount_of(int fd);

// Opens `name` inside the folder `parent_fd` like openat with `flags`, but
// only when it lies on the same mount as that folder; otherwise fails with
// EXDEV. Walks use it so that they never wander onto another file system
// (another drive, or /proc and /sys below "/").
int open_on_same_mount(int parent_fd, const char* name, int flags);

}  // namespace larkhold
