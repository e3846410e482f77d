#include "hasher/duplicate_finder.hpp"
#include "lib/command_modules.hpp"

namespace larkhold {

namespace {

// Runs on the blocking pool: searches the cached list (held, not copied: a
// scan replaces it whole and never edits it) and tells the page how many
// groups there are before the command answers.
Answer find_duplicates_task(CommandCall& call) {
    const ScanCache::FileList files = call.cache().files();
    std::vector<DuplicateGroup> groups = find_duplicate_groups(*files, call.app());
    call.emit("duplicates_done", std::to_string(groups.size()));
    return Answer::json(duplicate_groups_json(groups));
}

}  // namespace

void add_duplicate_commands(CommandList& list) {
    list.push_back({"find_duplicates", RunKind::TaskPool, find_duplicates_task});
}

}  // namespace larkhold
