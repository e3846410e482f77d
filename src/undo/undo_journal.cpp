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

struct ProcessStat {
    std::uint64_t start = 0;  // clock ticks since boot (the 22nd field of /proc/PID/stat)
    bool ended = false;       // a zombie, or dead: it writes nothing more
};

// The state of process `pid` and when it started; nullopt when that cannot
// be read. With the pid, the start names one process, even once the pid is
// used again.
std::optional<ProcessStat> process_stat(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), {});
    const auto name_end = stat.rfind(')');  // the name may hold blanks and ")"
    if (name_end == std::string::npos) return std::nullopt;
    std::istringstream fields(stat.substr(name_end + 1));
    ProcessStat out;
    std::string field;
    for (int n = 3; n <= 22 && fields >> field; ++n) {
        if (n == 3) out.ended = field == "Z" || field == "X" || field == "x";
        if (n == 22) {
            auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), out.start);
            if (ec == std::errc() && end == field.data() + field.size()) return out;
        }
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
        start = process_stat(pid).value_or(ProcessStat{}).start;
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
            // Still running: its batch records itself when it ends. A zombie
            // has ended, though its parent has not yet been told.
            const auto now = process_stat(pid);
            const bool running = now ? now->start == start && !now->ended : !(::kill(pid, 0) != 0 && errno == ESRCH);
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

// Adds `line` to another process's journal, after the line its kill cut
// short, if any. False when it could not be written.
bool append_to_journal(const std::string& path, std::string_view text, std::string line) {
    if (!text.empty() && !text.ends_with('\n')) line.insert(line.begin(), '\n');
    line.push_back('\n');
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = platform::write_all(fd, line);
    ::close(fd);
    return ok;
}

std::string recorded_as_line(std::string_view id) {
    std::string line = "{\"recorded_as\":";
    append_json_string(line, id);
    line += "}";
    return line;
}

using Roots = std::pair<std::optional<std::string>, std::optional<std::string>>;

// What a journal says of its batch.
struct JournalBatch {
    std::string kind, label;
    Roots roots;
    std::vector<std::string_view> entries;  // in the log's written form
    std::optional<std::string> recorded_as;
};

// Reads the batch of `text`; nullopt when it is no journal that can be read.
std::optional<JournalBatch> read_journal(std::string_view text) {
    std::vector<std::string_view> lines;
    for (std::size_t start = 0;;) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) break;  // a line the kill cut short, if any
        lines.emplace_back(text.data() + start, end - start);
        start = end + 1;
    }
    JournalBatch batch;
    try {
        if (lines.empty()) return std::nullopt;
        Json head = parse_json_strict(lines[0]);
        batch.kind = head.at("kind").get<std::string>();
        batch.label = head.at("label").get<std::string>();
    } catch (...) {
        return std::nullopt;
    }
    // The last move whose outcome no later line tells, and the roots the
    // batch has once it is made.
    std::optional<std::string_view> unsettled;
    std::optional<Roots> proposed;
    auto settle = [&](bool made) {
        if (unsettled && made) {
            batch.entries.push_back(*unsettled);
            if (proposed) batch.roots = std::move(*proposed);
        }
        if (unsettled || !made) proposed.reset();
        unsettled.reset();
    };
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (read_written_undo_entry(lines[i])) {
            settle(true);  // the process went on to the next move: this one was made
            unsettled = lines[i];
            continue;
        }
        try {
            Json line = parse_json_strict(lines[i]);
            if (line.contains("roots") && line["roots"].is_array() && line["roots"].size() == 2) {
                settle(true);
                proposed.emplace(optional_text(line["roots"][0]), optional_text(line["roots"][1]));
            } else if (line.contains("not_made")) {
                settle(false);
            } else if (line.contains("recorded_as") && line["recorded_as"].is_string()) {
                settle(true);
                batch.recorded_as = line["recorded_as"].get<std::string>();
            }
        } catch (...) {
            // A line that does not read names no move.
        }
    }
    if (unsettled) {
        const auto entry = read_written_undo_entry(*unsettled);
        settle(entry && undo_move_was_made(entry->src, entry->dst));
    }
    return batch;
}

// True when record `i` of `log` is the journal's batch, recorded as `id`
// before the journal could be removed: its id, its kind and its first entry
// (records are in the written form, whose entries are the journal's lines;
// a batch of a million entries is not taken apart to tell).
bool is_recorded_as(const UndoLogFile& log, std::size_t i, const JournalBatch& batch, const std::string& id) {
    if (log.id(i) != id) return false;
    std::string kind = ",\"kind\":";
    append_json_string(kind, batch.kind);
    const std::string first = ",\"entries\":[" + std::string(batch.entries.front());
    const std::string_view json = log.json(i);
    return json.find(kind) != std::string_view::npos && json.find(first) != std::string_view::npos;
}

// The journal's batch as a record of `log`; false when it stays for later
// (the log could not be written).
bool fold(const Journal& journal, UndoLogFile& log) {
    bool complete = true;
    const LogFolderFile file = LogFolderFile::read(journal.path, complete);
    const std::optional<JournalBatch> batch = read_journal(file.bytes());
    if (!batch || batch->entries.empty()) {
        ::unlink(journal.path.c_str());  // nothing to fold
        return true;
    }
    // Written to the log before the process (or the fold) died, journal
    // not yet removed.
    if (batch->recorded_as)
        for (std::size_t i = 0; i < log.size(); ++i)
            if (is_recorded_as(log, i, *batch, *batch->recorded_as)) {
                ::unlink(journal.path.c_str());
                return true;
            }
    // Dated when its last move was journaled.
    const std::int64_t seconds = std::max<std::int64_t>(journal.modified, 0);
    const std::string id = make_undo_op_id(seconds, [&](std::string_view taken) { return log.has_id(taken); });
    std::string record;
    std::size_t length = 256;
    for (auto e : batch->entries) length += e.size() + 1;
    record.reserve(length);
    JsonWriter w(record);
    w.begin_object();
    w.key("id");
    w.value(id);
    w.key("kind");
    w.value(batch->kind);
    w.key("label");
    w.value(undo_label(batch->label, batch->entries.size()));
    w.key("timestamp");
    w.value(seconds);
    if (batch->roots.first) {
        w.key("source_root");
        w.value(*batch->roots.first);
    }
    if (batch->roots.second) {
        w.key("dest_root");
        w.value(*batch->roots.second);
    }
    w.key("entries");
    record.push_back('[');
    for (std::size_t i = 0; i < batch->entries.size(); ++i) {
        if (i) record.push_back(',');
        record.append(batch->entries[i]);
    }
    record.push_back(']');
    w.end_object();
    // Marked first: a fold that dies once the record is written leaves a
    // journal that the next fold knows for recorded.
    (void)append_to_journal(journal.path, file.bytes(), recorded_as_line(id));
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

void UndoJournal::not_made() {
    line_ = "{\"not_made\":true}";
    write_line();
}

void UndoJournal::recording_as(std::string_view id) {
    line_ = recorded_as_line(id);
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

bool undo_move_was_made(const std::string& src, const std::string& dst) {
    struct stat at_dst {};
    if (::lstat(dst.c_str(), &at_dst) != 0) return false;
    struct stat at_src {};
    if (::lstat(src.c_str(), &at_src) != 0) return errno == ENOENT || errno == ENOTDIR;
    return at_src.st_dev == at_dst.st_dev && at_src.st_ino == at_dst.st_ino;
}

}  // namespace larkhold
