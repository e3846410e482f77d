#pragma once
// The native dialogs the window has open right now, each with what
// dismissing it means (its caller hears "cancelled", the dialog goes away).
// Closing the window dismisses them all, so nothing stays waiting for an
// answer that no one can give once the main loop has stopped. Main thread only.
#include <cstdint>
#include <functional>
#include <map>

namespace larkhold::shell {

class OpenDialogs {
public:
    using Dismiss = std::function<void()>;

    // Registers an open dialog; the id is for remove().
    std::uint64_t add(Dismiss dismiss);
    // The dialog was answered by the user and is gone.
    void remove(std::uint64_t id);
    // Dismisses every dialog still open, newest first, each once.
    void dismiss_all();
    bool empty() const { return open_.empty(); }

private:
    std::uint64_t next_id_ = 1;
    std::map<std::uint64_t, Dismiss> open_;
};

}  // namespace larkhold::shell
