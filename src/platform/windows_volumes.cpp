#include "platform/windows_volumes.hpp"

#include <array>
#include <optional>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "platform/mounts.hpp"

namespace larkhold::platform {

namespace {

// Magic numbers the kernel's own drivers report, for when /proc is missing.
std::string_view type_from_magic(unsigned long magic) {
    switch (magic) {
        case MSDOS_SUPER_MAGIC: return "vfat";
        case 0x2011BAB0: return "exfat";
        case 0x5346544e: return "ntfs";  // the old ntfs driver
        case 0x7366746e: return "ntfs3";
        default: return "";
    }
}

}  // namespace

bool windows_reads_file_system(std::string_view fs_type) {
    // fuseblk: ntfs-3g and exfat-fuse, the usual FUSE drivers of a disk.
    static constexpr std::array<std::string_view, 6> types = {"vfat", "msdos", "exfat", "ntfs", "ntfs3", "fuseblk"};
    for (std::string_view t : types)
        if (fs_type == t) return true;
    return false;
}

bool on_windows_file_system(const std::string& path) {
    int fd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
    if (fd < 0) return false;
    std::string type;
    if (std::optional<MountInfo> mount = mount_of(fd)) {
        type = std::move(mount->fs_type);
    } else if (struct statfs fs{}; ::fstatfs(fd, &fs) == 0) {
        type = type_from_magic(static_cast<unsigned long>(fs.f_type));
    }
    ::close(fd);
    return windows_reads_file_system(type);
}

}  // namespace larkhold::platform
