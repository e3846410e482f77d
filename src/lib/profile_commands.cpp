/*
 * Command handlers that load and save the profile store in the app's data folder and let the user
 * pick a folder. add_profile_commands registers them under the names callers use.
 */
#include "lib/command_modules.hpp"
#include "lib/data_dir.hpp"
#include "lib/json_write.hpp"
#include "lib/profiles.hpp"

namespace larkhold {

namespace {

Answer load_profiles(CommandCall& call) {
    return Answer::json(profile_store_json(load_profile_store(resolve_data_dir(call.app()))));
}

Answer save_profiles(CommandCall& call) {
    auto store = call.arg<ProfileStore>("store");
    // A returned error means the save failed and becomes the answer; success answers null.
    if (auto error = save_profile_store(resolve_data_dir(call.app()), store)) return Answer::error(*error);
    return Answer::null();
}

// Waits (on this task's own thread) until the user has chosen a folder or
// closed the dialog.
Answer pick_folder(CommandCall& call) {
    auto folder = call.app().pick_folder();
    // A closed dialog is answered with null, not an error.
    if (!folder) return Answer::null();
    std::string out;
    append_json_string(out, *folder);
    return Answer::json(std::move(out));
}

}  // namespace

void add_profile_commands(CommandList& list) {
    list.push_back({"load_profiles", RunKind::Sync, load_profiles});
    list.push_back({"save_profiles", RunKind::Sync, save_profiles});
    // Runs as a task because it blocks until the dialog is done.
    list.push_back({"pick_folder", RunKind::Task, pick_folder});
}

}  // namespace larkhold
