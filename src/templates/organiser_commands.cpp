/*
 * Connects the organiser commands to the functions that do their work. Each handler reads its
 * arguments by name from the call, runs the task and wraps the outcome in an Answer;
 * add_organiser_commands lists the handlers under their command names. Moving, routing and
 * creating folders report trouble with single items inside a normal answer, while a theme that
 * fails is answered as an error.
 */
#include "lib/command_modules.hpp"
#include "lib/data_dir.hpp"
#include "templates/folder_theme.hpp"
#include "templates/smart_move.hpp"
#include "templates/template_routing.hpp"

namespace larkhold {

namespace {

Answer smart_move_command(CommandCall& call) {
    auto rules = call.arg<std::vector<MoveRule>>("rules");
    auto dry_run = call.arg<bool>("dryRun");
    const std::string data_dir = resolve_data_dir(call.app());
    return Answer::json(smart_move_task(data_dir, rules, dry_run, call.cache(), call.app()).to_json());
}

Answer apply_template_with_routing_command(CommandCall& call) {
    auto base = call.path_arg("base");
    auto source = call.arg<PathTextOrEmpty>("source").value;  // "" routes nothing
    auto folders = call.arg<std::vector<TemplateFolder>>("folders");
    auto move_files = call.arg<bool>("moveFiles");
    auto dry_run = call.arg<bool>("dryRun");
    const std::string data_dir = resolve_data_dir(call.app());
    // move_files and dry_run are neighbouring bools, so swapping them would still compile.
    return Answer::json(
        apply_template_task(data_dir, base, source, folders, move_files, dry_run, call.app()).to_json());
}

Answer create_folder_structure_command(CommandCall& call) {
    auto base = call.path_arg("base");
    auto folders = call.arg<std::vector<TemplateFolder>>("folders");
    TemplateApplyResult result;
    // Only these two lists are passed on and sent, so a folder that could not be created shows up
    // beside those that were.
    create_template_folders(base, folders, result.folders_created, result.folder_errors);
    Json answer = {{"created", result.folders_created}, {"errors", result.folder_errors}};
    return Answer::json(answer.dump());
}

Answer apply_folder_theme_command(CommandCall& call) {
    auto path = call.path_arg("path");
    auto emoji = call.arg<std::string>("emoji");
    auto color = call.arg<std::string>("color");
    // An empty array means there is no picture, and the icon is then drawn from the emoji and the
    // colour.
    auto png = call.arg<std::vector<std::uint8_t>>("pngBytes");
    // A theme that could not be written is no success: the page shows why.
    if (auto error = apply_folder_theme_task(path, emoji, color, png)) return Answer::error(*error);
    return Answer::null();
}

}  // namespace

void add_organiser_commands(CommandList& list) {
    list.push_back({"smart_move", RunKind::TaskPool, smart_move_command, {}});
    // This command has its own answer for an abnormal end: a result record in the usual JSON form,
    // which leaves out the error text it is given.
    list.push_back({"apply_template_with_routing", RunKind::TaskPool, apply_template_with_routing_command,
                    [](CommandCall&, const std::string&) { return Answer::json(template_task_panicked().to_json()); }});
    list.push_back({"create_folder_structure", RunKind::Sync, create_folder_structure_command, {}});
    // An abnormal end rejects with its text, as a theme that failed does.
    list.push_back({"apply_folder_theme", RunKind::TaskPool, apply_folder_theme_command, {}});
}

}  // namespace larkhold
