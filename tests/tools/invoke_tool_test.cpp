#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include <sched.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "lib/utf8.hpp"
#include "support/invoke.hpp"
#include "support/temp_dir.hpp"
#include "support/tree_fixture.hpp"

using namespace larkhold;
using namespace larkhold::testing;

namespace {

struct ToolRun {
    std::vector<std::string> lines;  // standard output, one entry per line
    int exit_status = -1;
};

// Runs larkhold-invoke with `args` (each quoted for the shell); events on
// standard error are dropped, or read as lines of their own.
ToolRun run_tool(const std::vector<std::string>& args, bool with_standard_error = false) {
    std::string command = LARKHOLD_INVOKE;
    for (const auto& a : args) {
        command += " '";
        for (char c : a) command += c == '\'' ? std::string("'\\''") : std::string(1, c);
        command += "'";
    }
    command += with_standard_error ? " 2>&1" : " 2>/dev/null";
    ToolRun run;
    std::FILE* out = ::popen(command.c_str(), "r");
    if (!out) return run;
    std::string text;
    char buffer[1 << 16];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) text.append(buffer, n);
    int status = ::pclose(out);
    run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        run.lines.push_back(text.substr(at, end - at));
    return run;
}

}  // namespace

TEST(InvokeTool, PrintsEachAnswerAsTheDispatcherGivesIt) {
    // Enough files for the scan's answer to go out in several pieces, and
    // names that need escapes.
    TempDir tmp;
    TreeBuilder t(tmp.path());
    build_awkward_tree(t, /*with_unreadable=*/false);
    for (int i = 0; i < 6000; ++i)
        t.file("many/d" + std::to_string(i % 40) + "/" + std::to_string(i) + (i % 7 ? ".jpg" : " \"q\\\".TXT"), i % 13);
    const std::string scan =
        R"({"path":)" + Json(tmp.path()).dump() +
        R"(,"opts":{"skip_system":false,"skip_hidden":false,"skip_temp":false,"extra_exclude":[]}})";

    Harness h;
    Answer scanned = h.invoke("scan_directory", scan);
    Answer largest = h.invoke("find_large_files", R"({"n":3})");
    ASSERT_TRUE(scanned.ok && largest.ok);

    ToolRun run = run_tool({"scan_directory", scan, "find_large_files", R"({"n":3})"});
    EXPECT_EQ(run.exit_status, 0);
    ASSERT_EQ(run.lines.size(), 2u);
    EXPECT_EQ(run.lines[0], scanned.text);
    EXPECT_EQ(run.lines[1], largest.text);

    // A rejection is a line of its own and makes the exit status 1.
    run = run_tool({"find_large_files", "{}", "no_such_command", "{}", "cancel_scan", "{}"});
    EXPECT_EQ(run.exit_status, 1);
    ASSERT_EQ(run.lines.size(), 3u);
    EXPECT_EQ(run.lines[0].rfind("error invalid args `n`", 0), 0u) << run.lines[0];
    EXPECT_EQ(run.lines[1], "error Command no_such_command not found");
    EXPECT_EQ(run.lines[2], "null");
}

// A rejection is one line of UTF-8 whatever bytes it quotes back: line
// breaks as \n and \r, bytes that are not UTF-8 as \xHH, the rest as it is.
TEST(InvokeTool, ARejectionIsOneLineOfUtf8) {
    struct Case {
        const char* what;
        std::string command;
        std::string line;
    };
    const Case cases[] = {
        {"line breaks", "no\nsuch\r\ncommand", "error Command no\\nsuch\\r\\ncommand not found"},
        {"bytes that are not UTF-8", "bad\xff\xfe", "error Command bad\\xFF\\xFE not found"},
        {"a sequence cut short beside valid ones", "cut\xe2\x82 \xc3\xa9t\xc3\xa9 \xf0\x9f\x93\x81",
         "error Command cut\\xE2\\x82 \xc3\xa9t\xc3\xa9 \xf0\x9f\x93\x81 not found"},
        {"an overlong form and a surrogate", "\xc0\xaf\xed\xa0\x80",
         "error Command \\xC0\\xAF\\xED\\xA0\\x80 not found"},
        {"backslashes, written as they are", "a\\b\\", "error Command a\\b\\ not found"},
    };
    std::vector<std::string> args, expected;
    for (const auto& c : cases) {
        args.insert(args.end(), {c.command, "{}"});
        expected.push_back(c.line);
    }
    args.insert(args.end(), {"cancel_scan", "{}"});
    expected.push_back("null");
    ToolRun run = run_tool(args);
    EXPECT_EQ(run.exit_status, 1);
    ASSERT_EQ(run.lines.size(), expected.size());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(run.lines[i], expected[i]);
        EXPECT_TRUE(is_valid_utf8(run.lines[i]));
    }
    EXPECT_EQ(run.lines.back(), "null");
}

// Every line the tool writes, answers and events included, is UTF-8, also
// where the arguments or the files' names are not.
TEST(InvokeTool, EveryLineIsUtf8WhateverTheBytes) {
    TempDir tmp;
    TreeBuilder t(tmp.path());
    t.file("ok.jpg", 1).file("bad\xff.jpg", 2).file("folder\xfe/inner\xfd.txt", 3);
    const std::string opts = R"({"skip_system":false,"skip_hidden":false,"skip_temp":false,"extra_exclude":[]})";
    const std::string scan = R"({"path":)" + Json(tmp.path()).dump() + R"(,"opts":)" + opts + "}";
    const Json folders = Json::array({{{"id", "p"},
                                       {"name", "Pictures"},
                                       {"emoji", ""},
                                       {"color", "#1a73e8"},
                                       {"extensions", {"jpg", "txt"}},
                                       {"subfolders", Json::array()}}});
    const std::string route =
        Json{{"base", tmp / "out"}, {"source", tmp.path()}, {"folders", folders}, {"moveFiles", true}, {"dryRun", true}}
            .dump();
    ToolRun run = run_tool({"scan_directory", scan, "list_folder_files", Json{{"folder", tmp.path()}}.dump(),
                            "apply_template_with_routing", route, "get_folder_stats", "{\"path\":\"\xff\"}"},
                           /*with_standard_error=*/true);
    EXPECT_EQ(run.exit_status, 1);
    std::vector<std::string> answers;
    for (const std::string& line : run.lines) {
        EXPECT_TRUE(is_valid_utf8(line)) << line;
        if (!line.starts_with("event ")) answers.push_back(line);
    }
    ASSERT_EQ(answers.size(), 4u);
    // The bad argument's byte is quoted back escaped.
    const std::string rejected = "error invalid args `path` for command `get_folder_stats`: ";
    EXPECT_EQ(answers[3].rfind(rejected, 0), 0u) << answers[3];
    EXPECT_NE(answers[3].find("\\xFF"), std::string::npos) << answers[3];
}

// Standard error carries the events, one per line: nothing else may come
// there, also where the process has fewer cores than its pools would take.
TEST(InvokeTool, OneCoreStillGivesOnlyEventsOnStandardError) {
    TempDir tmp;
    TreeBuilder t(tmp.path());
    for (int i = 0; i < 6; ++i) t.file("d" + std::to_string(i % 3) + "/same" + std::to_string(i) + ".bin", 5000);
    const std::string scan =
        R"({"path":)" + Json(tmp.path()).dump() +
        R"(,"opts":{"skip_system":false,"skip_hidden":false,"skip_temp":false,"extra_exclude":[]}})";
    cpu_set_t before, one;
    ASSERT_EQ(::sched_getaffinity(0, sizeof before, &before), 0);
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &before)) {
            CPU_SET(cpu, &one);
            break;
        }
    ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
    ToolRun run = run_tool({"scan_directory", scan, "find_duplicates", "{}"}, /*with_standard_error=*/true);
    ASSERT_EQ(::sched_setaffinity(0, sizeof before, &before), 0);
    EXPECT_EQ(run.exit_status, 0);
    std::vector<std::string> answers;
    for (const std::string& line : run.lines)
        if (!line.starts_with("event ")) answers.push_back(line);
    ASSERT_EQ(answers.size(), 2u) << "only answers and events: " << ::testing::PrintToString(answers);
    EXPECT_EQ(Json::parse(answers[0])["total_files"], 6);
    EXPECT_EQ(Json::parse(answers[1]).size(), 1u);
}
