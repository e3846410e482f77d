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
    std::string label;       // "{label} ({mount point})" or "Local Disk ({mount point})"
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
    std::function<SpaceInfo(const std::string&)> space = query_space;
};

// The drives among the mounts, ordered by mount point.
std::vector<DriveInfo> drives_from_mounts(const std::vector<MountInfo>& mounts, const DriveFacts& facts);

// The drives of this system; never fails (an unreadable table gives none).
std::vector<DriveInfo> list_drives();

}  // namespace larkhold
