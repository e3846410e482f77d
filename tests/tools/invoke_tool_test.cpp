#include <cstdio>
#include <string>
#include <vector>

#include <sched.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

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

TEST(InvokeTool, ARejectionStaysOnOneLine) {
    ToolRun run = run_tool({"no\nsuch\r\ncommand", "{}", "cancel_scan", "{}"});
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.lines, (std::vector<std::string>{"error Command no\\nsuch\\r\\ncommand not found", "null"}));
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
