/*
 * Loads a log of one JSON record per line, keeps each record as a view of its text, and writes
 * changes back. WrittenForm, a strict single-pass matcher, tries each line first; what it refuses
 * goes to parse_undo_line, and the text made from the result is held in written_. append and
 * remove change the file in place while clean_ holds and open_as_read finds the file unchanged;
 * otherwise they, like replace, build a new file in prepare_rewrite and swap it in with
 * commit_rewrite. The size and stamp kept after a change are what the next open_as_read compares
 * against.
 */
#include "undo/undo_log_file.hpp"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lib/json_write.hpp"
#include "lib/utf8.hpp"
#include "platform/fs_ops.hpp"

namespace larkhold {

namespace fs = std::filesystem;

namespace {

int lower_hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Reads JSON in the form the log's writer gives it, left to right; any
// other form (white space, another key order, another escape) fails.
class WrittenForm {
public:
    // Holds only a view, so the text must outlive the reader. After a failed call the position may
    // stand part way through a value; callers then give up on the whole text.
    explicit WrittenForm(std::string_view text) : s_(text) {}

    bool at_end() const { return i_ == s_.size(); }

    // Moves on only on a match, so a failed call can be used to probe for an optional key. Near
    // the end substr comes out shorter than the text and the comparison fails without reading past
    // it.
    bool literal(std::string_view text) {
        if (s_.substr(i_, text.size()) != text) return false;
        i_ += text.size();
        return true;
    }

    // A string; its value goes to `out` unless that is null (which only
    // checks it, much faster).
    bool string(std::string* out) {
        if (!literal("\"")) return false;
        if (out) out->clear();
        for (;;) {
            // The plain run up to the next special character is appended in one piece; running
            // into the end of the text means that the closing quote is missing.
            const std::size_t j = json_next_to_escape(s_, i_);
            if (j == s_.size()) return false;
            if (out) out->append(s_.data() + i_, j - i_);
            if (s_[j] == '"') {
                i_ = j + 1;
                return true;
            }
            if (s_[j] != '\\' || j + 1 == s_.size()) return false;  // a raw control character
            char c = 0;
            std::size_t length = 2;
            switch (s_[j + 1]) {
                case '"': c = '"'; break;
                case '\\': c = '\\'; break;
                case 'b': c = '\b'; break;
                case 'f': c = '\f'; break;
                case 'n': c = '\n'; break;
                case 'r': c = '\r'; break;
                case 't': c = '\t'; break;
                case 'u': {
                    // Only the other control characters, as \\u00xx.
                    if (s_.substr(j + 2, 2) != "00" || j + 6 > s_.size()) return false;
                    const int high = lower_hex_digit(s_[j + 4]), low = lower_hex_digit(s_[j + 5]);
                    if (high < 0 || high > 1 || low < 0) return false;
                    c = static_cast<char>(high * 16 + low);
                    if (c == '\b' || c == '\f' || c == '\n' || c == '\r' || c == '\t') return false;
                    length = 6;
                    break;
                }
                default: return false;
            }
            if (out) out->push_back(c);
            i_ = j + length;
        }
    }

    bool optional_string(std::optional<std::string>* out) {
        if (!out) return string(nullptr);
        out->emplace();
        return string(&**out);
    }

    // A signed 64-bit integer without leading zeros or "-0".
    bool integer(std::int64_t& value) {
        const std::size_t start = i_;
        if (i_ < s_.size() && s_[i_] == '-') ++i_;
        const std::size_t digits = i_;
        while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
        // With "-0", digits is one past start, and with "007" there is more than one digit, so
        // both fail; "0" and "-5" pass. A number beyond 64 bits passes here but is refused by
        // from_chars below.
        if (i_ == digits || (s_[digits] == '0' && (i_ - digits > 1 || digits != start))) return false;
        auto [end, ec] = std::from_chars(s_.data() + start, s_.data() + i_, value);
        return ec == std::errc() && end == s_.data() + i_;
    }

    bool entry(UndoEntry* out) {
        if (!literal("{\"src\":") || !string(out ? &out->src : nullptr) || !literal(",\"dst\":") ||
            !string(out ? &out->dst : nullptr))
            return false;
        // The key may be missing, and then the field is cleared so that it differs from a category
        // that is present but empty.
        if (literal(",\"category\":")) {
            if (!optional_string(out ? &out->category : nullptr)) return false;
        } else if (out) {
            out->category.reset();
        }
        return literal("}");
    }

    // A whole record; its id always goes to `id`, the rest to `out` unless null.
    bool record(std::string& id, UndoOp* out) {
        // Parsed into a local even when only checking, so that a line with an out-of-range
        // timestamp is not accepted as written form.
        std::int64_t timestamp = 0;
        if (!literal("{\"id\":") || !string(&id) || !literal(",\"kind\":") || !string(out ? &out->kind : nullptr) ||
            !literal(",\"label\":") || !string(out ? &out->label : nullptr) || !literal(",\"timestamp\":") ||
            !integer(timestamp))
            return false;
        if (literal(",\"source_root\":") && !optional_string(out ? &out->source_root : nullptr)) return false;
        if (literal(",\"dest_root\":") && !optional_string(out ? &out->dest_root : nullptr)) return false;
        if (!literal(",\"entries\":[")) return false;
        // An empty list is closed at once. Otherwise each comma must be followed by another entry,
        // so "[{...},]" fails inside entry().
        if (!literal("]")) {
            do {
                if (!entry(out ? &out->entries.emplace_back() : nullptr)) return false;
            } while (literal(","));
            if (!literal("]")) return false;
        }
        if (out) {
            out->id = id;
            out->timestamp = timestamp;
        }
        return literal("}") && at_end();
    }

private:
    std::string_view s_;
    std::size_t i_ = 0;
};

// Called once a change has succeeded and the fields describe the new file, so the hook sees the
// log and the disk in step.
void after_log_write() {
    if (auto& hook = undo_log_test_hooks().after_log_write) hook();
}

}  // namespace

void advise_huge_pages(const void* at, std::size_t size) {
    constexpr std::uintptr_t kHuge = 2u << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(at);
    // Rounds the start up and the end down to 2 MiB. For 6 MiB starting at 3 MiB the range is 4 to
    // 8 MiB; for 2 MiB starting at 1 MiB both ends come to 2 MiB and no call is made.
    const std::uintptr_t begin = (start + kHuge - 1) & ~(kHuge - 1), end = (start + size) & ~(kHuge - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

FileStamp FileStamp::of(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev),        static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::int64_t>(st.st_mtim.tv_sec), static_cast<std::int64_t>(st.st_mtim.tv_nsec),
            static_cast<std::int64_t>(st.st_ctim.tv_sec), static_cast<std::int64_t>(st.st_ctim.tv_nsec)};
}

LogFolderFile LogFolderFile::read(const std::string& path, bool& complete) {
    complete = true;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        LogFolderFile none;
        // A missing file or a missing folder on the way to it counts as an empty log. Any other
        // failure must be reported, or a later rewrite would replace records that were never seen.
        if (errno != ENOENT && errno != ENOTDIR) {
            none.error_ = errno;  // there, but not to be read
            complete = false;
        }
        return none;
    }
    LogFolderFile file = read_fd(fd, complete);
    ::close(fd);
    return file;
}

LogFolderFile LogFolderFile::read_fd(int fd, bool& complete) {
    LogFolderFile file;
    complete = true;
    struct stat st {};
    // One byte more than the file holds, so that the read that finds its
    // end needs no more room.
    const bool known = ::fstat(fd, &st) == 0;
    // Stamped before the bytes are read. If another program writes during the read, the stamp is
    // the older one and open_as_read can notice; a stamp taken afterwards could match content that
    // was not read.
    if (known) file.stamp_ = FileStamp::of(st);
    if (known && S_ISDIR(st.st_mode)) {
        file.error_ = EISDIR;
        complete = false;
        return file;
    }
    std::size_t room = known && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : 65536;
    file.data_.reset(new char[room]);
    advise_huge_pages(file.data_.get(), room);
    for (;;) {
        // Growing before the read also keeps its length above zero; a read of zero bytes would
        // return 0 and pass for the end of the file.
        if (file.size_ == room) {  // the file grew meanwhile
            std::unique_ptr<char[]> more(new char[room * 2]);
            std::memcpy(more.get(), file.data_.get(), file.size_);
            file.data_ = std::move(more);
            room *= 2;
        }
        ssize_t got = ::read(fd, file.data_.get() + file.size_, room - file.size_);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            complete = got == 0;
            if (got < 0) file.error_ = errno;
            break;
        }
        file.size_ += static_cast<std::size_t>(got);
    }
    return file;
}

std::optional<UndoOp> read_written_undo_line(std::string_view line) {
    UndoOp op;
    std::string id;
    // WrittenForm looks only at quotes, backslashes and control characters, so the encoding has to
    // be checked separately.
    if (!is_valid_utf8(line) || !WrittenForm(line).record(id, &op)) return std::nullopt;
    return op;
}

std::optional<UndoEntry> read_written_undo_entry(std::string_view text) {
    UndoEntry entry;
    WrittenForm form(text);
    if (!is_valid_utf8(text) || !form.entry(&entry) || !form.at_end()) return std::nullopt;
    return entry;
}

// Record texts are views into file_'s heap buffer or into strings in written_. Appending to a
// deque does not move its elements, so earlier views stay valid, which a vector of strings would
// not ensure.
UndoLogFile UndoLogFile::read(std::string path) {
    UndoLogFile log;
    log.path_ = std::move(path);
    bool complete = true;
    log.file_ = LogFolderFile::read(log.path_, complete);
    log.clean_ = complete;
    const std::string_view bytes = log.file_.bytes();
    for (std::size_t start = 0; start < bytes.size();) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) {
            end = bytes.size();
            log.clean_ = false;  // a last line cut short, or written by hand
        }
        std::string_view line = bytes.substr(start, end - start);
        Record record;
        // The offset counts from the start of the file, line feeds included: after a first line of
        // 10 bytes the second record starts at 11. remove cuts the file at this point.
        record.offset = start;
        start = end + 1;
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
            log.clean_ = false;
        }
        // Passing null skips building the entries; only the id is extracted, and op() reads the
        // rest when it is wanted.
        if (is_valid_utf8(line) && WrittenForm(line).record(record.id, nullptr)) {
            record.json = line;
            log.records_.push_back(std::move(record));
            continue;
        }
        // Any other readable form is kept as the writer would write it.
        log.clean_ = false;
        // A line that neither reader accepts, a blank one included, gets no record. As clean_ is
        // now false, the next successful change writes a file without it.
        if (auto op = parse_undo_line(line)) {
            log.written_.push_back(undo_op_json(*op));
            record.json = log.written_.back();
            record.id = std::move(op->id);
            log.records_.push_back(std::move(record));
        }
    }
    log.size_ = bytes.size();
    log.stamp_ = log.file_.stamp();
    log.read_error_ = log.file_.error();
    return log;
}

// Parses the text anew at each call. The full reader is the fallback for a text the strict one
// refuses, and an empty UndoOp comes back if both refuse it.
UndoOp UndoLogFile::op(std::size_t i) const {
    if (auto op = read_written_undo_line(records_[i].json)) return std::move(*op);
    return parse_undo_line(records_[i].json).value_or(UndoOp{});
}

bool UndoLogFile::has_id(std::string_view id) const {
    for (const auto& r : records_)
        if (r.id == id) return true;
    return false;
}

std::string UndoLogFile::list_json() const {
    // Two brackets and a comma per record, one comma more than needed: two records of 10 bytes
    // reserve 24 and use 23, so the appends below never reallocate.
    std::size_t length = 2;
    for (const auto& r : records_) length += r.json.size() + 1;
    std::string out;
    out.reserve(length);
    advise_huge_pages(out.data(), length);
    out.push_back('[');
    for (auto it = records_.rbegin(); it != records_.rend(); ++it) {
        if (it != records_.rbegin()) out.push_back(',');
        out.append(it->json);
    }
    out.push_back(']');
    return out;
}

// In the written form the entries come last and a quote inside a string is
// escaped: the first ',"entries":[' ends the batch's own fields, and each
// '{"src":' after it begins an entry.
constexpr std::string_view kEntriesKey = ",\"entries\":[";
constexpr std::string_view kEntryStart = "{\"src\":";

// Searches for entry starts only from the entries key on. Without that key the inner find gives
// npos, the outer one does too, and the count is 0.
std::size_t written_entry_count(std::string_view json) {
    std::size_t count = 0;
    for (std::size_t at = json.find(kEntryStart, json.find(kEntriesKey)); at != std::string_view::npos;
         at = json.find(kEntryStart, at + 1))
        ++count;
    return count;
}

std::string UndoLogFile::batches_json() const {
    std::string out = "[";
    for (auto it = records_.rbegin(); it != records_.rend(); ++it) {
        const std::string_view json = it->json;
        if (it != records_.rbegin()) out.push_back(',');
        // The cut drops the entries with their closing bracket and the record's closing brace, so
        // one brace is put back: {"id":"a",...,"entries":[{...},{...}]} becomes
        // {"id":"a",...,"entry_count":2}.
        out.append(json.substr(0, json.find(kEntriesKey)));
        out.append(",\"entry_count\":");
        out.append(std::to_string(written_entry_count(json)));
        out.push_back('}');
    }
    out.push_back(']');
    return out;
}

bool UndoLogFile::append(std::string id, std::string record_json) {
    if (auto& hooks = undo_log_test_hooks(); hooks.before_log_write) hooks.before_log_write();
    // A full log cannot be appended to in place, because dropping the oldest record means removing
    // the file's first line.
    const int fd = clean_ && records_.size() < MAX_UNDO_OPS ? open_as_read(O_WRONLY | O_APPEND | O_CREAT) : -1;
    if (fd < 0) {
        // Works on a copy, so that records_ still describes the old file if the rewrite fails.
        std::vector<Record> records = records_;
        written_.push_back(std::move(record_json));
        records.push_back({written_.back(), std::move(id), 0});
        if (records.size() > MAX_UNDO_OPS)
            records.erase(records.begin(), records.end() - static_cast<std::ptrdiff_t>(MAX_UNDO_OPS));
        return rewrite(std::move(records));
    }
    record_json.push_back('\n');
    // One write: a crash leaves the line whole, or cut short where the
    // reader skips it and the next change writes the file anew.
    bool ok = platform::write_all(fd, record_json) && ::fdatasync(fd) == 0;
    if (!ok) error_ = errno;
    // Runs before the descriptor is closed and before the offset below is worked out, which relies
    // on size_ being the new length.
    if (ok) note_written(fd, size_ + record_json.size());
    ::close(fd);
    if (!ok) {
        // Part of the line may have reached the file, so it can no longer be extended or cut; the
        // next change rewrites it from records_.
        clean_ = false;
        return false;
    }
    record_json.pop_back();
    written_.push_back(std::move(record_json));
    // Gives the old end of the file: with 100 bytes before and a record of 20, size_ is now 121
    // and the offset 121 - 20 - 1 = 100.
    records_.push_back({written_.back(), std::move(id), size_ - written_.back().size() - 1});
    after_log_write();
    return true;
}

bool UndoLogFile::remove(std::size_t i) {
    if (auto& hooks = undo_log_test_hooks(); hooks.before_log_write) hooks.before_log_write();
    // Used only for the index it was prepared for, and taken out before the commit so that it
    // cannot be committed twice.
    if (prepared_removal_ && prepared_removal_->first == i) {
        Rewrite prepared = std::move(prepared_removal_->second);
        prepared_removal_.reset();
        return commit_rewrite(prepared);
    }
    // The newest record is the file's last line: cut it off.
    const int fd = clean_ && i + 1 == records_.size() ? open_as_read(O_WRONLY) : -1;
    if (fd < 0) {
        std::vector<Record> records = records_;
        records.erase(records.begin() + static_cast<std::ptrdiff_t>(i));
        return rewrite(std::move(records));
    }
    // The offset is exact only while clean_ holds, which the branch above has made sure of.
    // Everything from there on is the last record's line.
    const std::size_t offset = records_[i].offset;
    bool ok = ::ftruncate(fd, static_cast<off_t>(offset)) == 0 && ::fdatasync(fd) == 0;
    if (!ok) error_ = errno;
    if (ok) note_written(fd, offset);
    ::close(fd);
    if (!ok) return false;
    records_.pop_back();
    after_log_write();
    return true;
}

// Without a stamp, the file must be empty and size_ 0. After a note_written that could not get a
// stamp, a log with content is therefore refused here and rewritten.
int UndoLogFile::open_as_read(int flags) {
    std::error_code ec;
    if (flags & O_CREAT) fs::create_directories(fs::path(path_).parent_path(), ec);
    const int fd = ::open(path_.c_str(), flags | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    struct stat st {};
    // A file that was absent when read is the one just made, empty.
    const bool as_read = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                         static_cast<std::size_t>(st.st_size) == size_ &&
                         (stamp_ ? FileStamp::of(st) == *stamp_ : size_ == 0);
    if (!as_read) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Our own write changes the file's times, so without a new stamp the next open_as_read would
// refuse the file. Asking through fd describes the file just written, even if the path now leads
// elsewhere.
void UndoLogFile::note_written(int fd, std::size_t size) {
    struct stat st {};
    if (::fstat(fd, &st) == 0)
        stamp_ = FileStamp::of(st);
    else
        stamp_.reset();
    size_ = size;
}

int UndoLogFile::prepare_removal(std::size_t i) {
    prepared_removal_.reset();
    if (read_error_ != 0) return read_error_;
    // AT_EACCESS checks with the effective user, as the later open does. Nothing is prepared in
    // this case; remove finds no prepared file and cuts the last line off.
    if (clean_ && i + 1 == records_.size() && ::faccessat(AT_FDCWD, path_.c_str(), W_OK, AT_EACCESS) == 0) return 0;
    std::vector<Record> records = records_;
    records.erase(records.begin() + static_cast<std::ptrdiff_t>(i));
    Rewrite rewrite;
    if (int err = prepare_rewrite(std::move(records), rewrite)) return err;
    prepared_removal_.emplace(i, std::move(rewrite));
    return 0;
}

// The id held for record i is not touched, so the new text must carry the same one. The file is
// rewritten even for the last record.
bool UndoLogFile::replace(std::size_t i, std::string record_json) {
    if (auto& hooks = undo_log_test_hooks(); hooks.before_log_write) hooks.before_log_write();
    std::vector<Record> records = records_;
    written_.push_back(std::move(record_json));
    records[i].json = written_.back();
    return rewrite(std::move(records));
}

bool UndoLogFile::rewrite(std::vector<Record> records) {
    Rewrite rewrite;
    if (int err = prepare_rewrite(std::move(records), rewrite)) {
        error_ = err;
        return false;
    }
    return commit_rewrite(rewrite);
}

// Leaves the log's own fields alone, and fills `out.records` and `out.size` only once the file is
// prepared, so a failure here changes nothing that the log holds.
int UndoLogFile::prepare_rewrite(std::vector<Record> records, Rewrite& out) const {
    // Records that could not be read would be lost with the file.
    if (read_error_ != 0) return read_error_;
    std::string content;
    std::size_t length = 0;
    for (const auto& r : records) length += r.json.size() + 1;
    content.reserve(length);
    advise_huge_pages(content.data(), length);
    for (auto& r : records) {
        // The new file is laid out differently from the old one, so each offset is set again from
        // the length written so far.
        r.offset = content.size();
        content.append(r.json);
        content.push_back('\n');
    }
    std::error_code ec;
    fs::create_directories(fs::path(path_).parent_path(), ec);
    // A reader, a crash or a full disk sees either the old log whole or the
    // new one.
    platform::remove_stale_temporaries(path_);
    if (int err = out.file.prepare(path_, content, 0600)) return err;
    out.records = std::move(records);
    out.size = content.size();
    return 0;
}

bool UndoLogFile::commit_rewrite(Rewrite& rewrite) {
    if (int err = rewrite.file.commit(); err != 0) {
        error_ = err;
        return false;
    }
    // Taken over only after the commit succeeded. The texts still point into file_ and written_,
    // so neither may be released after a rewrite.
    records_ = std::move(rewrite.records);
    size_ = rewrite.size;
    clean_ = true;
    struct stat st {};
    // The path now leads to the replacement, so the old stamp would no longer match.
    if (::stat(path_.c_str(), &st) == 0)
        stamp_ = FileStamp::of(st);
    else
        stamp_.reset();
    after_log_write();
    return true;
}

}  // namespace larkhold
