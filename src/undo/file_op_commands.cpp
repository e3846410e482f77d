/*
 * Registers the commands for deleting, renaming, batch renaming and thumbnails. Each handler reads
 * its arguments from the call, runs the operation and answers with JSON. Failures of single items
 * travel inside that JSON, so a partly failed batch still gives a normal answer with its count and
 * errors.
 */
#include "lib/command_modules.hpp"
#include "undo/batch_rename.hpp"
#include "undo/file_ops.hpp"
#include "undo/thumbnail.hpp"

namespace larkhold {

namespace {

// Serves files and folders alike: the paths go to the trash with no check here of which kind they
// are.
Answer delete_command(CommandCall& call) {
    return Answer::json(delete_result_json(send_to_recycle_bin(call.arg<std::vector<std::string>>("paths"))));
}

}  // namespace

void add_file_op_commands(CommandList& list) {
    list.push_back({"delete_files", RunKind::Sync, delete_command});
    list.push_back({"delete_folders", RunKind::Sync, delete_command});
    list.push_back({"rename_files", RunKind::Sync, [](CommandCall& call) {
                        auto renames = call.arg<std::vector<RenameEntry>>("renames");
                        // One recorder spans the whole list, so these renames form one batch. It
                        // is finished before the result becomes JSON, because finishing is handed
                        // the error list too.
                        UndoBatchRecorder recorder = rename_recorder(call.app(), "Rename");
                        RenameResult result = rename_paths(renames, &recorder);
                        finish_renames(call.app(), recorder, result);
                        return Answer::json(rename_result_json(result));
                    }});
    list.push_back({"preview_batch_rename", RunKind::Sync, [](CommandCall& call) {
                        auto files = call.arg<std::vector<FileEntry>>("files");
                        auto rule = call.arg<RenameRule>("rule");
                        return Answer::json(rename_previews_json(build_rename_previews(files, rule)));
                    }});
    // Applies the previews as received; the rule is not run again.
    list.push_back({"apply_batch_rename", RunKind::Sync, [](CommandCall& call) {
                        auto previews = call.arg<std::vector<RenamePreviewItem>>("previews");
                        return Answer::json(rename_result_json(apply_batch_rename(call.app(), previews)));
                    }});
    list.push_back({"get_thumbnail", RunKind::Sync, [](CommandCall& call) {
                        auto path = call.path_arg("path");
                        auto max_px = call.arg<std::uint32_t>("maxPx");
                        auto url = get_thumbnail(path, max_px);
                        // Having no thumbnail is answered with null, not with an error.
                        if (!url) return Answer::null();
                        std::string json;
                        append_json_string(json, *url);
                        return Answer::json(std::move(json));
                    }});
}

}  // namespace larkhold
