#pragma once
// The drives the Home page offers to scan: the mounted file systems a user
// would look into, each with a label, a kind and its space.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/mounts.hpp"

namespace larkhold {

struct DriveInfo {
    std::string path;        // the mount point
    std::string label;       // "{name} ({mount point})", the name as drive_name gives it
    std::string drive_type;  // "removable", "fixed", "network", "cdrom" or "ramdisk"
    std::uint64_t total_bytes = 0;
    std::uint64_t free_bytes = 0;
    std::uint64_t used_bytes = 0;
};

std::string drives_json(const std::vector<DriveInfo>& drives);

// What the drive list asks of the system about each mount; tests give
// their own answers.
struct DriveFacts {
    std::function<BlockDeviceFacts(const MountInfo&)> device = block_device_facts;
    std::function<std::string(const std::string&)> desktop_name = desktop_mount_name;
    std::function<SpaceInfo(const std::string&)> space = query_space;
};

// The name the Linux desktop shows for a mount: the file system's label,
// else the desktop's own name for the mount (GIO's: the folder's name),
// else the mount point's last folder name, "File System" for "/".
std::string drive_name(const std::string& label, const std::string& desktop_name, const std::string& mount_point);

// The drives among the mounts, ordered by mount point.
std::vector<DriveInfo> drives_from_mounts(const std::vector<MountInfo>& mounts, const DriveFacts& facts);

// The drives of this system; never fails (an unreadable table gives none).
std::vector<DriveInfo> list_drives();

}  // namespace larkhold
