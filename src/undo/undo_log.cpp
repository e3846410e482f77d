#include "undo/undo_log.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lib/data_dir.hpp"
#include "lib/json_write.hpp"
#include "lib/utf8.hpp"
#include "platform/fs_ops.hpp"
#include "undo/undo_journal.hpp"
#include "undo/undo_log_file.hpp"

namespace larkhold {

namespace fs = std::filesystem;

namespace {

bool op_is_valid_utf8(const UndoOp& op) {
    auto ok = [](const std::optional<std::string>& s) { return !s || is_valid_utf8(*s); };
    if (!is_valid_utf8(op.id) || !is_valid_utf8(op.kind) || !is_valid_utf8(op.label) || !ok(op.source_root) ||
        !ok(op.dest_root))
        return false;
    for (const auto& e : op.entries)
        if (!is_valid_utf8(e.src) || !is_valid_utf8(e.dst) || !ok(e.category)) return false;
    return true;
}

bool is_json_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

UndoEntry UndoEntry::read_json(const Json& v) {
    // The array form may leave out the category.
    if (v.is_array() && v.size() == 2)
        return UndoEntry{larkhold::read_json<std::string>(v[0]), larkhold::read_json<std::string>(v[1]), std::nullopt};
    RecordReader r(v, "UndoEntry", 3);
    UndoEntry e;
    e.src = r.field<std::string>("src");
    e.dst = r.field<std::string>("dst");
    e.category = r.optional_field<std::string>("category");
    r.finish();
    return e;
}

UndoOp UndoOp::read_json(const Json& v) {
    RecordReader r(v, "UndoOp", 7);
    UndoOp op;
    op.id = r.field<std::string>("id");
    op.kind = r.field<std::string>("kind");
    op.label = r.field<std::string>("label");
    op.timestamp = r.field<std::int64_t>("timestamp");
    op.source_root = r.optional_field<std::string>("source_root");
    op.dest_root = r.optional_field<std::string>("dest_root");
    op.entries = r.field<std::vector<UndoEntry>>("entries");
    r.finish();
    return op;
}

void append_undo_op_json(std::string& out, const UndoOp& op) {
    JsonWriter w(out);
    w.begin_object();
    w.key("id");
    w.value(op.id);
    w.key("kind");
    w.value(op.kind);
    w.key("label");
    w.value(op.label);
    w.key("timestamp");
    w.value(op.timestamp);
    if (op.source_root) {
        w.key("source_root");
        w.value(*op.source_root);
    }
    if (op.dest_root) {
        w.key("dest_root");
        w.value(*op.dest_root);
    }
    w.key("entries");
    w.begin_array();
    for (const auto& e : op.entries) {
        if (&e != &op.entries.front()) out.push_back(',');
        append_undo_entry_json(out, e);
    }
    w.end_array();
    w.end_object();
}

void append_undo_entry_json(std::string& out, const UndoEntry& e) {
    JsonWriter w(out);
    w.begin_object();
    w.key("src");
    w.value(e.src);
    w.key("dst");
    w.value(e.dst);
    if (e.category) {
        w.key("category");
        w.value(*e.category);
    }
    w.end_object();
}

std::string undo_op_json(const UndoOp& op) {
    std::string out;
    append_undo_op_json(out, op);
    return out;
}

UndoLogTestHooks& undo_log_test_hooks() {
    static UndoLogTestHooks hooks;
    return hooks;
}

std::int64_t undo_clock_seconds() {
    using namespace std::chrono;
    const auto& clock = undo_log_test_hooks().clock;
    std::int64_t seconds =
        clock ? clock() : floor<std::chrono::seconds>(system_clock::now().time_since_epoch()).count();
    return std::max<std::int64_t>(seconds, 0);
}

std::string make_undo_op_id(std::int64_t seconds, const std::function<bool(std::string_view)>& taken) {
    const auto when = static_cast<std::time_t>(seconds);
    std::tm utc{};
    char date[32] = "19700101T000000";
    if (::gmtime_r(&when, &utc) != nullptr) std::strftime(date, sizeof date, "%Y%m%dT%H%M%S", &utc);

    auto s = static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::max<std::int64_t>(seconds, 0)));
    auto pid = static_cast<std::uint32_t>(::getpid());
    std::uint32_t n = (s ^ (pid * 489905u)) & 0xFFFFFu;  // unsigned arithmetic is mod 2^32
    char id[40];
    // The log holds at most a hundred records: a free number comes soon.
    for (std::uint32_t tries = 0; tries <= 0xFFFFFu; ++tries, n = (n + 1) & 0xFFFFFu) {
        std::snprintf(id, sizeof id, "%s-%05x", date, n);
        if (!taken || !taken(id)) break;
    }
    return id;
}

std::string undo_label(std::string_view label, std::size_t entries) {
    std::string out(label);
    if (auto at = out.find("{}"); at != std::string::npos) out.replace(at, 2, std::to_string(entries));
    return out;
}

std::string undo_log_path(const std::string& data_dir) { return join_path(data_dir, std::string(kUndoLogName)); }

std::optional<UndoOp> parse_undo_line(std::string_view line) {
    // The JSON parser would quietly skip a byte-order mark; the log has none.
    if (line.starts_with("\xEF\xBB\xBF")) return std::nullopt;
    bool blank = true;
    for (char c : line) blank = blank && is_json_space(c);
    if (blank) return std::nullopt;
    try {
        // Strict parsing: a repeated key or anything but white space after
        // the record rejects the line; the parser also rejects bad UTF-8.
        return UndoOp::read_json(parse_json_strict(line));
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<UndoOp> next_undo_op(std::istream& in) {
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (auto op = parse_undo_line(line)) return op;
    }
    return std::nullopt;
}

std::vector<UndoOp> read_undo_ops(const std::string& path) {
    std::vector<UndoOp> ops;
    try {
        const UndoLogFile log = UndoLogFile::read(path);
        ops.reserve(log.size());
        for (std::size_t i = 0; i < log.size(); ++i) ops.push_back(log.op(i));
    } catch (...) {
        // What was read counts.
    }
    return ops;
}

bool write_undo_log(const std::string& path, const std::vector<UndoOp>& ops) {
    try {
        std::string content;
        for (const auto& op : ops) {
            if (!op_is_valid_utf8(op)) continue;  // cannot be written as JSON text
            append_undo_op_json(content, op);
            content.push_back('\n');
        }

        std::string dir = fs::path(path).parent_path().string();
        std::error_code ec;
        fs::create_directories(dir.empty() ? "." : dir, ec);
        // A reader, a crash or a full disk sees either the old log whole or
        // the new one.
        platform::remove_stale_temporaries(path);
        return platform::replace_file_contents(path, content, 0600) == 0;
    } catch (...) {
        return false;
    }
}

namespace {

// Waits for the exclusive flock on `fd`; false when the file system refuses it.
bool lock_exclusively(int fd) {
    while (::flock(fd, LOCK_EX) != 0)
        if (errno != EINTR) return false;
    return true;
}

// The lock file that stands in where folders cannot be locked: a regular
// file, never reached through a link. -1 when there is none to lock.
int open_lock_file(int folder) {
    const std::string name(kUndoLockName);
    int fd = ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EACCES) fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        fd = -1;
    }
    return fd;
}

}  // namespace

UndoLogGuard::UndoLogGuard(const std::string& data_dir) : in_process_(UNDO_LOG_LOCK) {
    const int folder = ::open(data_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return;  // no data folder yet: no log to guard
    if (!undo_log_test_hooks().folder_locks_refused && lock_exclusively(folder)) {
        lock_fd_ = folder;
    } else {
        const int file = open_lock_file(folder);
        ::close(folder);
        if (file >= 0 && lock_exclusively(file))
            lock_fd_ = file;
        else if (file >= 0)
            ::close(file);
    }
    // Without a lock that holds other processes off, only this process's
    // lock applies, and only temporaries of ended processes are known stale.
    if (lock_fd_ >= 0) platform::remove_all_temporaries(undo_log_path(data_dir));
}

UndoLogGuard::~UndoLogGuard() {
    if (lock_fd_ >= 0) ::close(lock_fd_);  // lets go of the flock
}

namespace {

// Appends a new record to the log of `data_dir`, with an id no record of
// it has and the current time, once the batches of ended processes are
// folded in. 0, or the errno of why it could not (a batch's journal, if
// any, then stays for the next operation to fold).
int append_new_record(const std::string& data_dir, std::string kind, std::string label, std::vector<UndoEntry> entries,
                      std::optional<std::string> source_root, std::optional<std::string> dest_root,
                      UndoJournal* journal) {
    try {
        const UndoLogGuard guard(data_dir);
        UndoLogFile log = UndoLogFile::read(undo_log_path(data_dir));
        fold_ended_journals(data_dir, log);
        UndoOp op;
        op.timestamp = undo_clock_seconds();
        op.id = make_undo_op_id(op.timestamp, [&](std::string_view id) { return log.has_id(id); });
        op.kind = std::move(kind);
        op.label = std::move(label);
        op.source_root = std::move(source_root);
        op.dest_root = std::move(dest_root);
        op.entries = std::move(entries);
        if (!op_is_valid_utf8(op)) return EILSEQ;  // cannot be written as JSON text
        if (journal) journal->recording_as(op.id);
        std::string json = undo_op_json(op);
        if (!log.append(std::move(op.id), std::move(json))) return log.error() ? log.error() : EIO;
        if (journal) journal->remove();
        return 0;
    } catch (const std::bad_alloc&) {
        return ENOMEM;
    } catch (...) {
        return EIO;  // the caller's work is done either way
    }
}

void batch_step(std::string_view step) {
    if (auto& hook = undo_log_test_hooks().batch_step) hook(step);
}

}  // namespace

void record_undo_op(const std::string& data_dir, std::string kind, std::string label, std::vector<UndoEntry> entries,
                    std::optional<std::string> source_root, std::optional<std::string> dest_root) {
    if (entries.empty()) return;
    std::error_code ec;
    fs::create_directories(data_dir, ec);
    (void)append_new_record(data_dir, std::move(kind), std::move(label), std::move(entries), std::move(source_root),
                            std::move(dest_root), nullptr);
}

UndoBatchRecorder::UndoBatchRecorder(std::string data_dir, std::string kind, std::string label)
    : data_dir_(std::move(data_dir)), kind_(std::move(kind)), label_(std::move(label)) {}

UndoBatchRecorder::~UndoBatchRecorder() {
    if (!finished_) finish();
}

void UndoBatchRecorder::set_roots(std::optional<std::string> source_root, std::optional<std::string> dest_root) {
    proposed_.emplace(std::move(source_root), std::move(dest_root));
}

void UndoBatchRecorder::open_journal() {
    journal_tried_ = true;
    std::error_code ec;
    fs::create_directories(data_dir_, ec);
    const UndoLogGuard guard(data_dir_);
    // A batch that died before this one begins is recorded first, its last
    // move judged on the disk as it left it, before this batch moves
    // anything it might have meant to move.
    fold_ended_journals(data_dir_);
    // Made under the guard: no fold sees the journal before it is locked.
    journal_ = UndoJournal::create(data_dir_, kind_, label_);
}

void UndoBatchRecorder::intend(UndoEntry entry) {
    if (intended_) not_made();  // an earlier move left unsettled did not happen as far as anyone knows
    intended_item_ = moved_item_at(entry.src);
    try {
        if (!journal_tried_ && !finished_) open_journal();
        if (journal_) {
            // Roots go first: the journal applies them once this move is made.
            if (proposed_ && *proposed_ != roots_) journal_->set_roots(proposed_->first, proposed_->second);
            journal_->add(entry, intended_item_);
        }
    } catch (...) {
        // The move stays in memory and is recorded when the batch ends.
    }
    intended_ = std::move(entry);
    batch_step("intended");
}

void UndoBatchRecorder::made() {
    if (!intended_) return;
    batch_step("made");
    if (proposed_) roots_ = std::move(*proposed_);
    proposed_.reset();
    entries_.push_back(std::move(*intended_));
    intended_.reset();
}

void UndoBatchRecorder::not_made() {
    if (!intended_) return;
    intended_.reset();
    proposed_.reset();
    try {
        if (journal_) journal_->not_made();
    } catch (...) {
        // Folding checks the disk for a move left unsettled.
    }
}

bool UndoBatchRecorder::finish(std::vector<std::string>* errors) {
    finished_ = true;
    // A move left unsettled (the work stopped abnormally) counts when the
    // disk shows it made.
    if (intended_) {
        if (move_was_made(intended_->src, intended_->dst, intended_item_))
            made();
        else
            not_made();
    }
    if (entries_.empty()) {
        if (journal_) journal_->remove();
        journal_.reset();
        return false;
    }
    std::string label = undo_label(label_, entries_.size());
    const int err = append_new_record(data_dir_, kind_, std::move(label), std::move(entries_), roots_.first,
                                      roots_.second, journal_.get());
    // A journal that holds every move stays for the next operation that can
    // write the log to fold; without one, the moves are lost to undo.
    if (err != 0 && errors) {
        const char* what = kind_ == "rename" ? "renames" : "moves";
        const char* until = journal_ && journal_->whole() ? " until the log can be written" : "";
        errors->insert(errors->begin(), undo_log_path(data_dir_) + ": the " + what + " were made but cannot be undone" +
                                            until + ": " + platform::os_error_text(err));
    }
    journal_.reset();
    entries_.clear();
    return err == 0;
}

std::vector<UndoEntry> undo_entries_from_pairs(PathPairs&& pairs) {
    std::vector<UndoEntry> entries;
    entries.reserve(pairs.size());
    for (auto& [src, dst] : pairs) entries.push_back(UndoEntry{std::move(src), std::move(dst), std::nullopt});
    return entries;
}

}  // namespace larkhold
