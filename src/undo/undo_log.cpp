#include "undo/undo_log.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "lib/data_dir.hpp"
#include "lib/json_write.hpp"
#include "lib/utf8.hpp"
#include "platform/fs_ops.hpp"

namespace larkhold {

namespace fs = std::filesystem;

namespace {

// Whole seconds since 1970 UTC, fractions dropped.
std::int64_t clock_seconds() {
    using namespace std::chrono;
    return floor<seconds>(system_clock::now().time_since_epoch()).count();
}

std::int64_t seconds_or_zero() { return std::max<std::int64_t>(clock_seconds(), 0); }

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
    w.end_array();
    w.end_object();
}

std::string undo_op_json(const UndoOp& op) {
    std::string out;
    append_undo_op_json(out, op);
    return out;
}

std::string make_undo_op_id() {
    // One reading of the clock, so the date and the suffix name the same second.
    const std::int64_t seconds = clock_seconds();
    const auto now = static_cast<std::time_t>(seconds);
    std::tm utc{};
    char date[32] = "19700101T000000";
    if (::gmtime_r(&now, &utc) != nullptr) std::strftime(date, sizeof date, "%Y%m%dT%H%M%S", &utc);

    auto s = static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::max<std::int64_t>(seconds, 0)));
    auto pid = static_cast<std::uint32_t>(::getpid());
    std::uint32_t n = (s ^ (pid * 489905u)) & 0xFFFFFu;  // unsigned arithmetic is mod 2^32
    char id[40];
    std::snprintf(id, sizeof id, "%s-%05x", date, n);
    return id;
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
        char buffer[8192];
        std::ifstream in;
        in.rdbuf()->pubsetbuf(buffer, sizeof buffer);
        in.open(path, std::ios::binary);
        if (!in) return ops;
        while (auto op = next_undo_op(in)) ops.push_back(std::move(*op));
    } catch (...) {
        // A failed read ends the reading; what was read counts.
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

// Appends `op` to the log's records, keeping the newest MAX_UNDO_OPS.
void append_capped(std::vector<UndoOp>& ops, UndoOp op) {
    ops.push_back(std::move(op));
    if (ops.size() > MAX_UNDO_OPS) ops.erase(ops.begin(), ops.end() - static_cast<std::ptrdiff_t>(MAX_UNDO_OPS));
}

}  // namespace

void record_undo_op(const std::string& data_dir, std::string kind, std::string label, std::vector<UndoEntry> entries,
                    std::optional<std::string> source_root, std::optional<std::string> dest_root) {
    if (entries.empty()) return;
    try {
        std::lock_guard lock(UNDO_LOG_LOCK);
        std::error_code ec;
        fs::create_directories(data_dir, ec);
        const std::string path = undo_log_path(data_dir);
        std::vector<UndoOp> ops = read_undo_ops(path);
        UndoOp op;
        op.id = make_undo_op_id();
        op.kind = std::move(kind);
        op.label = std::move(label);
        op.timestamp = seconds_or_zero();
        op.source_root = std::move(source_root);
        op.dest_root = std::move(dest_root);
        op.entries = std::move(entries);
        append_capped(ops, std::move(op));
        write_undo_log(path, ops);
    } catch (...) {
        // Recording is best effort: the caller's work is done either way.
    }
}

namespace {

// A running batch's record is rewritten after this many more moves, or
// this long after its last rewrite, whichever comes first; but never
// sooner than ten times as long as the last rewrite took after it, so a
// batch whose record has grown large spends little of its time rewriting.
constexpr std::size_t kBatchRewriteMoves = 1000;
constexpr std::chrono::seconds kBatchRewriteInterval{2};
constexpr int kRewriteCostFactor = 10;

}  // namespace

UndoBatchRecorder::UndoBatchRecorder(std::string data_dir, std::string kind,
                                     std::function<std::string(std::size_t)> label)
    : data_dir_(std::move(data_dir)), kind_(std::move(kind)), label_(std::move(label)) {}

UndoBatchRecorder::~UndoBatchRecorder() {
    if (!finished_ && entries_.size() > in_log_) write();
}

void UndoBatchRecorder::set_roots(std::optional<std::string> source_root, std::optional<std::string> dest_root) {
    source_root_ = std::move(source_root);
    dest_root_ = std::move(dest_root);
}

void UndoBatchRecorder::add(UndoEntry entry) {
    entries_.push_back(std::move(entry));
    // The first move is recorded at once, later ones in groups.
    if (entries_.size() == 1) return write();
    const auto now = std::chrono::steady_clock::now();
    if (now < cost_gate_) return;
    if (entries_.size() - in_log_ >= kBatchRewriteMoves || now - last_write_ >= kBatchRewriteInterval) write();
}

bool UndoBatchRecorder::finish() {
    finished_ = true;
    if (entries_.size() > in_log_) write();
    return !entries_.empty();
}

void UndoBatchRecorder::write() {
    const auto started = std::chrono::steady_clock::now();
    try {
        std::lock_guard lock(UNDO_LOG_LOCK);
        std::error_code ec;
        fs::create_directories(data_dir_, ec);
        const std::string path = undo_log_path(data_dir_);
        std::vector<UndoOp> ops = read_undo_ops(path);
        // Our record is the one with our id, kind and the entries we wrote
        // last time; ids alone may repeat within a second.
        auto ours = ops.end();
        if (in_log_ > 0) {
            ours = std::find_if(ops.begin(), ops.end(), [&](const UndoOp& op) {
                return op.id == id_ && op.kind == kind_ && op.entries.size() == in_log_ &&
                       op.entries.front() == entries_.front();
            });
            if (ours == ops.end()) {
                // Undone or cleared while the batch ran: those entries are
                // dealt with; the later ones make a record of their own.
                entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(in_log_));
                in_log_ = 0;
            }
        }
        if (entries_.empty()) return;
        if (in_log_ == 0) id_ = make_undo_op_id();
        UndoOp op;
        op.id = id_;
        op.kind = kind_;
        op.label = label_(entries_.size());
        op.timestamp = seconds_or_zero();
        op.source_root = source_root_;
        op.dest_root = dest_root_;
        op.entries = entries_;
        if (ours != ops.end())
            *ours = std::move(op);
        else
            append_capped(ops, std::move(op));
        if (write_undo_log(path, ops)) in_log_ = entries_.size();
    } catch (...) {
        // Best effort, as every recording: the next write tries again.
    }
    last_write_ = std::chrono::steady_clock::now();
    cost_gate_ = last_write_ + (last_write_ - started) * kRewriteCostFactor;
}

std::vector<UndoEntry> undo_entries_from_pairs(PathPairs&& pairs) {
    std::vector<UndoEntry> entries;
    entries.reserve(pairs.size());
    for (auto& [src, dst] : pairs) entries.push_back(UndoEntry{std::move(src), std::move(dst), std::nullopt});
    return entries;
}

}  // namespace larkhold
