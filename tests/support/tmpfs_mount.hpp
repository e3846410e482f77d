#pragma once
// A small tmpfs mounted on a folder for the length of a test, for walks that
// must stay on the file system they started on. Mounting needs root (or a
// mount namespace of one's own); where it is refused the test skips.
#include <string>

namespace larkhold::testing {

class TmpfsMount {
public:
    // Creates `folder` (and its parents) and mounts a fresh tmpfs on it.
    explicit TmpfsMount(std::string folder);
    // Unmounts, so the temporary folder around it can be removed.
    ~TmpfsMount();
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    bool mounted() const { return refused_.empty(); }
    // Why mounting failed, for the test's skip message.
    const std::string& refused() const { return refused_; }

private:
    std::string folder_;
    std::string refused_;
};

}  // namespace larkhold::testing
