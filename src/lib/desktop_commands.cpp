// Commands that hand something over to the desktop around the program.
#include "lib/command_modules.hpp"
#include "platform/trash.hpp"

namespace larkhold {

namespace {

// Shows the trash in the file manager, so the user can restore what the
// pages deleted; rejects with the reason when nothing can show it.
Answer open_recycle_bin(CommandCall&) {
    if (auto failure = platform::open_trash_window()) return Answer::error(*failure);
    return Answer::null();
}

}  // namespace

void add_desktop_commands(CommandList& list) { list.push_back({"open_recycle_bin", RunKind::Sync, open_recycle_bin}); }

}  // namespace larkhold
