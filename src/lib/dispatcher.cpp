#include "lib/dispatcher.hpp"

#include <exception>
#include <optional>
#include <set>
#include <thread>

#include "lib/command_modules.hpp"

namespace larkhold {

namespace {
const Json& empty_object() {
    static const Json empty = Json::object();
    return empty;
}

// What reading the page's argument text found besides the arguments.
struct ArgumentsParse {
    Json args;
    ArgumentFaults faults;
    // The key of an argument nested deeper than kMaxJsonDepth; the parse
    // stopped there.
    std::optional<std::string> too_deep;
};

// What the parser says is wrong, without its "[json.exception...] " tag.
std::string parse_failure_text(const Json::exception& e) {
    std::string_view text = e.what();
    if (text.starts_with('[')) {
        auto end = text.find("] ");
        if (end != std::string_view::npos) text.remove_prefix(end + 2);
    }
    return "the arguments do not read as JSON: " + std::string(text);
}

struct StopParse {};

// Parses the page's argument object. A record inside an argument that names
// a key twice must not read, so such keys are noted per argument; a repeated
// argument key itself keeps its last value. Text that is not JSON (a lone
// surrogate escape, a number beyond any double) reads as no arguments, and
// is noted with the argument where it broke.
ArgumentsParse parse_arguments(const std::string& text) {
    ArgumentsParse result;
    // The parser would take a NUL byte for the end of the text.
    if (text.find('\0') != std::string::npos) {
        result.args = Json::object();
        return result;
    }
    RepeatedKeyWatch watch;
    std::string argument;  // the top-level key whose value is being parsed
    auto callback = [&](int depth, Json::parse_event_t event, Json& parsed) {
        if (opens_too_deep(depth, event)) {
            // Nesting outside any argument (a top-level array) is no
            // arguments, as any text that is not an object.
            if (!argument.empty()) result.too_deep = argument;
            throw StopParse{};
        }
        const bool repeated = watch.repeated(event, parsed);
        if (depth == 1 && (event == Json::parse_event_t::value || event == Json::parse_event_t::object_end ||
                           event == Json::parse_event_t::array_end))
            argument.clear();  // its value is whole
        if (event != Json::parse_event_t::key) return true;
        const auto& key = parsed.get_ref<const std::string&>();
        if (depth <= 1)
            argument = key;
        else if (repeated)
            result.faults.repeated_keys.emplace(argument, key);
        return true;
    };
    try {
        result.args = Json::parse(text, callback, /*allow_exceptions=*/true);
    } catch (const StopParse&) {
        result.args = Json::object();
    } catch (const Json::exception& e) {
        result.args = Json::object();
        result.faults.unreadable.emplace(argument, parse_failure_text(e));
    }
    return result;
}
}  // namespace

const Json& CommandCall::lookup(std::string_view key) const {
    if (bytes_payload_)
        throw ArgError(arg_error_text(key, "command " + command_ + " expected a value for key " + std::string(key) +
                                               " but the IPC call used a bytes payload"));
    if (faults_ && faults_->unreadable) {
        const auto& [argument, why] = *faults_->unreadable;
        throw ArgError(arg_error_text(argument.empty() ? key : std::string_view(argument), why));
    }
    if (args_.is_object()) {
        auto it = args_.find(std::string(key));
        if (it != args_.end()) {
            if (faults_) {
                if (auto dup = faults_->repeated_keys.find(std::string(key)); dup != faults_->repeated_keys.end())
                    throw ArgError(arg_error_text(key, "duplicate field `" + dup->second + "`"));
            }
            return *it;
        }
    }
    throw ArgError(arg_error_text(key, "command " + command_ + " missing required key " + std::string(key)));
}

Responder CommandCall::answer_later() {
    if (!respond_ || answers_later_) throw std::logic_error("command " + command_ + " cannot answer later");
    answers_later_ = true;
    return *respond_;
}

std::string CommandCall::arg_error_text(std::string_view key, std::string_view detail) const {
    return "invalid args `" + std::string(key) + "` for command `" + command_ + "`: " + std::string(detail);
}

void TaskRuntime::spawn(std::function<void(std::uint64_t)> task) {
    std::uint64_t id;
    {
        std::lock_guard lock(mutex_);
        id = next_id_++;
        ++running_;
    }
    std::thread([this, task = std::move(task), id] {
        task(id);
        std::lock_guard lock(mutex_);
        --running_;
        idle_.notify_all();
    }).detach();
}

void TaskRuntime::wait_idle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return running_ == 0; });
}

bool TaskRuntime::wait_idle_until(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    return idle_.wait_until(lock, deadline, [this] { return running_ == 0; });
}

std::string abnormal_end_text(std::uint64_t task_id, const std::string* message) {
    std::string text = "task " + std::to_string(task_id) + " panicked";
    if (message) text += " with message " + quote_like_literal(*message);
    return text;
}

CommandDispatcher::CommandDispatcher(AppHandle& app, ScanCache& cache) : CommandDispatcher(app, cache, {}) {}

CommandDispatcher::CommandDispatcher(AppHandle& app, ScanCache& cache, CommandList extra)
    : app_(app), cache_(cache), commands_(all_commands()) {
    for (auto& spec : extra) commands_.push_back(std::move(spec));
    std::set<std::string_view> names;
    for (const auto& spec : commands_) {
        if (!names.insert(spec.name).second) throw std::logic_error("the command table names " + spec.name + " twice");
        shortest_ = std::min(shortest_, spec.name.size());
        longest_ = std::max(longest_, spec.name.size());
    }
}

const CommandSpec* CommandDispatcher::find(std::string_view name) const {
    if (name.size() < shortest_ || name.size() > longest_) return nullptr;
    for (const auto& spec : commands_)
        if (spec.name.size() == name.size() && spec.name == name) return &spec;
    return nullptr;
}

bool CommandDispatcher::dispatch_command(Request request, Responder respond) {
    const CommandSpec* spec = find(request.command);
    if (!spec) return false;
    if (spec->kind == RunKind::Sync) {
        run(*spec, request, respond, 0);
    } else {
        runtime_.spawn([this, spec, request = std::move(request), respond = std::move(respond)](std::uint64_t id) {
            run(*spec, request, respond, id);
        });
    }
    return true;
}

void CommandDispatcher::run(const CommandSpec& spec, const Request& request, const Responder& respond,
                            std::uint64_t task_id) {
    ArgumentsParse parsed;
    if (!request.bytes_payload) parsed = parse_arguments(request.args_json);
    CommandCall call(spec.name, request.bytes_payload ? empty_object() : parsed.args, request.bytes_payload, app_,
                     cache_, task_id, &parsed.faults, request.takes_streamed_answer, &respond);
    Answer answer;
    try {
        // Refused for every command, whether it reads that argument or not.
        if (parsed.too_deep)
            throw ArgError(call.arg_error_text(*parsed.too_deep,
                                               "nested more than " + std::to_string(kMaxJsonDepth) + " levels deep"));
        answer = spec.body(call);
    } catch (const ArgError& e) {
        answer = Answer::error(e.what());
    } catch (...) {
        // The work ended abnormally. Sync commands reject with the failure;
        // async ones answer as their table row says.
        std::string message;
        bool has_message = false;
        try {
            throw;
        } catch (const std::exception& e) {
            message = e.what();
            has_message = true;
        } catch (...) {
        }
        std::string text = spec.kind == RunKind::Sync ? (has_message ? message : std::string("command failed"))
                                                      : abnormal_end_text(task_id, has_message ? &message : nullptr);
        answer = spec.on_abnormal_end ? spec.on_abnormal_end(call, text) : Answer::error(text);
    }
    if (!call.answers_later()) respond(std::move(answer));
}

CommandList all_commands() {
    CommandList list;
    add_profile_commands(list);
    add_desktop_commands(list);
    add_scan_commands(list);
    add_drive_commands(list);
    add_duplicate_commands(list);
    add_undo_commands(list);
    add_file_op_commands(list);
    add_organiser_commands(list);
    add_image_commands(list);
    return list;
}

}  // namespace larkhold
