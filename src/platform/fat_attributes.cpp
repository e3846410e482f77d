/*
 * Sets DOS attribute bits through an ioctl, after dropping those that the mount's options would
 * turn into a lock on the item. The file system check, the mount lookup and the change all use one
 * open descriptor, so they concern the same item even if its path is renamed meanwhile.
 */
#include "platform/fat_attributes.hpp"

#include <fcntl.h>
#include <linux/magic.h>
#include <linux/msdos_fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "platform/mounts.hpp"

namespace larkhold::platform {

namespace {

bool has_option(std::string_view options, std::string_view name) {
    while (!options.empty()) {
        std::size_t comma = options.find(',');
        // Whole entries are compared, so "ro" does not match "rodir"; without a comma the rest is
        // the last entry.
        if (options.substr(0, comma) == name) return true;
        if (comma == std::string_view::npos) break;
        options.remove_prefix(comma + 1);
    }
    return false;
}

}  // namespace

std::uint32_t fat_bits_safe_for_mount(std::uint32_t attributes, bool is_folder, std::string_view mount_options) {
    if (has_option(mount_options, "sys_immutable")) attributes &= ~std::uint32_t{fat_system};
    // A folder asked for 0x07 under "rodir" alone keeps 0x06.
    if (is_folder && has_option(mount_options, "rodir")) attributes &= ~std::uint32_t{fat_read_only};
    return attributes;
}

bool set_fat_attributes(const std::string& path, std::uint32_t attributes) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    struct statfs fs {};
    struct stat st {};
    bool done = false;
    if (::fstatfs(fd, &fs) == 0 && fs.f_type == MSDOS_SUPER_MAGIC && ::fstat(fd, &st) == 0) {
        std::optional<MountInfo> mount = mount_of(fd);
        std::uint32_t bits = fat_bits_safe_for_mount(attributes, S_ISDIR(st.st_mode), mount ? mount->options : "");
        done = ::ioctl(fd, FAT_IOCTL_SET_ATTRIBUTES, &bits) == 0;
    }
    ::close(fd);
    return done;
}

}  // namespace larkhold::platform
