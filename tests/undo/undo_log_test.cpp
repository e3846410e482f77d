#include <csignal>
#include <chrono>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"
#include "undo/undo_log.hpp"

using namespace larkhold;
using larkhold::testing::exists;
using larkhold::testing::read_file;
using larkhold::testing::TempDir;
using larkhold::testing::write_file;

namespace {

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A valid hand-made line whose label tells records apart.
std::string hand_line(int n) {
    return R"({"id":"20240101T000000-00001","kind":"rename","label":"op )" + std::to_string(n) +
           R"(","timestamp":1704067200,"entries":[{"src":"/a/)" + std::to_string(n) + R"(","dst":"/b"}]})";
}

UndoOp sample_op(const std::string& label) {
    UndoOp op;
    op.id = "20240102T030405-00a3f";
    op.kind = "rename";
    op.label = label;
    op.timestamp = 1704164645;
    op.entries = {UndoEntry{"/src", "/dst", std::nullopt}};
    return op;
}

std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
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
    const std::string entries = R"("entries":[{"src":"/a","dst":"/b"}])";
    const std::string head = R"({"id":"x","kind":"rename","label":"l",)";
    struct Case {
        const char* what;
        std::string line;
        bool accepted;
    };
    const Case cases[] = {
        {"plain record", head + R"("timestamp":1,)" + entries + "}", true},
        {"members in another order", R"({"entries":[{"dst":"/b","src":"/a"}],"timestamp":1,"label":"l","kind":"k","id":"x"})", true},
        {"unknown key ignored", head + R"("timestamp":1,"extra":{"deep":[1,2]},)" + entries + "}", true},
        {"null roots and category", head + R"("timestamp":1,"source_root":null,"dest_root":null,"entries":[{"src":"/a","dst":"/b","category":null}]})", true},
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
        {"invalid UTF-8 in a string", head + "\"timestamp\":1,\"entries\":[{\"src\":\"/\xFF\",\"dst\":\"/b\"}]}", false},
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
    write_file(path,
               hand_line(1) + "\r\n" +                                   // CRLF
                   "\n" +                                                // blank
                   "not json\n" +                                        // plain text
                   hand_line(2) + ",\n" +                                // trailing comma
                   R"({"id":"i","kind":"move","label":"l","timestamp":3,"source_root":null,"x":1,)"
                   R"("entries":[{"src":"/a","dst":"/b"}]})" "\r\n" +    // null root, extra key
                   hand_line(4));                                        // no final line feed
    auto ops = read_undo_ops(path);
    ASSERT_EQ(ops.size(), 3u);
    write_undo_log(path, ops);
    EXPECT_EQ(read_file(path), hand_line(1) + "\n" +
                                   R"({"id":"i","kind":"move","label":"l","timestamp":3,)"
                                   R"("entries":[{"src":"/a","dst":"/b"}]})" "\n" +
                                   hand_line(4) + "\n");
    // No temporary file is left beside the log.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(UndoLogFile, AbsentFileIsAnEmptyLog) {
    TempDir dir;
    EXPECT_TRUE(read_undo_ops(dir / "none.jsonl").empty());
}

TEST(UndoLogRecording, FirstRecordingCreatesTheFolderAndOneLine) {
    TempDir dir;
    const std::string data = dir / "deep/data";
    auto before = std::time(nullptr);
    record_undo_op(data, "rename", "Rename — 1 files", undo_entries_from_pairs({{"/a", "/b"}}));
    auto text = read_file(data + "/undo.jsonl");
    ASSERT_FALSE(text.empty());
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
    record_undo_op(dir / "data", "rename", "Rename — 0 files", {});
    EXPECT_FALSE(exists(dir / "data"));

    write_file(dir / "undo.jsonl", "garbage\n");
    record_undo_op(dir.path(), "rename", "Rename — 0 files", {});
    EXPECT_EQ(read_file(dir / "undo.jsonl"), "garbage\n");
}

TEST(UndoLogRecording, KeepsTheNewestHundredRecords) {
    TempDir dir;
    std::string text;
    for (int i = 1; i <= 150; ++i) text += hand_line(i) + "\n";
    write_file(dir / "undo.jsonl", text);
    ASSERT_EQ(read_undo_ops(dir / "undo.jsonl").size(), 150u);

    record_undo_op(dir.path(), "organize", "Organize images — 1 files", undo_entries_from_pairs({{"/n", "/m"}}));
    auto lines = lines_of(read_file(dir / "undo.jsonl"));
    ASSERT_EQ(lines.size(), MAX_UNDO_OPS);
    EXPECT_EQ(lines.front(), hand_line(52)) << "the 100 newest of 151 start at the 52nd";
    EXPECT_EQ(lines[98], hand_line(150));
    EXPECT_EQ(parse_undo_line(lines.back())->label, "Organize images — 1 files");
}

TEST(UndoLogIds, SameSecondGivesSameIdOfTheDocumentedShape) {
    const std::regex shape("[0-9]{8}T[0-9]{6}-[0-9a-f]{5}");
    for (int attempt = 0; attempt < 5; ++attempt) {
        // The same clock the ids read (time() may run on a coarser clock that
        // lags behind at the turn of a second).
        auto now = [] { return std::chrono::system_clock::to_time_t(std::chrono::system_clock::now()); };
        auto t0 = now();
        auto a = make_undo_op_id();
        auto b = make_undo_op_id();
        if (now() != t0) continue;  // the second turned in between
        EXPECT_TRUE(std::regex_match(a, shape)) << a;
        EXPECT_EQ(a, b);
        auto s = static_cast<std::uint32_t>(t0);
        auto n = (s ^ (static_cast<std::uint32_t>(::getpid()) * 0x779B1u)) & 0xFFFFFu;
        char expected[8];
        std::snprintf(expected, sizeof expected, "%05x", n);
        EXPECT_EQ(a.substr(16), expected);
        std::tm utc{};
        gmtime_r(&t0, &utc);
        char date[20];
        std::strftime(date, sizeof date, "%Y%m%dT%H%M%S", &utc);
        EXPECT_EQ(a.substr(0, 15), date);
        return;
    }
    GTEST_SKIP() << "the clock's second kept turning";
}

TEST(UndoLogRecording, ConcurrentRecordersLoseNoRecord) {
    TempDir dir;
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
            for (int k = 0; k < 300; ++k) op.entries.push_back({"/some/long/source/path/" + std::to_string(k), "/d", {}});
            ops.push_back(op);
        }
        return ops;
    };
    const auto first = make_log(100, "first");
    const auto second = make_log(60, "second");
    write_undo_log(path, first);

    for (int round = 0; round < 3; ++round) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;) {
                write_undo_log(path, second);
                write_undo_log(path, first);
            }
        }
        ::usleep(20000 + round * 15000);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);

        auto ops = read_undo_ops(path);
        EXPECT_TRUE(ops == first || ops == second) << "read " << ops.size() << " records";
        auto lines = lines_of(read_file(path));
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
    if (ended == 0) ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    const std::string ours = ".undo.jsonl.tmp-" + std::to_string(::getpid()) + "-3";
    const std::string dead = ".undo.jsonl.tmp-" + std::to_string(ended) + "-0";
    const std::string running = ".undo.jsonl.tmp-1-0";  // process 1 always runs
    for (const std::string& name : {ours, dead, running, std::string(".undo.jsonl.tmp-x-0"), std::string(".profiles.json.tmp-99999999-0")})
        write_file(dir / name, "partial");
    write_undo_log(dir / "undo.jsonl", {sample_op("a")});
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{".profiles.json.tmp-99999999-0", running,
                                                              ".undo.jsonl.tmp-x-0", "undo.jsonl"}));
}

namespace {

std::string files_label(std::size_t n) { return "Smart move \u2014 " + std::to_string(n) + " files"; }

UndoEntry entry(int n) { return UndoEntry{"/src/" + std::to_string(n), "/dst/" + std::to_string(n), "image"}; }

}  // namespace

TEST(UndoBatchRecorder, RecordIsWrittenWithTheFirstMoveAndCompletedInItsPlace) {
    TempDir dir;
    const std::string log = undo_log_path(dir.path());
    UndoBatchRecorder recorder(dir.path(), "move", files_label);
    recorder.set_roots("/src", "/dst");
    recorder.add(entry(1));
    auto ops = read_undo_ops(log);
    ASSERT_EQ(ops.size(), 1u) << "a crash from now on leaves the first move revertible";
    EXPECT_EQ(ops[0].label, files_label(1));
    EXPECT_EQ(ops[0].entries, std::vector<UndoEntry>{entry(1)});
    const std::string id = ops[0].id;

    // Another batch recorded meanwhile, maybe with the same id (same second).
    record_undo_op(dir.path(), "rename", "Rename \u2014 1 files", {UndoEntry{"/r", "/s", std::nullopt}});
    recorder.add(entry(2));
    recorder.add(entry(3));
    EXPECT_TRUE(recorder.finish());
    ops = read_undo_ops(log);
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[0].id, id);
    EXPECT_EQ(ops[0].kind, "move");
    EXPECT_EQ(ops[0].label, files_label(3));
    EXPECT_EQ(ops[0].source_root, "/src");
    EXPECT_EQ(ops[0].dest_root, "/dst");
    EXPECT_EQ(ops[0].entries, (std::vector<UndoEntry>{entry(1), entry(2), entry(3)}));
    EXPECT_EQ(ops[1].label, "Rename \u2014 1 files") << "the other batch is untouched";
}

TEST(UndoBatchRecorder, RecordFollowsALongBatch) {
    TempDir dir;
    UndoBatchRecorder recorder(dir.path(), "move", files_label);
    for (int i = 0; i < 1500; ++i) recorder.add(entry(i));
    // Past both the count and the time that call for a rewrite (and the
    // pause after the last one), the next move brings the record up to date.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    recorder.add(entry(1500));
    auto ops = read_undo_ops(undo_log_path(dir.path()));
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].entries.size(), 1501u);
    EXPECT_EQ(ops[0].label, files_label(1501));
}

TEST(UndoBatchRecorder, RecordTakenAwayMeanwhileKeepsOnlyLaterMoves) {
    TempDir dir;
    const std::string log = undo_log_path(dir.path());
    UndoBatchRecorder recorder(dir.path(), "organize", files_label);
    recorder.add(entry(1));
    write_undo_log(log, {});  // undone or cleared while the batch ran
    recorder.add(entry(2));
    EXPECT_TRUE(recorder.finish());
    auto ops = read_undo_ops(log);
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].entries, std::vector<UndoEntry>{entry(2)});
    EXPECT_EQ(ops[0].label, files_label(1));
}

TEST(UndoBatchRecorder, EmptyOrUnfinishedBatches) {
    TempDir dir;
    const std::string log = undo_log_path(dir.path());
    {
        UndoBatchRecorder nothing(dir / "data", "move", files_label);
        EXPECT_FALSE(nothing.finish());
    }
    EXPECT_FALSE(exists(dir / "data")) << "an empty batch touches nothing";
    {
        // A batch whose work ended abnormally still records what it moved.
        UndoBatchRecorder cut_short(dir.path(), "template", files_label);
        cut_short.add(entry(1));
        cut_short.add(entry(2));
    }
    auto ops = read_undo_ops(log);
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].entries, (std::vector<UndoEntry>{entry(1), entry(2)}));
}
