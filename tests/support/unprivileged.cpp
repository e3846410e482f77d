/*
 * Runs work in a forked child that gives up root first, and reports back through the child's exit
 * status alone. Nothing the work changes in memory reaches the parent, and a child killed by a
 * signal counts as failed.
 */
#include "support/unprivileged.hpp"

#include <filesystem>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace larkhold::testing {

void become_unprivileged() {
    // The order matters: after setuid the process would no longer have the right to drop its
    // groups or change its group id.
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kUnprivilegedId) != 0 || ::setuid(kUnprivilegedId) != 0))
        ::_exit(4);
}

bool run_unprivileged(const std::function<void()>& work) {
    const pid_t child = ::fork();
    if (child < 0) return false;
    // The child leaves through _exit, so it runs no exit handlers and flushes no buffers inherited
    // from the parent.
    if (child == 0) {
        become_unprivileged();
        work();
        ::_exit(0);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void give_to_unprivileged(const std::string& top, const std::string& except) {
    // lchown changes a link itself, not the file it points to, which may lie outside `top`.
    for (const auto& e : std::filesystem::recursive_directory_iterator(top))
        if (e.path() != except) (void)!::lchown(e.path().c_str(), kUnprivilegedId, kUnprivilegedId);
    (void)!::chown(top.c_str(), kUnprivilegedId, kUnprivilegedId);
}

std::string unprivileged_user_cannot_use(const std::string& folder) {
    const bool can = run_unprivileged([&] {
        if (::access(folder.c_str(), W_OK | X_OK) != 0) ::_exit(1);
    });
    return can ? "" : "an unprivileged process cannot reach " + folder;
}

}  // namespace larkhold::testing
