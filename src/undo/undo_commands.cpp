/*
 * Binds the page's undo commands to the undo history functions, resolving the data folder anew on
 * each call. The two listings return the history's answer as it is, while commands that change the
 * log share a wrapper that emits the change event after the body. Locking stays inside the history
 * functions.
 */
#include "lib/command_modules.hpp"
#include "lib/data_dir.hpp"
#include "undo/undo_history.hpp"

namespace larkhold {

namespace {

// The three commands that may change the log tell the page afterwards,
// whatever they found, once the lock is released.
CommandSpec changing_command(std::string name, std::function<Answer(CommandCall&, const std::string&)> body) {
    return {std::move(name), RunKind::Sync, [body = std::move(body)](CommandCall& call) {
                const std::string data_dir = resolve_data_dir(call.app());
                Answer answer = body(call, data_dir);
                emit_undo_changed(call.app());
                return answer;
            }};
}

}  // namespace

void add_undo_commands(CommandList& list) {
    list.push_back({"list_undo_history", RunKind::Sync,
                    [](CommandCall& call) { return undo_history_json(resolve_data_dir(call.app())); }});
    list.push_back({"list_undo_batches", RunKind::Sync,
                    [](CommandCall& call) { return undo_batches_json(resolve_data_dir(call.app())); }});
    list.push_back(changing_command("undo_last", [](CommandCall&, const std::string& data_dir) {
        // Failed entries don't make the command fail: with one of three files missing, the JSON
        // carries reverted 2 and one error.
        return Answer::json(undo_result_json(undo_last_op(data_dir)));
    }));
    list.push_back(changing_command("undo_by_id", [](CommandCall& call, const std::string& data_dir) {
        return Answer::json(undo_result_json(undo_op_by_id(data_dir, call.arg<std::string>("id"))));
    }));
    list.push_back(changing_command("clear_undo_history", [](CommandCall&, const std::string& data_dir) {
        // A log file that does not exist counts as cleared, so clearing twice answers null both
        // times.
        if (auto error = clear_undo_log(data_dir)) return Answer::error(std::move(*error));
        return Answer::null();
    }));
}

}  // namespace larkhold
