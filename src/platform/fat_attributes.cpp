#include "platform/fat_attributes.hpp"

#include <fcntl.h>
#include <linux/magic.h>
#include <linux/msdos_fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace larkhold::platform {

namespace {

bool set_bits(int fd, std::uint32_t bits) { return ::ioctl(fd, FAT_IOCTL_SET_ATTRIBUTES, &bits) == 0; }

}  // namespace

bool set_fat_attributes(const std::string& path, std::uint32_t attributes) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    struct statfs fs{};
    struct stat before{};
    bool done = false;
    if (::fstatfs(fd, &fs) == 0 && fs.f_type == MSDOS_SUPER_MAGIC && ::fstat(fd, &before) == 0) {
        done = set_bits(fd, attributes);
        struct stat after{};
        // On FAT the read-only bit of a folder only marks it for Windows,
        // unless the mount says otherwise: never lose write access here.
        if (done && (attributes & fat_read_only) && (before.st_mode & S_IWUSR) && ::fstat(fd, &after) == 0 &&
            !(after.st_mode & S_IWUSR))
            done = set_bits(fd, attributes & ~std::uint32_t{fat_read_only});
    }
    ::close(fd);
    return done;
}

}  // namespace larkhold::platform
