#include "undo/undo_journal.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <set>
#include <tuple>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lib/data_dir.hpp"
#include "lib/json_write.hpp"
#include "platform/fs_ops.hpp"
#include "undo/undo_log_file.hpp"

namespace larkhold {

namespace {

constexpr std::string_view kBatchPrefix = ".undo.jsonl.batch-";
constexpr std::string_view kRevertPrefix = ".undo.jsonl.revert-";

constexpr std::string_view kMadeLine = "{\"made\":true}";
constexpr std::string_view kNotMadeLine = "{\"not_made\":true}";
constexpr std::string_view kItemKey = "{\"item\":";

// 16 hex digits no other journal name is likely to have; the file is
// created exclusively all the same.
std::string random_name_part() {
    std::uint64_t n = 0;
    if (::getrandom(&n, sizeof n, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof n)) {
        static std::atomic<std::uint64_t> count{0};
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        n = (static_cast<std::uint64_t>(::getpid()) << 40) ^ static_cast<std::uint64_t>(now) ^
            (count++ * 0x9E3779B97F4A7C15ull);
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(n));
    return text;
}

std::string recorded_as_line(std::string_view id) {
    std::string line = "{\"recorded_as\":";
    append_json_string(line, id);
    return line + "}";
}

// The whole lines of a journal; a last line its writer's kill cut short
// names nothing.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) return lines;
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

std::optional<std::string> optional_text(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    return std::nullopt;
}

std::optional<Json> json_of(std::string_view line) {
    try {
        return parse_json_strict(line);
    } catch (...) {
        return std::nullopt;  // a line that does not read names nothing
    }
}

// `{"item":[…]}`
std::optional<MovedItem> item_of_line(std::string_view line) {
    if (!line.starts_with(kItemKey) || !line.ends_with('}')) return std::nullopt;
    return read_moved_item(line.substr(kItemKey.size(), line.size() - kItemKey.size() - 1));
}

// The journals this process is writing. A fold never opens them: where
// the file system emulates flock with record locks (NFS), a process's own
// lock does not hold it off, and closing any descriptor of the file would
// let go of it.
std::mutex own_journals_mutex;
std::set<std::string> own_journals;

void set_own(const std::string& path, bool own) {
    std::lock_guard lock(own_journals_mutex);
    if (own)
        own_journals.insert(path);
    else
        own_journals.erase(path);
}

bool is_own(const std::string& path) {
    std::lock_guard lock(own_journals_mutex);
    return own_journals.contains(path);
}

// ---- journals whose writer has ended ----

// A journal opened and locked by this process: its writer is gone.
class EndedJournal {
public:
    EndedJournal(int fd, std::string path, bool revert, struct timespec modified)
        : fd_(fd), path_(std::move(path)), revert_(revert), modified_(modified) {}
    ~EndedJournal() {
        if (fd_ >= 0) ::close(fd_);
    }
    EndedJournal(EndedJournal&& other) noexcept
        : fd_(std::exchange(other.fd_, -1)),
          path_(std::move(other.path_)),
          revert_(other.revert_),
          modified_(other.modified_) {}
    EndedJournal& operator=(EndedJournal&& other) noexcept {
        std::swap(fd_, other.fd_);
        std::swap(path_, other.path_);
        std::swap(revert_, other.revert_);
        std::swap(modified_, other.modified_);
        return *this;
    }

    bool revert() const { return revert_; }
    const struct timespec& modified() const { return modified_; }
    const std::string& path() const { return path_; }

    std::string_view read() {
        bool complete = true;
        file_ = LogFolderFile::read_fd(fd_, complete);
        return file_.bytes();
    }
    // Adds `lines` after what was read (after a line cut short, if any).
    // False when they could not be written whole.
    bool add(std::string lines) {
        const std::string_view text = file_.bytes();
        if (!text.empty() && !text.ends_with('\n')) lines.insert(lines.begin(), '\n');
        return ::lseek(fd_, 0, SEEK_END) >= 0 && platform::write_all(fd_, lines);
    }
    void remove() { ::unlink(path_.c_str()); }

private:
    int fd_;
    std::string path_;
    bool revert_;
    struct timespec modified_;
    LogFolderFile file_;
};

bool earlier(const struct timespec& a, const struct timespec& b) {
    return std::tie(a.tv_sec, a.tv_nsec) < std::tie(b.tv_sec, b.tv_nsec);
}

// The log as it stands (a link followed, as its writers follow it).
std::optional<MovedItem> log_stamp(const std::string& data_dir) {
    struct stat st {};
    if (::stat(undo_log_path(data_dir).c_str(), &st) != 0) return std::nullopt;
    return moved_item_of(st);
}

// What a fold found before it changed anything: the log, and every journal
// beside it with the time of its last line and whether its writer ended.
// Other batches' moves since a dead batch's last line are told by these.
struct FoldScene {
    struct Journal {
        std::string path;
        struct timespec modified;
        bool ended;
    };
    std::optional<MovedItem> log;
    std::vector<Journal> journals;
};

// The journals in `data_dir` whose writer has ended, oldest first, each
// held by this process's lock on it; `scene` gets what the folder held.
std::vector<EndedJournal> ended_journals(const std::string& data_dir, FoldScene* scene = nullptr) {
    std::vector<EndedJournal> out;
    DIR* dir = ::opendir(data_dir.c_str());
    if (!dir) return out;
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view name(e->d_name);
        const bool batch = name.starts_with(kBatchPrefix), revert = name.starts_with(kRevertPrefix);
        if (!batch && !revert) continue;
        std::string path = join_path(data_dir, std::string(name));
        // A journal that cannot be opened and locked here counts as running.
        auto running = [&] {
            struct stat st {};
            if (scene && ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
                scene->journals.push_back({path, st.st_mtim, false});
        };
        if (is_own(path)) {
            running();
            continue;
        }
        // Never through a link, and never a FIFO's open that waits.
        int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            running();
            continue;
        }
        struct stat st {};
        // A lock that cannot be taken is held by a running writer (or, on a
        // file system without locks, tells nothing): the journal stays.
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            running();
            continue;
        }
        if (scene) scene->journals.push_back({path, st.st_mtim, true});
        out.emplace_back(fd, std::move(path), revert, st.st_mtim);
    }
    ::closedir(dir);
    if (scene) scene->log = log_stamp(data_dir);
    std::sort(out.begin(), out.end(), [](const EndedJournal& a, const EndedJournal& b) {
        return std::tie(a.modified().tv_sec, a.modified().tv_nsec, a.path()) <
               std::tie(b.modified().tv_sec, b.modified().tv_nsec, b.path());
    });
    return out;
}

// ---- batches ----

using Roots = std::pair<std::optional<std::string>, std::optional<std::string>>;

// What a batch journal says of its batch.
struct JournalBatch {
    std::string kind, label;
    Roots roots;
    std::vector<std::string_view> entries;  // in the log's written form
    std::optional<std::string> recorded_as;
    // How the log stood when the batch began (journals of earlier builds
    // do not say).
    std::optional<MovedItem> log_at_start;
    // The last move, when no line tells whether it was made: its line, what
    // stood at its source, and the roots the batch has once it is made.
    struct Unsettled {
        std::string_view line;
        std::optional<MovedItem> item;
        std::optional<Roots> roots;
    };
    std::optional<Unsettled> unsettled;

    void settle(bool made) {
        if (made) {
            entries.push_back(unsettled->line);
            if (unsettled->roots) roots = std::move(*unsettled->roots);
        }
        unsettled.reset();
    }
};

// Reads the batch of `text`; nullopt when it is no journal that can be read.
std::optional<JournalBatch> read_batch_journal(std::string_view text) {
    const std::vector<std::string_view> lines = lines_of(text);
    if (lines.empty()) return std::nullopt;
    JournalBatch batch;
    const auto head = json_of(lines[0]);
    if (!head || !head->is_object() || !head->contains("kind") || !(*head)["kind"].is_string() ||
        !head->contains("label") || !(*head)["label"].is_string())
        return std::nullopt;
    batch.kind = (*head)["kind"].get<std::string>();
    batch.label = (*head)["label"].get<std::string>();
    if (const auto it = head->find("log"); it != head->end()) batch.log_at_start = read_moved_item(it->dump());

    // What stands at the next move's source, and the roots once it is made.
    std::optional<std::string_view> next_item;
    std::optional<Roots> proposed;
    auto settle = [&](bool made) {
        if (batch.unsettled) {
            batch.settle(made);
            proposed.reset();
        } else if (!made) {
            proposed.reset();
        }
    };
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (line.starts_with("{\"src\":")) {
            if (!read_written_undo_entry(line)) continue;
            settle(true);  // its writer went on to the next move: this one was made
            const auto item = std::exchange(next_item, std::nullopt);
            batch.unsettled = JournalBatch::Unsettled{line, item ? item_of_line(*item) : std::nullopt,
                                                      std::exchange(proposed, std::nullopt)};
        } else if (line.starts_with(kItemKey)) {
            settle(true);
            next_item = line;
        } else if (line == kMadeLine) {
            settle(true);
        } else if (line == kNotMadeLine) {
            settle(false);
        } else if (const auto json = json_of(line); json && json->is_object()) {
            if (json->contains("roots") && (*json)["roots"].is_array() && (*json)["roots"].size() == 2) {
                settle(true);
                proposed.emplace(optional_text((*json)["roots"][0]), optional_text((*json)["roots"][1]));
            } else if (json->contains("recorded_as") && (*json)["recorded_as"].is_string()) {
                batch.recorded_as = (*json)["recorded_as"].get<std::string>();  // settles nothing
            }
        }
    }
    return batch;
}

// Whether the disk can tell if a dead batch made its last move. It can
// while no one else has moved anything since that move was journaled:
// every other journal has ended and said its last word before it, and the
// log is as it was then. A batch running meanwhile, or one that journaled
// later, may have moved the same files or put others in their place (and
// would record its own moves too): then the move counts as not made.
bool disk_tells(const EndedJournal& journal, const JournalBatch& batch, const FoldScene& scene) {
    const struct timespec& last_line = journal.modified();
    for (const auto& other : scene.journals)
        if (other.path != journal.path() && (!other.ended || !earlier(other.modified, last_line))) return false;
    if (scene.log == batch.log_at_start && batch.log_at_start) return true;  // unchanged since the batch began
    if (!scene.log) return !batch.log_at_start;
    const struct timespec log_changed {
        static_cast<time_t>(scene.log->modified_s), static_cast<long>(scene.log->modified_ns)
    };
    return earlier(log_changed, last_line);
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

std::string batch_record_json(const JournalBatch& batch, const std::string& id, std::int64_t seconds) {
    std::string record;
    std::size_t length = 256;
    for (auto e : batch.entries) length += e.size() + 1;
    record.reserve(length);
    JsonWriter w(record);
    w.begin_object();
    w.key("id");
    w.value(id);
    w.key("kind");
    w.value(batch.kind);
    w.key("label");
    w.value(undo_label(batch.label, batch.entries.size()));
    w.key("timestamp");
    w.value(seconds);
    if (batch.roots.first) {
        w.key("source_root");
        w.value(*batch.roots.first);
    }
    if (batch.roots.second) {
        w.key("dest_root");
        w.value(*batch.roots.second);
    }
    w.key("entries");
    record.push_back('[');
    for (std::size_t i = 0; i < batch.entries.size(); ++i) {
        if (i) record.push_back(',');
        record.append(batch.entries[i]);
    }
    record.push_back(']');
    w.end_object();
    return record;
}

// The batch journal as a record of `log`; false when it stays for later.
bool fold_batch(EndedJournal& journal, UndoLogFile& log, const FoldScene& scene) {
    std::optional<JournalBatch> batch = read_batch_journal(journal.read());
    // A last move that its writer did not live to settle is judged on the
    // disk, where the disk can tell; a move across file systems cut short
    // while it held the original set aside is finished or undone.
    std::optional<bool> verdict;
    if (batch && batch->unsettled) {
        const auto entry = read_written_undo_entry(batch->unsettled->line);
        if (entry && disk_tells(journal, *batch, scene)) {
            verdict = settle_move(entry->src, entry->dst, batch->unsettled->item);
        } else {
            verdict = false;
            if (entry) platform::put_back_set_aside(entry->src);  // never left hidden
        }
        batch->settle(*verdict);
    }
    if (!batch || batch->entries.empty()) {
        journal.remove();  // nothing to record
        return true;
    }
    // Written to the log before its writer (or a fold) died, journal not
    // yet removed.
    if (batch->recorded_as)
        for (std::size_t i = 0; i < log.size(); ++i)
            if (is_recorded_as(log, i, *batch, *batch->recorded_as)) {
                journal.remove();
                return true;
            }
    // Dated when its last move was journaled.
    const std::int64_t seconds = std::max<std::int64_t>(journal.modified().tv_sec, 0);
    const std::string id = make_undo_op_id(seconds, [&](std::string_view taken) { return log.has_id(taken); });
    // The verdict, then the mark, before the record: a fold that dies (or
    // cannot write the log) leaves a journal that the next fold reads the
    // same way, and knows for recorded once the record is there.
    std::string lines;
    if (verdict) lines += std::string(*verdict ? kMadeLine : kNotMadeLine) + "\n";
    lines += recorded_as_line(id) + "\n";
    if (!journal.add(std::move(lines))) return false;
    if (!log.append(id, batch_record_json(*batch, id, seconds))) return false;
    journal.remove();
    return true;
}

// ---- reverts ----

// A revert journal's record, how far the revert got, and whether that is
// its writer's own word or the fold's.
struct JournalRevert {
    std::string id;
    std::size_t entries = 0;
    std::optional<std::size_t> left;  // a verdict line
    std::optional<std::size_t> last_back;
    std::optional<MovedItem> last_item;  // what stood at that entry's dst
};

std::optional<std::size_t> size_value(const Json& json, std::string_view key) {
    const auto it = json.find(key);
    if (it == json.end() || !it->is_number_unsigned()) return std::nullopt;
    return it->get<std::size_t>();
}

std::optional<JournalRevert> read_revert_journal(std::string_view text) {
    const std::vector<std::string_view> lines = lines_of(text);
    if (lines.empty()) return std::nullopt;
    const auto head = json_of(lines[0]);
    if (!head || !head->is_object() || !head->contains("revert") || !(*head)["revert"].is_string()) return std::nullopt;
    JournalRevert revert;
    revert.id = (*head)["revert"].get<std::string>();
    const auto entries = size_value(*head, "entries");
    if (!entries) return std::nullopt;
    revert.entries = *entries;
    // Lines only grow, each saying more than the one before: the last that
    // reads says it all (a revert of a million entries leaves as many).
    for (std::size_t i = lines.size(); i-- > 1;) {
        const auto json = json_of(lines[i]);
        if (!json || !json->is_object()) continue;
        if (const auto left = size_value(*json, "left")) {
            revert.left = std::min(*left, revert.entries);
            break;
        }
        if (const auto back = size_value(*json, "back"); back && *back < revert.entries) {
            revert.last_back = back;
            if (const auto it = json->find("item"); it != json->end()) revert.last_item = read_moved_item(it->dump());
            break;
        }
    }
    return revert;
}

// The record's entries still to undo after the revert its journal tells of.
std::size_t entries_left(const JournalRevert& revert, const UndoOp& op) {
    if (revert.left) return *revert.left;
    if (!revert.last_back) return revert.entries;
    // Entries after the last one it began are back (or failed, and were
    // reported); that one is back when the disk shows it, a copy back to
    // another file system once it is finished.
    const UndoEntry& e = op.entries[*revert.last_back];
    return *revert.last_back + (settle_move(e.dst, e.src, revert.last_item) ? 0 : 1);
}

// Shortens the reverted record to the entries still to undo, or takes it
// out; false when the journal stays for later.
bool fold_revert(EndedJournal& journal, UndoLogFile& log) {
    const std::optional<JournalRevert> revert = read_revert_journal(journal.read());
    std::optional<std::size_t> at;
    if (revert)
        for (std::size_t i = 0; i < log.size() && !at; ++i)
            if (log.id(i) == revert->id && written_entry_count(log.json(i)) == revert->entries) at = i;
    // No such record (any more): the revert was done with it.
    if (!at) {
        journal.remove();
        return true;
    }
    UndoOp op = log.op(*at);
    const std::size_t left = entries_left(*revert, op);
    if (left >= revert->entries) {
        journal.remove();  // nothing was moved back
        return true;
    }
    if (!revert->left && !journal.add("{\"left\":" + std::to_string(left) + "}\n")) return false;
    bool changed = false;
    if (left == 0) {
        changed = log.remove(*at);
    } else {
        op.entries.resize(left);
        op.label = relabel(op.label, revert->entries, left);
        changed = log.replace(*at, undo_op_json(op));
    }
    if (!changed) return false;
    journal.remove();
    return true;
}

void fold(std::vector<EndedJournal>& journals, UndoLogFile& log, const FoldScene& scene) {
    for (auto& journal : journals) {
        try {
            if (journal.revert())
                fold_revert(journal, log);
            else
                fold_batch(journal, log, scene);
        } catch (...) {
            // It stays for the next operation.
        }
    }
}

}  // namespace

// ---- JournalFile ----

std::unique_ptr<JournalFile> JournalFile::create(const std::string& data_dir, std::string_view prefix) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string path = join_path(data_dir, std::string(prefix) + random_name_part());
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return nullptr;
        }
        // Without the lock no one could tell that this journal's writer lives.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::unlink(path.c_str());
            ::close(fd);
            return nullptr;
        }
        set_own(path, true);
        return std::unique_ptr<JournalFile>(new JournalFile(fd, std::move(path)));
    }
    return nullptr;
}

JournalFile::~JournalFile() {
    if (fd_ < 0) return;
    ::close(fd_);
    set_own(path_, false);
}

void JournalFile::write(std::string_view lines) {
    if (error_ != 0 || fd_ < 0) return;
    if (!platform::write_all(fd_, lines)) error_ = errno ? errno : EIO;
}

void JournalFile::reserve(std::uint64_t bytes) {
    if (error_ != 0 || fd_ < 0) return;
    // Blocks set aside past the end: the size, and so what a fold reads,
    // stays what was written.
    int result = 0;
    while ((result = ::fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes))) != 0 && errno == EINTR) {
    }
    if (result != 0 && errno != EOPNOTSUPP && errno != ENOSYS) error_ = errno;  // else the disk cannot tell
}

void JournalFile::remove() {
    if (fd_ < 0) return;
    // The name goes first: no fold ever finds it unlocked.
    ::unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
    set_own(path_, false);
}

// ---- UndoJournal ----

std::unique_ptr<UndoJournal> UndoJournal::create(const std::string& data_dir, std::string_view kind,
                                                 std::string_view label) {
    auto file = JournalFile::create(data_dir, kBatchPrefix);
    if (!file) return nullptr;
    std::string head;
    JsonWriter w(head);
    w.begin_object();
    w.key("kind");
    w.value(kind);
    w.key("label");
    w.value(label);
    if (const auto log = log_stamp(data_dir)) {
        w.key("log");
        w.raw(moved_item_json(*log));
    }
    w.end_object();
    head.push_back('\n');
    file->write(head);
    return std::unique_ptr<UndoJournal>(new UndoJournal(std::move(file)));
}

void UndoJournal::add(const UndoEntry& entry, const std::optional<MovedItem>& item) {
    line_.clear();
    if (item) line_ += std::string(kItemKey) + moved_item_json(*item) + "}\n";
    append_undo_entry_json(line_, entry);
    line_.push_back('\n');
    file_->write(line_);
    last_unsettled_ = true;
}

void UndoJournal::not_made() {
    file_->write(std::string(kNotMadeLine) + "\n");
    last_unsettled_ = false;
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
    line_ += "]}\n";
    file_->write(line_);
    last_unsettled_ = false;  // the writer went on: the move before was made
}

void UndoJournal::recording_as(std::string_view id) {
    line_.clear();
    if (last_unsettled_) line_ += std::string(kMadeLine) + "\n";
    line_ += recorded_as_line(id) + "\n";
    file_->write(line_);
    last_unsettled_ = false;
}

// ---- RevertJournal ----

std::unique_ptr<RevertJournal> RevertJournal::create(const std::string& data_dir, std::string_view id,
                                                     std::size_t entries) {
    auto file = JournalFile::create(data_dir, kRevertPrefix);
    if (!file) return nullptr;
    std::string head = "{\"revert\":";
    append_json_string(head, id);
    head += ",\"entries\":" + std::to_string(entries) + "}\n";
    // The longest lines there can be: a "back" line per entry, its number
    // and item (device, inode, type, size, seconds, nanoseconds) of the most
    // digits each can have, and one "left" line.
    const std::uint64_t index_digits = std::to_string(entries).size();
    const std::uint64_t longest_back =
        std::string_view("{\"back\":,\"item\":[,,,,,]}\n").size() + index_digits + 20 + 20 + 6 + 20 + 20 + 9;
    const std::uint64_t longest_left = std::string_view("{\"left\":}\n").size() + index_digits;
    file->reserve(head.size() + entries * longest_back + longest_left);
    file->write(head);
    return std::unique_ptr<RevertJournal>(new RevertJournal(std::move(file)));
}

void RevertJournal::back(std::size_t index, const std::optional<MovedItem>& item) {
    line_ = "{\"back\":" + std::to_string(index);
    if (item) line_ += ",\"item\":" + moved_item_json(*item);
    line_ += "}\n";
    file_->write(line_);
}

void RevertJournal::all_handled() { file_->write("{\"left\":0}\n"); }

// ---- folding ----

void fold_ended_journals(const std::string& data_dir, UndoLogFile& log) {
    FoldScene scene;
    auto journals = ended_journals(data_dir, &scene);
    fold(journals, log, scene);
}

void fold_ended_journals(const std::string& data_dir) {
    FoldScene scene;
    auto journals = ended_journals(data_dir, &scene);
    if (journals.empty()) return;
    UndoLogFile log = UndoLogFile::read(undo_log_path(data_dir));
    fold(journals, log, scene);
}

void remove_ended_journals(const std::string& data_dir) {
    for (auto& journal : ended_journals(data_dir)) journal.remove();
}

std::string relabel(std::string_view label, std::size_t from, std::size_t to) {
    const std::string old_number = std::to_string(from);
    for (std::size_t i = 0; i < label.size();) {
        if (label[i] < '0' || label[i] > '9') {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < label.size() && label[end] >= '0' && label[end] <= '9') ++end;
        if (label.substr(i, end - i) == old_number)
            return std::string(label.substr(0, i)) + std::to_string(to) + std::string(label.substr(end));
        i = end;
    }
    return std::string(label);
}

}  // namespace larkhold
