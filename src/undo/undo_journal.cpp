#include "undo/undo_journal.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <tuple>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lib/data_dir.hpp"
#include "lib/json_write.hpp"
#include "platform/fs_ops.hpp"
#include "undo/undo_log_file.hpp"

namespace larkhold {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPrefix = ".undo.jsonl.batch-";

// The journals this process is writing. One that bears this process's id
// but is not here was left by an earlier process of the same id, or by a
// batch whose record could not be written: it is folded like any other.
std::mutex open_journals_mutex;
std::set<std::string> open_journals;

bool is_open_here(const std::string& path) {
    std::lock_guard lock(open_journals_mutex);
    return open_journals.contains(path);
}

void set_open_here(const std::string& path, bool open) {
    std::lock_guard lock(open_journals_mutex);
    if (open)
        open_journals.insert(path);
    else
        open_journals.erase(path);
}

// When process `pid` started, in clock ticks since boot (the 22nd field of
// /proc/PID/stat); nullopt when that cannot be read. With the pid it names
// one process, even once the pid is used again.
std::optional<std::uint64_t> process_start(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), {});
    const auto name_end = stat.rfind(')');  // the name may hold blanks and ")"
    if (name_end == std::string::npos) return std::nullopt;
    std::istringstream fields(stat.substr(name_end + 1));
    std::string field;
    for (int n = 3; n <= 22 && fields >> field; ++n)
        if (n == 22) {
            std::uint64_t start = 0;
            auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), start);
            if (ec == std::errc() && end == field.data() + field.size()) return start;
        }
    return std::nullopt;
}

std::uint64_t own_start() {
    // Cached per process id: a forked child has its own.
    static std::mutex mutex;
    static pid_t pid = 0;
    static std::uint64_t start = 0;
    std::lock_guard lock(mutex);
    if (pid != ::getpid()) {
        pid = ::getpid();
        start = process_start(pid).value_or(0);
    }
    return start;
}

struct Journal {
    std::string path;
    std::int64_t modified = 0;  // seconds
    std::int64_t modified_ns = 0;
};

// The journals in `data_dir` whose process has ended, oldest first.
std::vector<Journal> ended_journals(const std::string& data_dir) {
    std::vector<Journal> out;
    DIR* dir = ::opendir(data_dir.c_str());
    if (!dir) return out;
    while (const dirent* e = ::readdir(dir)) {
        std::string_view name(e->d_name);
        if (!name.starts_with(kPrefix)) continue;
        // PID-START-N
        std::string_view rest = name.substr(kPrefix.size());
        pid_t pid = 0;
        std::uint64_t start = 0;
        auto [p1, e1] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
        if (e1 != std::errc() || p1 == rest.data() + rest.size() || *p1 != '-') continue;
        auto [p2, e2] = std::from_chars(p1 + 1, rest.data() + rest.size(), start);
        if (e2 != std::errc() || p2 == rest.data() + rest.size() || *p2 != '-') continue;
        const std::string path = join_path(data_dir, std::string(name));
        if (is_open_here(path)) continue;
        if (pid != ::getpid()) {
            // Still running: its batch records itself when it ends.
            auto now = process_start(pid);
            bool running = now ? *now == start : !(::kill(pid, 0) != 0 && errno == ESRCH);
            if (running) continue;
        }
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) continue;
        out.push_back(
            {path, static_cast<std::int64_t>(st.st_mtim.tv_sec), static_cast<std::int64_t>(st.st_mtim.tv_nsec)});
    }
    ::closedir(dir);
    std::sort(out.begin(), out.end(), [](const Journal& a, const Journal& b) {
        return std::tie(a.modified, a.modified_ns, a.path) < std::tie(b.modified, b.modified_ns, b.path);
    });
    return out;
}

std::optional<std::string> optional_text(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    return std::nullopt;
}

// The journal's batch as a record of `log`; false when it stays for later
// (the log could not be written).
bool fold(const Journal& journal, UndoLogFile& log) {
    bool complete = true;
    const LogFolderFile file = LogFolderFile::read(journal.path, complete);
    const std::string_view text = file.bytes();
    std::vector<std::string_view> lines;
    for (std::size_t start = 0;;) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) break;  // a line the kill cut short, if any
        lines.emplace_back(text.data() + start, end - start);
        start = end + 1;
    }
    std::string kind, label;
    std::optional<std::string> source_root, dest_root, recorded_as;
    std::vector<std::string_view> entries;
    try {
        if (lines.empty()) throw JsonError("no batch");
        Json head = parse_json_strict(lines[0]);
        kind = head.at("kind").get<std::string>();
        label = head.at("label").get<std::string>();
    } catch (...) {
        ::unlink(journal.path.c_str());  // not a journal that can be read: nothing to fold
        return true;
    }
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (read_written_undo_entry(lines[i])) {
            entries.push_back(lines[i]);
            continue;
        }
        try {
            Json line = parse_json_strict(lines[i]);
            if (line.contains("roots") && line["roots"].is_array() && line["roots"].size() == 2) {
                source_root = optional_text(line["roots"][0]);
                dest_root = optional_text(line["roots"][1]);
            } else if (line.contains("recorded_as") && line["recorded_as"].is_string()) {
                recorded_as = line["recorded_as"].get<std::string>();
            }
        } catch (...) {
            // A line that does not read names no move.
        }
    }
    if (entries.empty()) {
        ::unlink(journal.path.c_str());
        return true;
    }
    // Written to the log before the process died, journal not yet removed.
    if (recorded_as) {
        for (std::size_t i = 0; i < log.size(); ++i) {
            if (log.id(i) != *recorded_as) continue;
            UndoOp op = log.op(i);
            if (op.kind == kind && op.entries.size() == entries.size()) {
                ::unlink(journal.path.c_str());
                return true;
            }
        }
    }
    // Dated when its last move was recorded.
    const std::int64_t seconds = std::max<std::int64_t>(journal.modified, 0);
    const std::string id = make_undo_op_id(seconds, [&](std::string_view taken) { return log.has_id(taken); });
    std::string record;
    std::size_t length = 256;
    for (auto e : entries) length += e.size() + 1;
    record.reserve(length);
    JsonWriter w(record);
    w.begin_object();
    w.key("id");
    w.value(id);
    w.key("kind");
    w.value(kind);
    w.key("label");
    w.value(undo_label(label, entries.size()));
    w.key("timestamp");
    w.value(seconds);
    if (source_root) {
        w.key("source_root");
        w.value(*source_root);
    }
    if (dest_root) {
        w.key("dest_root");
        w.value(*dest_root);
    }
    w.key("entries");
    record.push_back('[');
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i) record.push_back(',');
        record.append(entries[i]);
    }
    record.push_back(']');
    w.end_object();
    if (!log.append(id, std::move(record))) return false;
    ::unlink(journal.path.c_str());
    return true;
}

}  // namespace

std::unique_ptr<UndoJournal> UndoJournal::create(const std::string& data_dir, std::string_view kind,
                                                 std::string_view label) {
    static std::atomic<std::uint64_t> count{0};
    std::error_code ec;
    fs::create_directories(data_dir, ec);
    const std::string path = join_path(data_dir, std::string(kPrefix) + std::to_string(::getpid()) + "-" +
                                                     std::to_string(own_start()) + "-" + std::to_string(count++));
    // Known as open before it exists, so no fold ever takes it for ended.
    set_open_here(path, true);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        set_open_here(path, false);
        return nullptr;
    }
    std::unique_ptr<UndoJournal> journal(new UndoJournal(fd, path));
    JsonWriter w(journal->line_);
    w.begin_object();
    w.key("kind");
    w.value(kind);
    w.key("label");
    w.value(label);
    w.end_object();
    journal->write_line();
    return journal;
}

UndoJournal::~UndoJournal() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) set_open_here(path_, false);
}

void UndoJournal::add(const UndoEntry& entry) {
    line_.clear();
    append_undo_entry_json(line_, entry);
    write_line();
}

void UndoJournal::set_roots(const std::optional<std::string>& source_root,
                            const std::optional<std::string>& dest_root) {
    line_ = "{\"roots\":[";
    JsonWriter w(line_);
    if (source_root)
        w.value(*source_root);
    else
        w.null();
    if (dest_root)
        w.value(*dest_root);
    else
        w.null();
    line_ += "]}";
    write_line();
}

void UndoJournal::recording_as(std::string_view id) {
    line_ = "{\"recorded_as\":";
    append_json_string(line_, id);
    line_ += "}";
    write_line();
}

void UndoJournal::remove() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    ::unlink(path_.c_str());
    set_open_here(path_, false);
    path_.clear();
}

void UndoJournal::write_line() {
    if (failed_ || fd_ < 0) return;
    line_.push_back('\n');
    // After a failed write (a full disk) the journal may end in a cut line:
    // nothing more is added to it, the batch keeps its moves in memory.
    if (!platform::write_all(fd_, line_)) failed_ = true;
}

void fold_ended_batches(const std::string& data_dir, UndoLogFile& log) {
    for (const auto& journal : ended_journals(data_dir)) fold(journal, log);
}

void remove_ended_batches(const std::string& data_dir) {
    for (const auto& journal : ended_journals(data_dir)) ::unlink(journal.path.c_str());
}

}  // namespace larkhold
