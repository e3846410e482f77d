#include "hasher/duplicate_finder.hpp"
#include "lib/command_modules.hpp"

namespace larkhold {

namespace {

// Runs on the blocking pool: copies the cached list, searches it and tells
// the page how many groups there are before the command answers.
Answer find_duplicates_task(CommandCall& call) {
    std::vector<FileEntry> files = call.cache().snapshot();
    std::vector<DuplicateGroup> groups = find_duplicate_groups(files, call.app());
    call.emit("duplicates_done", std::to_string(groups.size()));
    return Answer::json(duplicate_groups_json(groups));
}

}  // namespace

void add_duplicate_commands(CommandList& list) {
    list.push_back({"find_duplicates", RunKind::TaskPool, find_duplicates_task});
}

}  // namespace larkhold
