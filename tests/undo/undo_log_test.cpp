/*
 * Tests the undo log on three levels: the text form of one record, the file of records, and the
 * recorder that turns a running batch into a record. Records are one JSON line each, oldest first,
 * and are appended, cut off or rewritten through a temporary file. A recorder journals each move
 * before it is made, then finish, its destructor or a later listing folds the journal into the
 * log. Several tests fork and kill a child, because the rules for leftovers depend on whether the
 * process named in a file has ended.
 */
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"
#include "undo/undo_history.hpp"
#include "undo/undo_log.hpp"
#include "undo/undo_log_file.hpp"

using namespace larkhold;
using larkhold::testing::exists;
using larkhold::testing::read_file;
using larkhold::testing::TempDir;
using larkhold::testing::write_file;

namespace {

// Splits at line feeds and drops them. A last line without one still counts, so "a\nb" and
// "a\nb\n" both give two lines. Tests that care about the final line feed check the text itself.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A valid hand-made line whose label tells records apart.
std::string hand_line(int n) {
    // In the exact form the writer uses, so a rewrite must reproduce it byte for byte. The id and
    // timestamp are the same for each n.
    return R"({"id":"20240101T000000-00001","kind":"rename","label":"op )" + std::to_string(n) +
           R"(","timestamp":1704067200,"entries":[{"src":"/a/)" + std::to_string(n) + R"(","dst":"/b"}]})";
}

// The id's date and the timestamp name the same second, and there is one entry without a category.
// Tests change the fields they care about.
UndoOp sample_op(const std::string& label) {
    UndoOp op;
    op.id = "20240102T030405-00a3f";
    op.kind = "rename";
    op.label = label;
    op.timestamp = 1704164645;
    op.entries = {UndoEntry{"/src", "/dst", std::nullopt}};
    return op;
}

// The files of a folder, the log's lock file (which holds nothing) aside.
std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().filename() != kUndoLockName) names.push_back(e.path().filename().string());
    // Folder iteration has no fixed order, so names are sorted to compare with a literal list.
    // Names with a leading dot come before "undo.jsonl".
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(UndoLogFormat, RecordsAreWrittenAsCompactJsonWithExactEscapes) {
    struct Case {
        const char* what;
        UndoOp op;
        std::string expected;
    };
    UndoOp moved = sample_op("Smart move — 1 files");
    moved.kind = "move";
    moved.source_root = "C:\\Users\\Zoë";
    moved.dest_root = "/dest/Ünïcode";
    moved.entries = {UndoEntry{"C:\\Users\\Zoë\\\"quoted\".txt", "/dest/a\tb\x01\x1f/é.txt", "Images"}};
    UndoOp negative = sample_op("Rename — 2 files");
    negative.timestamp = -5;
    negative.entries.push_back(UndoEntry{"/x/\b\f\n\r", "/y", std::nullopt});
    // The expected texts spell non-ASCII letters as bytes. One literal is split before "code"
    // because a hex escape takes in as many hex digits as follow, and the c would become part of
    // it.
    const Case cases[] = {
        {"roots and category present, backslashes doubled, non-ASCII raw", moved,
         "{\"id\":\"20240102T030405-00a3f\",\"kind\":\"move\",\"label\":\"Smart move \xE2\x80\x94 1 files\","
         "\"timestamp\":1704164645,\"source_root\":\"C:\\\\Users\\\\Zo\xC3\xAB\",\"dest_root\":\"/dest/\xC3\x9Cn\xC3\xAF"
         "code\",\"entries\":[{\"src\":\"C:\\\\Users\\\\Zo\xC3\xAB\\\\\\\"quoted\\\".txt\",\"dst\":\"/dest/a\\tb\\u0001"
         "\\u001f/\xC3\xA9.txt\",\"category\":\"Images\"}]}"},
        {"absent roots and category left out, negative timestamp, short escapes", negative,
         "{\"id\":\"20240102T030405-00a3f\",\"kind\":\"rename\",\"label\":\"Rename \xE2\x80\x94 2 files\","
         "\"timestamp\":-5,\"entries\":[{\"src\":\"/src\",\"dst\":\"/dst\"},{\"src\":\"/x/\\b\\f\\n\\r\","
         "\"dst\":\"/y\"}]}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(undo_op_json(c.op), c.expected);
        // What is written reads back as the same record.
        auto back = parse_undo_line(c.expected);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, c.op);
    }
}

TEST(UndoLogFormat, ReadingRulesAcceptOrRejectEachLine) {
    // Cases are put together as head, a timestamp, these entries and a closing brace, so each one
    // differs from a good record in a single respect.
    const std::string entries = R"("entries":[{"src":"/a","dst":"/b"}])";
    const std::string head = R"({"id":"x","kind":"rename","label":"l",)";
    struct Case {
        const char* what;
        std::string line;
        bool accepted;
    };
    // The timestamp must be a plain integer in the signed 64-bit range: -9223372036854775808 is
    // the lowest accepted, and 9223372036854775808 is one above the highest. The array form has
    // exactly seven values, with null for an absent root, and its entries have two or three.
    // Unknown keys are ignored, but a key given twice rejects the line.
    const Case cases[] = {
        {"plain record", head + R"("timestamp":1,)" + entries + "}", true},
        {"members in another order",
         R"({"entries":[{"dst":"/b","src":"/a"}],"timestamp":1,"label":"l","kind":"k","id":"x"})", true},
        {"unknown key ignored", head + R"("timestamp":1,"extra":{"deep":[1,2]},)" + entries + "}", true},
        {"null roots and category",
         head +
             R"("timestamp":1,"source_root":null,"dest_root":null,"entries":[{"src":"/a","dst":"/b","category":null}]})",
         true},
        {"leading and trailing white space", " \t" + head + R"("timestamp":1,)" + entries + "} \t\r", true},
        {"negative timestamp", head + R"("timestamp":-9223372036854775808,)" + entries + "}", true},
        {"array form", R"(["x","rename","l",1,null,"/r",[["/a","/b"],["/c","/d","Images"]]])", true},
        {"empty entries", head + R"("timestamp":1,"entries":[]})", true},
        {"blank", "   ", false},
        {"plain text", "hello", false},
        {"trailing comma", head + R"("timestamp":1,)" + entries + "},", false},
        {"text after the record", head + R"("timestamp":1,)" + entries + "} x", false},
        {"fractional timestamp", head + R"("timestamp":1.5,)" + entries + "}", false},
        {"exponent timestamp", head + R"("timestamp":1e3,)" + entries + "}", false},
        {"quoted timestamp", head + R"("timestamp":"1",)" + entries + "}", false},
        {"timestamp beyond 64 bits", head + R"("timestamp":9223372036854775808,)" + entries + "}", false},
        {"key given twice", R"({"id":"x","id":"y","kind":"rename","label":"l","timestamp":1,)" + entries + "}", false},
        {"key twice inside an entry", head + R"("timestamp":1,"entries":[{"src":"/a","src":"/c","dst":"/b"}]})", false},
        {"missing label", R"({"id":"x","kind":"rename","timestamp":1,)" + entries + "}", false},
        {"missing dst", head + R"("timestamp":1,"entries":[{"src":"/a"}]})", false},
        {"null id", R"({"id":null,"kind":"rename","label":"l","timestamp":1,)" + entries + "}", false},
        {"root not a string", head + R"("timestamp":1,"source_root":5,)" + entries + "}", false},
        {"entries not an array", head + R"("timestamp":1,"entries":{"src":"/a","dst":"/b"}})", false},
        {"array form with six values", R"(["x","rename","l",1,null,[["/a","/b"]]])", false},
        {"entry array of one value", head + R"("timestamp":1,"entries":[["/a"]]})", false},
        {"entry array of four values", head + R"("timestamp":1,"entries":[["/a","/b","c","d"]]})", false},
        {"byte-order mark", "\xEF\xBB\xBF" + head + R"("timestamp":1,)" + entries + "}", false},
        {"invalid UTF-8 in a string", head + "\"timestamp\":1,\"entries\":[{\"src\":\"/\xFF\",\"dst\":\"/b\"}]}",
         false},
        {"a record that is a string", R"("record")", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(parse_undo_line(c.line).has_value(), c.accepted) << c.line;
    }
}

TEST(UndoLogFile, RewriteKeepsOnlyReadableRecordsInTheirWrittenForm) {
    TempDir dir;
    const std::string path = dir / "undo.jsonl";
    // Of these six lines three can be read: the CRLF one, the one with the null root and the last.
    // The blank line, the plain text and the line with a trailing comma are skipped without
    // stopping the reader.
    write_file(path,
               hand_line(1) + "\r\n" +     // CRLF
                   "\n" +                  // blank
                   "not json\n" +          // plain text
                   hand_line(2) + ",\n" +  // trailing comma
                   R"({"id":"i","kind":"move","label":"l","timestamp":3,"source_root":null,"x":1,)"
                   R"("entries":[{"src":"/a","dst":"/b"}]})"
                   "\r\n" +        // null root, extra key
                   hand_line(4));  // no final line feed
    auto ops = read_undo_ops(path);
    ASSERT_EQ(ops.size(), 3u);
    // Writing normalises: CRLF becomes a line feed, the null root and the unknown key go, and the
    // last line gains its line feed. The entry count at the end takes in the whole folder, so a
    // leftover of any name would show.
    write_undo_log(path, ops);
    EXPECT_EQ(read_file(path), hand_line(1) + "\n" +
                                   R"({"id":"i","kind":"move","label":"l","timestamp":3,)"
                                   R"("entries":[{"src":"/a","dst":"/b"}]})"
                                   "\n" +
                                   hand_line(4) + "\n");
    // No temporary file is left beside the log.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(UndoLogFile, AbsentFileIsAnEmptyLog) {
    TempDir dir;
    // A missing file is no error for the reader, so callers need no check of their own before the
    // first recording.
    EXPECT_TRUE(read_undo_ops(dir / "none.jsonl").empty());
}

// Lines are read by a fast reader of the written form and, in any other
// form, by the full reader: the two must never disagree.
TEST(UndoLogFormat, TheWrittenFormIsReadAsTheFullReaderReadsIt) {
    // The head stops inside the open string of src and the tail closes it. String cases therefore
    // give just the characters in between.
    const std::string head = R"({"id":"x","kind":"rename","label":"l","timestamp":1,"entries":[{"src":")";
    const std::string tail = R"(","dst":"/b"}]})";
    struct Case {
        const char* what;
        std::string line;
        // Whether the fast reader must take the line. False does not mean the line is invalid,
        // only that it is left to the full reader.
        bool written_form;
    };
    const Case cases[] = {
        {"plain", head + "/a" + tail, true},
        {"the writer's escapes", head + R"(\"\\\b\f\n\r\t\u0000\u001f\u0001)" + tail, true},
        {"raw non-ASCII and DEL", head + "caf\xC3\xA9 \xF0\x9F\x93\x81 \x7F" + tail, true},
        {"roots and a category",
         R"({"id":"x","kind":"move","label":"l","timestamp":-3,"source_root":"/s","dest_root":"/d","entries":[{"src":"/a","dst":"/b","category":"image"}]})",
         true},
        {"only a destination root",
         R"({"id":"x","kind":"move","label":"l","timestamp":0,"dest_root":"/d","entries":[]})", true},
        {"an escaped slash", head + R"(\/a)" + tail, false},
        {"an escaped letter", head + R"(caf\u00e9)" + tail, false},
        {"an upper-case escape", head + R"(\u001F)" + tail, false},
        {"a short control character written long", head + R"(\u000a)" + tail, false},
        {"a surrogate pair escaped", head + R"(\ud83d\udcc1)" + tail, false},
        {"white space", R"({"id":"x", "kind":"rename","label":"l","timestamp":1,"entries":[]})", false},
        {"keys in another order", R"({"kind":"rename","id":"x","label":"l","timestamp":1,"entries":[]})", false},
        {"a null root", R"({"id":"x","kind":"move","label":"l","timestamp":1,"source_root":null,"entries":[]})", false},
        {"roots in another order",
         R"({"id":"x","kind":"move","label":"l","timestamp":1,"dest_root":"/d","source_root":"/s","entries":[]})",
         false},
        {"an extra key", R"({"id":"x","kind":"rename","label":"l","timestamp":1,"entries":[],"n":1})", false},
        {"the array form", R"(["x","rename","l",1,null,null,[]])", false},
        {"a leading zero", R"({"id":"x","kind":"rename","label":"l","timestamp":01,"entries":[]})", false},
        {"a raw tab", head + "a\tb" + tail, false},
        {"invalid UTF-8", head + "\xC3(" + tail, false},
        {"a raw surrogate", head + "\xED\xA0\x80" + tail, false},
        {"a timestamp beyond 64 bits",
         R"({"id":"x","kind":"rename","label":"l","timestamp":9223372036854775808,"entries":[]})", false},
        {"cut short", head + "/a", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto fast = read_written_undo_line(c.line);
        auto full = parse_undo_line(c.line);
        EXPECT_EQ(fast.has_value(), c.written_form);
        // Agreement is checked only where the fast reader answers. Refusing a line costs speed and
        // nothing else, while accepting one the full reader refuses or reads otherwise would
        // change the log's meaning.
        if (fast) {
            ASSERT_TRUE(full.has_value());
            EXPECT_EQ(*fast, *full);
            EXPECT_EQ(undo_op_json(*fast), c.line) << "the writer writes it so";
        }
    }
}

TEST(UndoLogFile, ChangesAtTheEndLeaveTheRestOfTheFileInPlace) {
    TempDir dir;
    const std::string log = dir / "undo.jsonl";
    for (int i = 1; i <= 2; ++i)
        record_undo_op(dir.path(), "rename", "Rename \u2014 1 files", undo_entries_from_pairs({{"/a", "/b"}}));
    const std::string before = read_file(log);
    // The inode number tells an append from a replacement: a new file renamed over the log would
    // bring another number.
    struct stat first {};
    ASSERT_EQ(::stat(log.c_str(), &first), 0);

    record_undo_op(dir.path(), "move", "Smart move \u2014 1 files", {UndoEntry{"/c", "/d", "image"}});
    const std::string after = read_file(log);
    // The old text must be an unchanged prefix, so the two earlier lines were not even written
    // again in another form.
    EXPECT_EQ(after.substr(0, before.size()), before);
    EXPECT_EQ(lines_of(after).size(), 3u);
    struct stat second {};
    ASSERT_EQ(::stat(log.c_str(), &second), 0);
    EXPECT_EQ(second.st_ino, first.st_ino) << "appended to, not replaced";

    // Undoing the newest cuts its line off.
    undo_last_op(dir.path());
    EXPECT_EQ(read_file(log), before);

    // A line a crash cut short is dropped by the next change, as a rewrite
    // drops every line that does not read.
    write_file(log, before + R"({"id":"cut","kind":"rename")");
    record_undo_op(dir.path(), "move", "Smart move \u2014 1 files", {UndoEntry{"/c", "/d", "image"}});
    auto lines = lines_of(read_file(log));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0] + "\n" + lines[1] + "\n", before);
    EXPECT_EQ(parse_undo_line(lines[2])->entries, (std::vector<UndoEntry>{{"/c", "/d", "image"}}));
}

TEST(UndoLogRecording, FirstRecordingCreatesTheFolderAndOneLine) {
    TempDir dir;
    const std::string data = dir / "deep/data";
    // The recording uses the real clock, so its timestamp can only be bounded by readings taken
    // before and after.
    auto before = std::time(nullptr);
    record_undo_op(data, "rename", "Rename — 1 files", undo_entries_from_pairs({{"/a", "/b"}}));
    auto text = read_file(data + "/undo.jsonl");
    ASSERT_FALSE(text.empty());
    // The line feed at the end is what lets the next record be appended as a line of its own.
    EXPECT_EQ(text.back(), '\n');
    auto lines = lines_of(text);
    ASSERT_EQ(lines.size(), 1u);
    auto op = parse_undo_line(lines[0]);
    ASSERT_TRUE(op.has_value());
    EXPECT_EQ(op->kind, "rename");
    EXPECT_EQ(op->label, "Rename — 1 files");
    EXPECT_GE(op->timestamp, before);
    EXPECT_LE(op->timestamp, std::time(nullptr));
    EXPECT_EQ(op->entries, (std::vector<UndoEntry>{{"/a", "/b", std::nullopt}}));
    EXPECT_FALSE(op->source_root.has_value());
}

TEST(UndoLogRecording, EmptyBatchTouchesNothing) {
    TempDir dir;
    // Without entries there is nothing to undo, so not even the data folder is created.
    record_undo_op(dir / "data", "rename", "Rename — 0 files", {});
    EXPECT_FALSE(exists(dir / "data"));

    // An unreadable line would vanish in any rewrite. Its survival shows that the empty batch did
    // not touch the log.
    write_file(dir / "undo.jsonl", "garbage\n");
    record_undo_op(dir.path(), "rename", "Rename — 0 files", {});
    EXPECT_EQ(read_file(dir / "undo.jsonl"), "garbage\n");
}

TEST(UndoLogRecording, KeepsTheNewestHundredRecords) {
    TempDir dir;
    std::string text;
    for (int i = 1; i <= 150; ++i) text += hand_line(i) + "\n";
    write_file(dir / "undo.jsonl", text);
    // Reading does not trim. The limit is applied when a record is added.
    ASSERT_EQ(read_undo_ops(dir / "undo.jsonl").size(), 150u);

    record_undo_op(dir.path(), "organize", "Organize images — 1 files", undo_entries_from_pairs({{"/n", "/m"}}));
    auto lines = lines_of(read_file(dir / "undo.jsonl"));
    // With the new record there are 151, so the oldest 51 go. Index 0 is then number 52, index 98
    // is number 150 and index 99 is the new one.
    ASSERT_EQ(lines.size(), MAX_UNDO_OPS);
    EXPECT_EQ(lines.front(), hand_line(52)) << "the 100 newest of 151 start at the 52nd";
    EXPECT_EQ(lines[98], hand_line(150));
    EXPECT_EQ(parse_undo_line(lines.back())->label, "Organize images — 1 files");
}

TEST(UndoLogIds, DateAndNumberOfTheDocumentedShapeSteppedUntilFree) {
    const std::int64_t t = 1704164645;  // 2024-01-02 03:04:05 UTC
    // Repeats the starting number that make_undo_op_id is expected to derive from the time and the
    // process id. The unsigned product may wrap, and the mask keeps 20 bits, which is five hex
    // digits.
    const auto n = (static_cast<std::uint32_t>(t) ^ (static_cast<std::uint32_t>(::getpid()) * 0x779B1u)) & 0xFFFFFu;
    // Builds the expected id by separate means. The number is masked here, so n + 1 is right even
    // when n is fffff, and it is padded with zeros: A3F becomes 00a3f.
    auto id = [](std::int64_t seconds, std::uint32_t number) {
        char text[40];
        std::tm utc{};
        const auto when = static_cast<std::time_t>(seconds);
        gmtime_r(&when, &utc);
        char date[20];
        std::strftime(date, sizeof date, "%Y%m%dT%H%M%S", &utc);
        std::snprintf(text, sizeof text, "%s-%05x", date, number & 0xFFFFFu);
        return std::string(text);
    };
    // Makes the "is it taken" question from a fixed set. The set is captured by value because the
    // returned function outlives the argument.
    auto taking = [](std::set<std::string> taken) {
        return [taken](std::string_view candidate) { return taken.contains(std::string(candidate)); };
    };
    EXPECT_EQ(id(t, 0xA3F), "20240102T030405-00a3f");
    EXPECT_EQ(make_undo_op_id(t, taking({})), id(t, n));
    EXPECT_EQ(make_undo_op_id(t, taking({id(t, n)})), id(t, n + 1));
    // The search goes up one at a time and takes the first gap: n and n + 1 are taken, so n + 2
    // wins although n + 3 is taken as well.
    EXPECT_EQ(make_undo_op_id(t, taking({id(t, n), id(t, n + 1), id(t, n + 3)})), id(t, n + 2));
    EXPECT_EQ(make_undo_op_id(t, taking({id(t - 1, n)})), id(t, n)) << "another second's id is no clash";
    // The first 16 characters are the date, the time and the dash. The rest depends on the process
    // id and is left out.
    EXPECT_EQ(make_undo_op_id(0, taking({})).substr(0, 16), "19700101T000000-");

    // The number wraps round after fffff.
    std::set<std::string> upper;
    // With all numbers from n to fffff taken, the next step has to go to 0 in the same second, not
    // to a sixth digit or a later date.
    for (std::uint32_t k = n; k <= 0xFFFFFu; ++k) upper.insert(id(t, k));
    EXPECT_EQ(make_undo_op_id(t, taking(upper)), id(t, 0));
}

TEST(UndoLogIds, TwoRecordingsInOneSecondGetTwoIds) {
    TempDir dir;
    // Freezes the time so that both recordings surely fall into one second. The process id is the
    // same too, so both start from the same number and the second has to step on.
    undo_log_test_hooks().clock = [] { return std::int64_t{1704164645}; };
    record_undo_op(dir.path(), "rename", "Rename — 1 files", undo_entries_from_pairs({{"/a", "/b"}}));
    record_undo_op(dir.path(), "rename", "Rename — 1 files", undo_entries_from_pairs({{"/c", "/d"}}));
    // The hook is shared state that outlives this test. Left in place, it would give later
    // recordings in this process the frozen time.
    undo_log_test_hooks().clock = nullptr;
    auto ops = read_undo_ops(dir / "undo.jsonl");
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[0].timestamp, ops[1].timestamp);
    EXPECT_NE(ops[0].id, ops[1].id);
    const std::regex shape("20240102T030405-[0-9a-f]{5}");
    EXPECT_TRUE(std::regex_match(ops[0].id, shape)) << ops[0].id;
    EXPECT_TRUE(std::regex_match(ops[1].id, shape)) << ops[1].id;
}

TEST(UndoLogRecording, ConcurrentRecordersLoseNoRecord) {
    TempDir dir;
    // Two threads add 50 records each, which makes exactly the 100 the log keeps. With more,
    // trimming would remove records and could not be told from a loss.
    auto recorder = [&](const std::string& name) {
        for (int i = 0; i < 50; ++i)
            record_undo_op(dir.path(), "rename", name + std::to_string(i),
                           undo_entries_from_pairs({{"/" + name, "/" + std::to_string(i)}}));
    };
    std::thread a(recorder, "a"), b(recorder, "b");
    a.join();
    b.join();
    auto text = read_file(dir / "undo.jsonl");
    auto lines = lines_of(text);
    ASSERT_EQ(lines.size(), 100u);
    std::set<std::string> labels;
    for (const auto& line : lines) {
        auto op = parse_undo_line(line);
        ASSERT_TRUE(op.has_value()) << line;
        labels.insert(op->label);
    }
    // Distinct labels, a0 to a49 and b0 to b49, show that no record was written twice in place of
    // another.
    EXPECT_EQ(labels.size(), 100u);
}

TEST(UndoLogFile, KillDuringRewriteLeavesAWholeLog) {
    TempDir dir;
    const std::string path = dir / "undo.jsonl";
    // Two logs big enough that a rewrite takes a while.
    auto make_log = [](std::size_t count, const std::string& tag) {
        std::vector<UndoOp> ops;
        for (std::size_t i = 0; i < count; ++i) {
            UndoOp op = sample_op(tag + std::to_string(i));
            for (int k = 0; k < 300; ++k)
                op.entries.push_back({"/some/long/source/path/" + std::to_string(k), "/d", {}});
            ops.push_back(op);
        }
        return ops;
    };
    const auto first = make_log(100, "first");
    const auto second = make_log(60, "second");
    write_undo_log(path, first);

    for (int round = 0; round < 3; ++round) {
        // The child says when each rewrite starts; it is killed once its
        // rewrites have begun (more of them each round), wherever it is then.
        int started[2];
        ASSERT_EQ(::pipe(started), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(started[0]);
            // The child never leaves this loop by itself. It sends a byte before each rewrite, so
            // the bytes count the rewrites that were started.
            for (;;) {
                (void)!::write(started[1], "w", 1);
                write_undo_log(path, second);
                (void)!::write(started[1], "w", 1);
                write_undo_log(path, first);
            }
        }
        ::close(started[1]);
        // The parent has closed its own write end, so a child that dies early makes the read
        // return 0 and fail the test instead of hanging it.
        char seen = 0;
        // Waits for 1, 3 and then 5 bytes. The third byte, for example, means two rewrites are
        // finished and the third is about to start, so the kill hits different moments.
        for (int n = 0; n < 1 + round * 2; ++n) ASSERT_EQ(::read(started[0], &seen, 1), 1);
        ::kill(child, SIGKILL);
        ::close(started[0]);
        // The child is waited for before the log is read, so none of its writes can still be under
        // way.
        int status = 0;
        ::waitpid(child, &status, 0);

        auto ops = read_undo_ops(path);
        // Whichever rewrite was hit, the log is one of the two whole logs, because the new text
        // takes the old file's place in a single step.
        EXPECT_TRUE(ops == first || ops == second) << "read " << ops.size() << " records";
        auto lines = lines_of(read_file(path));
        // The reader skips lines it cannot read, so equal counts are needed to show that there was
        // no broken line.
        EXPECT_EQ(lines.size(), ops.size()) << "no cut line";
    }
    // The killed writers' temporary files go with the next rewrite.
    write_undo_log(path, first);
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"undo.jsonl"});
}

TEST(UndoLogFile, OnlyTemporaryFilesOfEndedProcessesAreRemoved) {
    TempDir dir;
    pid_t ended = ::fork();
    ASSERT_GE(ended, 0);
    // _exit ends the child at once, without running exit handlers or the remaining tests in it.
    if (ended == 0) ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    const std::string ours = ".undo.jsonl.tmp-" + std::to_string(::getpid()) + "-3";
    // The number after "tmp-" is the process id of the writer, and it decides whether the file is
    // a leftover.
    const std::string dead = ".undo.jsonl.tmp-" + std::to_string(ended) + "-0";
    const std::string running = ".undo.jsonl.tmp-1-0";  // process 1 always runs
    // Two names must survive for other reasons: "x" is no process id, and the profiles file
    // belongs to another file's writer, whatever its number.
    for (const std::string& name :
         {ours, dead, running, std::string(".undo.jsonl.tmp-x-0"), std::string(".profiles.json.tmp-99999999-0")})
        write_file(dir / name, "partial");
    write_undo_log(dir / "undo.jsonl", {sample_op("a")});
    // Both the ended process's file and the one under this process's own id are gone. The file of
    // the running process 1 stays, since its owner may still be writing it.
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{".profiles.json.tmp-99999999-0", running,
                                                              ".undo.jsonl.tmp-x-0", "undo.jsonl"}));
}

namespace {

// The recorder puts the number of recorded moves in place of {} when the batch ends, since it is
// not known at the start.
const char* const kMoveLabel = "Smart move \u2014 {} files";
std::string files_label(std::size_t n) { return "Smart move \u2014 " + std::to_string(n) + " files"; }

// These paths do not exist, so the disk cannot confirm such a move. Tests settle it with made() or
// not_made().
UndoEntry entry(int n) { return UndoEntry{"/src/" + std::to_string(n), "/dst/" + std::to_string(n), "image"}; }

// A move the batch made.
void made(UndoBatchRecorder& recorder, UndoEntry e) {
    // The order matters: the intent is journaled before the move, so a crash in between still
    // leaves a trace of it. The real move would stand between these two calls.
    recorder.intend(std::move(e));
    recorder.made();
}

// Gives full paths, ready for reading. The process id follows "batch-" in the name, and tests that
// fake a journal build the name the same way.
std::vector<std::string> journals_in(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& name : names_in(folder))
        if (name.starts_with(".undo.jsonl.batch-")) out.push_back(folder + "/" + name);
    return out;
}

// The id of a process that has ended.
pid_t ended_pid() {
    // The child is also waited for, so it does not linger as a zombie that still holds the id.
    pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

}  // namespace

TEST(UndoBatchRecorder, JournalsEachMoveAndRecordsTheBatchWhenItEnds) {
    TempDir dir;
    const std::string log = undo_log_path(dir.path());
    UndoBatchRecorder recorder(dir.path(), "move", kMoveLabel);
    // Roots are journaled on a line of their own before the moves they belong to.
    recorder.set_roots("/src", "/dst");
    made(recorder, entry(1));
    made(recorder, entry(2));
    const auto journals = journals_in(dir.path());
    ASSERT_EQ(journals.size(), 1u) << "a crash from now on leaves both moves revertible";
    // Line by line: the head with the label still open, the roots, then one line for each intended
    // move. made() adds no line, because the next line already implies it, and the last move can
    // be checked on disk.
    EXPECT_EQ(read_file(journals[0]),
              "{\"kind\":\"move\",\"label\":\"Smart move \u2014 {} files\"}\n"
              "{\"roots\":[\"/src\",\"/dst\"]}\n"
              "{\"src\":\"/src/1\",\"dst\":\"/dst/1\",\"category\":\"image\"}\n"
              "{\"src\":\"/src/2\",\"dst\":\"/dst/2\",\"category\":\"image\"}\n");
    // A batch that is still running is no record yet, also for a reader.
    EXPECT_TRUE(list_undo_ops(dir.path()).empty());
    // Listing picks up journals of ended processes. This one belongs to the running test, so it
    // must be neither recorded nor removed.
    EXPECT_EQ(journals_in(dir.path()), journals);

    // Another batch recorded meanwhile comes first.
    record_undo_op(dir.path(), "rename", "Rename \u2014 1 files", {UndoEntry{"/r", "/s", std::nullopt}});
    // A record has a single pair of roots, so the pair in force at the last made move, "/" and
    // "/dst", replaces the first for the whole batch.
    recorder.set_roots("/", "/dst");
    made(recorder, entry(3));
    // True says that a record was written. The batch gets its place in the log now, after the
    // rename recorded while it was running.
    EXPECT_TRUE(recorder.finish());
    auto ops = read_undo_ops(log);
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[0].label, "Rename \u2014 1 files");
    EXPECT_EQ(ops[1].kind, "move");
    EXPECT_EQ(ops[1].label, files_label(3));
    EXPECT_EQ(ops[1].source_root, "/");
    EXPECT_EQ(ops[1].dest_root, "/dst");
    EXPECT_EQ(ops[1].entries, (std::vector<UndoEntry>{entry(1), entry(2), entry(3)}));
    EXPECT_NE(ops[0].id, ops[1].id);
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"undo.jsonl"}) << "the journal is gone";
}

TEST(UndoBatchRecorder, TheBatchOfAKilledProcessIsRecordedByTheNextOperation) {
    TempDir dir;
    // The files are real here, unlike those of entry(), because the disk has to settle the third
    // move.
    auto move = [&](const std::string& name) { return UndoEntry{dir / ("p/" + name), dir / ("q/2019/" + name), {}}; };
    for (const char* name : {"1.jpg", "2.jpg", "3.jpg"}) write_file(move(name).src, name);
    std::filesystem::create_directories(dir / "q/2019");
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // SIGKILL runs no destructor, so the recorder cannot finish and the journal stays behind with
    // the child's process id in its name.
    if (child == 0) {
        UndoBatchRecorder recorder(dir / "data", "organize", "Organize images \u2014 {} files");
        for (const char* name : {"1.jpg", "2.jpg"}) {
            recorder.intend(move(name));
            std::filesystem::rename(move(name).src, move(name).dst);
            recorder.made();
        }
        recorder.intend(move("3.jpg"));  // killed before this move is made
        ::kill(::getpid(), SIGKILL);
    }
    ::waitpid(child, nullptr, 0);
    const auto journals = journals_in(dir / "data");
    ASSERT_EQ(journals.size(), 1u);
    // The kill may cut a line short: it names no move.
    { std::ofstream(journals[0], std::ios::app) << "{\"src\":\"/p/3.jpg\",\"dst\":\"/q/20"; }
    // read_undo_ops looks at the log alone and finds nothing yet. list_undo_ops below is what
    // turns the journal into a record.
    EXPECT_TRUE(read_undo_ops(undo_log_path(dir / "data")).empty());
    struct stat st {};
    // Taken before the listing because the listing removes the journal, and after the append above
    // because that changes the file's time too.
    ASSERT_EQ(::stat(journals[0].c_str(), &st), 0);

    const auto ops = list_undo_ops(dir / "data");
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].kind, "organize");
    EXPECT_EQ(ops[0].label, "Organize images \u2014 2 files");
    EXPECT_EQ(ops[0].timestamp, st.st_mtim.tv_sec) << "dated when its last move was journaled";
    // The third move was announced, but its file is still at the source, so it is left out and the
    // label counts two.
    EXPECT_EQ(ops[0].entries, (std::vector<UndoEntry>{move("1.jpg"), move("2.jpg")}));
    EXPECT_FALSE(ops[0].source_root.has_value());
    EXPECT_EQ(names_in(dir / "data"), std::vector<std::string>{"undo.jsonl"});
}

// A journal's last move has no line after it when its process was killed
// around it: the disk tells whether it was made.
TEST(UndoBatchRecorder, TheLastMoveOfAKilledBatchCountsWhenTheDiskShowsItMade) {
    struct Case {
        const char* what;
        bool at_src, at_dst;
        const char* after;  // journal lines after the last move
        bool kept;
    };
    // With no verdict, the last move counts if the source is gone and the destination is there. A
    // verdict outweighs the disk: "made" keeps the move although its file is at the source, and
    // "not_made" drops it although the file is at the destination. New roots imply that the move
    // before them was made, while "recorded_as" alone says nothing about it.
    const Case cases[] = {
        {"made, killed before anything more was written", false, true, "", true},
        {"killed before it was made", true, false, "", false},
        {"copied, killed before the source was removed", true, true, "", false},
        {"neither file there any more", false, false, "", false},
        {"reported as not made", false, true, "{\"not_made\":true}\n", false},
        {"followed by the next move's roots", false, true, "{\"roots\":[\"/x\",null]}\n", true},
        {"said made by a fold that then died", true, false, "{\"made\":true}\n", true},
        {"marked as being recorded, nothing said of it", true, false, "{\"recorded_as\":\"20240101T000000-00001\"}\n",
         false},
        {"judged not made, then marked", false, true,
         "{\"not_made\":true}\n{\"recorded_as\":\"20240101T000000-00001\"}\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string first_src = dir / "a/1.txt", first_dst = dir / "b/1.txt";
        const std::string src = dir / "a/2.txt", dst = dir / "b/2.txt";
        write_file(first_dst, "1");  // the first move was made
        if (c.at_src) write_file(src, "2");
        if (c.at_dst) write_file(dst, "2");
        // The id of an ended process makes the journal a leftover that the listing may take over.
        const std::string journal = dir / (".undo.jsonl.batch-" + std::to_string(ended_pid()) + "-0-0");
        auto entry_line = [](const std::string& from, const std::string& to) {
            std::string line;
            // Uses the program's own writer, so temporary paths are escaped just as in a real
            // journal.
            append_undo_entry_json(line, UndoEntry{from, to, std::nullopt});
            return line + "\n";
        };
        write_file(journal, "{\"kind\":\"rename\",\"label\":\"Rename \u2014 {} files\"}\n" +
                                entry_line(first_src, first_dst) + entry_line(src, dst) + c.after);
        const auto ops = list_undo_ops(dir.path());
        ASSERT_EQ(ops.size(), 1u);
        std::vector<UndoEntry> expected{{first_src, first_dst, std::nullopt}};
        // The first move is expected in each case, because a line for another move follows it.
        // Only the second depends on the case.
        if (c.kept) expected.push_back({src, dst, std::nullopt});
        EXPECT_EQ(ops[0].entries, expected);
        EXPECT_EQ(ops[0].label, "Rename \u2014 " + std::to_string(expected.size()) + " files");
    }
}

// A batch whose work stopped between a move and saying how it went: the
// move counts when the disk shows the file that left the source at the
// destination.
TEST(UndoBatchRecorder, AMoveLeftUnsettledCountsWhenItsFileIsAtTheDestination) {
    // Here the process lives on and finish() settles the open move, so it can also tell which file
    // is at the destination, not just that there is one.
    const struct {
        const char* what;
        std::function<void(const std::string& src, const std::string& dst)> then;
        bool kept;
    } cases[] = {
        {"renamed", [](const std::string& src, const std::string& dst) { std::filesystem::rename(src, dst); }, true},
        {"not renamed", [](const std::string&, const std::string&) {}, false},
        {"its destination another link of it",
         [](const std::string& src, const std::string& dst) { std::filesystem::create_hard_link(src, dst); }, false},
        {"moved elsewhere, another file at its destination",
         [](const std::string& src, const std::string& dst) {
             // The source is gone and the destination exists, which would pass a check of names
             // alone. It is a different file, though, and reverting would put that at the source.
             std::filesystem::rename(src, src + ".elsewhere");
             write_file(dst, "another file");
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string src = dir / "a.txt", dst = dir / "b.txt";
        write_file(src, "a");
        UndoBatchRecorder recorder(dir / "data", "rename", "Rename \u2014 {} files");
        // Called while the file is still at its source. Afterwards it could no longer be known
        // which file had been there.
        recorder.intend(UndoEntry{src, dst, std::nullopt});
        c.then(src, dst);
        // False means no move counted, and then no record is written either.
        EXPECT_EQ(recorder.finish(), c.kept);
        EXPECT_EQ(list_undo_ops(dir / "data").size(), c.kept ? 1u : 0u);
    }
}

// The roots a batch had once each move was made; a move that was not made
// leaves them as they were.
TEST(UndoBatchRecorder, RootsFollowTheMovesThatWereMade) {
    TempDir dir;
    UndoBatchRecorder recorder(dir.path(), "move", kMoveLabel);
    recorder.set_roots("/src/a", "/dst");
    made(recorder, entry(1));
    recorder.set_roots("/", "/dst");
    recorder.intend(entry(2));
    // Takes back the move together with the roots set for it, so "/" gives way to "/src/a" again.
    recorder.not_made();
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::kill(::getpid(), SIGKILL);  // the journal as a killed process would leave it
    ::waitpid(child, nullptr, 0);
    const std::string journal = journals_in(dir.path()).at(0);
    const std::string killed = dir / (".undo.jsonl.batch-" + std::to_string(child) + "-0-0");
    // Copied before finish() removes the original. The same batch now exists twice, as a live one
    // and as a leftover under the ended child's id, so both ways of recording can be compared.
    std::filesystem::copy_file(journal, killed);
    EXPECT_TRUE(recorder.finish());
    auto ops = list_undo_ops(dir.path());
    // One record comes from finish() and one from the listing that folds the copy. Both must have
    // the roots of the move that was made.
    ASSERT_EQ(ops.size(), 2u);
    for (const auto& op : ops) {
        EXPECT_EQ(op.source_root, "/src/a");
        EXPECT_EQ(op.dest_root, "/dst");
        EXPECT_EQ(op.entries, std::vector<UndoEntry>{entry(1)});
    }
}

TEST(UndoBatchRecorder, AJournalWhoseRecordWasWrittenIsRecordedOnce) {
    TempDir dir;
    const std::string log = undo_log_path(dir.path());
    UndoOp written;
    written.id = "20240101T000000-00001";
    written.kind = "move";
    written.label = files_label(2);
    written.timestamp = 1704067200;
    written.entries = {entry(1), entry(2)};
    write_undo_log(log, {written});
    // The "made" line settles the last move, since these paths do not exist and the disk would say
    // it was not made.
    const std::string journal_head = "{\"kind\":\"move\",\"label\":\"Smart move \u2014 {} files\"}\n" +
                                     std::string("{\"src\":\"/src/1\",\"dst\":\"/dst/1\",\"category\":\"image\"}\n") +
                                     "{\"src\":\"/src/2\",\"dst\":\"/dst/2\",\"category\":\"image\"}\n" +
                                     "{\"made\":true}\n";
    const std::string journal = dir / (".undo.jsonl.batch-" + std::to_string(ended_pid()) + "-0-0");

    // Killed between writing its record and removing the journal.
    write_file(journal, journal_head + "{\"recorded_as\":\"20240101T000000-00001\"}\n");
    // Read without folding, to show that the log has one record before the listing looks at the
    // journal.
    EXPECT_EQ(read_undo_ops(log).size(), 1u);
    // The id in "recorded_as" is found in the log, so the journal is only removed. Recording it
    // again would offer the same moves for undo twice.
    EXPECT_EQ(list_undo_ops(dir.path()).size(), 1u);
    EXPECT_FALSE(exists(journal));

    // Killed before its record was written: recorded now, under a new id.
    write_file(journal, journal_head + "{\"recorded_as\":\"20240101T000000-00002\"}\n");
    auto ops = list_undo_ops(dir.path());
    // This time the named id is not in the log, so the batch was never recorded and is added. The
    // listing is newest first, which puts it at index 0.
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[0].entries, written.entries);
    EXPECT_NE(ops[0].id, written.id);
    EXPECT_FALSE(exists(journal));
}

TEST(UndoBatchRecorder, ARunningProcessKeepsItsJournal) {
    TempDir dir;
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(go[1]);
        // Created in the child, so the journal has the id of a process that is running while the
        // parent looks.
        UndoBatchRecorder recorder(dir.path(), "move", kMoveLabel);
        made(recorder, entry(1));
        // Nothing is ever sent. The read ends when the parent closes its write end, which works
        // only because the child has closed its own copy above.
        char c;
        (void)!::read(go[0], &c, 1);  // until the parent has looked
        made(recorder, entry(2));
        ::_exit(recorder.finish() ? 0 : 1);
    }
    ::close(go[0]);
    while (journals_in(dir.path()).empty()) std::this_thread::yield();
    // The loop above ends as soon as the journal's name appears. From then on the child is blocked
    // in its read, or about to be, and cannot finish its batch before the parent has looked.
    EXPECT_TRUE(list_undo_ops(dir.path()).empty()) << "its batch is still running";
    EXPECT_EQ(journals_in(dir.path()).size(), 1u);
    ::close(go[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A zero status means the child ended normally and finish() returned true, so the parent's
    // listing did not take its journal away.
    EXPECT_EQ(status, 0);
    auto ops = list_undo_ops(dir.path());
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].entries, (std::vector<UndoEntry>{entry(1), entry(2)}));
}

TEST(UndoBatchRecorder, EmptyOrUnfinishedBatches) {
    TempDir dir;
    const std::string log = undo_log_path(dir.path());
    {
        UndoBatchRecorder nothing(dir / "data", "move", kMoveLabel);
        // The recorder creates nothing when it is constructed, and with no moves there is nothing
        // to record at the end.
        EXPECT_FALSE(nothing.finish());
    }
    EXPECT_FALSE(exists(dir / "data")) << "an empty batch touches nothing";
    {
        // A batch whose work ended abnormally still records what it moved.
        UndoBatchRecorder cut_short(dir.path(), "template", "Apply template \u2014 {} files routed");
        made(cut_short, entry(1));
        made(cut_short, entry(2));
    }
    // Reads the log directly, so the record must have come from the destructor and not from a
    // listing that folds journals.
    auto ops = read_undo_ops(log);
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].label, "Apply template \u2014 2 files routed");
    EXPECT_EQ(ops[0].entries, (std::vector<UndoEntry>{entry(1), entry(2)}));
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"undo.jsonl"});
}

TEST(UndoBatchRecorder, ClearingForgetsTheJournalsOfEndedProcesses) {
    TempDir dir;
    const std::string journal = dir / (".undo.jsonl.batch-" + std::to_string(ended_pid()) + "-0-0");
    write_file(journal, "{\"kind\":\"move\",\"label\":\"l\"}\n{\"src\":\"/a\",\"dst\":\"/b\"}\n");
    // Clearing the log file alone would not be enough, since a leftover journal could come back as
    // a batch with the next listing.
    clear_undo_log(dir.path());
    EXPECT_FALSE(exists(journal));
    EXPECT_TRUE(list_undo_ops(dir.path()).empty());
}
