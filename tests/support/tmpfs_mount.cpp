#include "support/tmpfs_mount.hpp"

#include <cerrno>
#include <cstring>

#include <sys/mount.h>

#include "support/temp_dir.hpp"

namespace larkhold::testing {

TmpfsMount::TmpfsMount(std::string folder) : folder_(std::move(folder)) {
    make_dirs(folder_);
    if (::mount("tmpfs", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64m") != 0)
        refused_ = std::string("mounting a tmpfs was refused: ") + std::strerror(errno);
}

TmpfsMount::~TmpfsMount() {
    if (mounted()) ::umount2(folder_.c_str(), MNT_DETACH);
}

}  // namespace larkhold::testing
