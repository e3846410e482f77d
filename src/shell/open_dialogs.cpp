#include "shell/open_dialogs.hpp"

#include <utility>

namespace larkhold::shell {

std::uint64_t OpenDialogs::add(Dismiss dismiss) {
    std::uint64_t id = next_id_++;
    open_.emplace(id, std::move(dismiss));
    return id;
}

void OpenDialogs::remove(std::uint64_t id) { open_.erase(id); }

void OpenDialogs::dismiss_all() {
    // A dismissal may remove itself (or open nothing new): take each out first.
    while (!open_.empty()) {
        auto last = std::prev(open_.end());
        Dismiss dismiss = std::move(last->second);
        open_.erase(last);
        if (dismiss) dismiss();
    }
}

}  // namespace larkhold::shell
