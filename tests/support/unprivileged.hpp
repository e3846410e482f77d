#pragma once
// Child processes that run as an unprivileged user when the tests run as
// root (as CI does), so that permissions stop them as they stop a user.
#include <functional>
#include <string>

#include <sys/types.h>

namespace larkhold::testing {

// The user and group such processes run as ("nobody").
inline constexpr uid_t kUnprivilegedId = 65534;

// Makes the calling (child) process kUnprivilegedId when it is root; one
// that cannot be made so ends with status 4.
void become_unprivileged();

// Runs `work` in a child process, as kUnprivilegedId when this process is
// root; true when the child ended by itself with status 0.
bool run_unprivileged(const std::function<void()>& work);

// Gives `top` and everything under it, but `except`, to kUnprivilegedId.
void give_to_unprivileged(const std::string& top, const std::string& except = "");

// Why such a process cannot create and remove files in `folder` (a folder
// above it that only root may enter, say); "" when it can.
std::string unprivileged_user_cannot_use(const std::string& folder);

}  // namespace larkhold::testing
