#pragma once
// The command dispatcher: the page (or larkhold-invoke, or a test) sends a
// command name and a JSON object of arguments; the dispatcher finds the
// command by exact name, reads its arguments and answers exactly once,
// either at once (sync commands) or from a task (async commands).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "lib/answer.hpp"
#include "lib/app_handle.hpp"
#include "lib/json_read.hpp"
#include "lib/path_text.hpp"

namespace larkhold {

class ScanCache;

using Responder = std::function<void(Answer)>;

// A named argument was missing or did not read; what() is the whole text
// that rejects the call: "invalid args `{key}` for command `{name}`: {detail}".
struct ArgError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What reading the page's argument text found wrong besides the values.
struct ArgumentFaults {
    // An argument's key and a key that an object inside that argument named
    // twice (such an argument does not read).
    std::map<std::string, std::string> repeated_keys;
    // The text stopped reading as JSON: the key of the argument whose value
    // broke it ("" when it broke outside any value) and why. No argument
    // reads then.
    std::optional<std::pair<std::string, std::string>> unreadable;
};

// One running command: its arguments and what the shell injects.
class CommandCall {
public:
    CommandCall(std::string_view command, const Json& args, bool bytes_payload, AppHandle& app, ScanCache& cache,
                std::uint64_t task_id, const ArgumentFaults* faults = nullptr, bool takes_streamed_answer = false,
                const Responder* respond = nullptr)
        : command_(command),
          args_(args),
          bytes_payload_(bytes_payload),
          app_(app),
          cache_(cache),
          task_id_(task_id),
          faults_(faults),
          takes_streamed_answer_(takes_streamed_answer),
          respond_(respond) {}

    std::string_view command() const { return command_; }
    AppHandle& app() const { return app_; }
    ScanCache& cache() const { return cache_; }
    // The runtime's number of the task running this call (0 for sync calls).
    std::uint64_t task_id() const { return task_id_; }
    // True when the caller takes Answer::streamed: a command with a long
    // answer may then hand over a writer instead of the whole text.
    bool takes_streamed_answer() const { return takes_streamed_answer_; }

    // Reads the named argument; throws ArgError.
    template <class T>
    T arg(std::string_view key) const {
        const Json& value = lookup(key);
        try {
            return read_json<T>(value);
        } catch (const JsonError& e) {
            throw ArgError(arg_error_text(key, e.what()));
        }
    }

    // Reads a path argument: a string without U+0000 (lib/path_text.hpp);
    // throws ArgError.
    std::string path_arg(std::string_view key) const { return arg<PathText>(key).value; }

    std::string arg_error_text(std::string_view key, std::string_view detail) const;

    // The argument object as sent ({} for a bytes payload), for the shell's
    // own commands, which read it leniently: a missing text is empty.
    const Json& raw_args() const { return args_; }

    // Takes the answer over, for a command that answers when something it
    // waits for happens (a dialog closing): it calls the responder exactly
    // once, and whatever the body returns or throws is dropped.
    Responder answer_later();
    bool answers_later() const { return answers_later_; }

    // Sends an event to the page; failures are ignored.
    void emit(std::string_view event, std::string_view payload_json) const { app_.emit(event, payload_json); }

private:
    const Json& lookup(std::string_view key) const;

    std::string command_;
    const Json& args_;
    bool bytes_payload_;
    AppHandle& app_;
    ScanCache& cache_;
    std::uint64_t task_id_;
    const ArgumentFaults* faults_;
    bool takes_streamed_answer_;
    const Responder* respond_;
    bool answers_later_ = false;
};

enum class RunKind {
    Sync,      // runs on the delivering thread before dispatch returns
    Task,      // runs as a task of the runtime (waits on something else)
    TaskPool,  // runs as a task whose work goes to the blocking pool
};

using CommandBody = std::function<Answer(CommandCall&)>;
// How a command answers when its work ends abnormally (an exception other
// than ArgError escaped it). `abnormal_text` is "task {} panicked with
// message {}". Empty = reject with that text.
using AbnormalEndAnswer = std::function<Answer(CommandCall&, const std::string& abnormal_text)>;

struct CommandSpec {
    std::string name;
    RunKind kind = RunKind::Sync;
    CommandBody body;
    AbnormalEndAnswer on_abnormal_end;
};

using CommandList = std::vector<CommandSpec>;

// The page's request as the shell hands it over.
struct Request {
    std::string command;
    std::string args_json = "{}";
    bool bytes_payload = false;  // the call carried raw bytes, not a JSON object
    // The caller writes a long answer out as it comes (Answer::write_text)
    // rather than holding it whole; the page always gets whole texts.
    bool takes_streamed_answer = false;
};

// Runs async commands, each as its own task on its own thread, and numbers
// the tasks from 1 as they are started.
class TaskRuntime {
public:
    TaskRuntime() = default;
    TaskRuntime(const TaskRuntime&) = delete;
    TaskRuntime& operator=(const TaskRuntime&) = delete;
    ~TaskRuntime() { wait_idle(); }

    void spawn(std::function<void(std::uint64_t task_id)> task);
    // Blocks until every started task has ended.
    void wait_idle();
    // The same, giving up at `deadline`; true when every task had ended.
    bool wait_idle_until(std::chrono::steady_clock::time_point deadline);

private:
    std::mutex mutex_;
    std::condition_variable idle_;
    std::size_t running_ = 0;
    std::uint64_t next_id_ = 1;
};

class CommandDispatcher {
public:
    CommandDispatcher(AppHandle& app, ScanCache& cache);
    // Adds commands beyond the built-in table (the shell's own, tests'). A
    // name that is already in the table throws std::logic_error: with two
    // commands of one name, one would silently never run.
    CommandDispatcher(AppHandle& app, ScanCache& cache, CommandList extra);

    // True when the name is a command: the responder is then called exactly
    // once, maybe later from another thread. False when no command has that
    // name: nothing was called and the shell answers "Command {} not found".
    bool dispatch_command(Request request, Responder respond);

    // Blocks until every async command has answered.
    void wait_idle() { runtime_.wait_idle(); }
    bool wait_idle_until(std::chrono::steady_clock::time_point deadline) { return runtime_.wait_idle_until(deadline); }

    const CommandList& commands() const { return commands_; }

private:
    const CommandSpec* find(std::string_view name) const;
    void run(const CommandSpec& spec, const Request& request, const Responder& respond, std::uint64_t task_id);

    AppHandle& app_;
    ScanCache& cache_;
    CommandList commands_;
    std::size_t shortest_ = SIZE_MAX;
    std::size_t longest_ = 0;
    TaskRuntime runtime_;  // last: its destructor waits for tasks that use the members above
};

// The full command table: every command whose body exists.
CommandList all_commands();

// The text a command answers when its work ends abnormally.
std::string abnormal_end_text(std::uint64_t task_id, const std::string* message);

// The payload-less event that tells the page the undo log changed.
inline void emit_undo_changed(AppHandle& app) { app.emit("undo_changed", "null"); }

}  // namespace larkhold
