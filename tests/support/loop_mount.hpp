#pragma once
// A small file-system image made and loop-mounted on a folder for the length
// of a test, in the test process's own mount namespace (see TmpfsMount):
// a real vfat or ext4 mount. Needs root, the file system's mkfs and the
// kernel's driver; where any is missing, reason() says why and the test
// skips.
#include <string>

namespace larkhold::testing {

class LoopMount {
public:
    // Makes an image of `fs_type` ("vfat", "ext4") beside `folder` and mounts
    // it on `folder` (created when missing).
    LoopMount(const std::string& folder, const std::string& fs_type);
    ~LoopMount();
    LoopMount(const LoopMount&) = delete;
    LoopMount& operator=(const LoopMount&) = delete;

    bool mounted() const { return reason_.empty(); }
    const std::string& reason() const { return reason_; }

private:
    std::string folder_;
    std::string image_;
    std::string reason_;
};

}  // namespace larkhold::testing
