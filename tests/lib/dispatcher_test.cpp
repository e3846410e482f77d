/*
 * Runs commands by name with JSON argument text and compares the answers with the wording a caller
 * receives. Probe commands, added to the built-in ones through the Harness, read an argument or
 * fail on purpose, so that a rejection can be traced to one rule. Arguments are held to a nesting
 * limit whether or not the command reads them, and are then read as the handler asks for them. A
 * handler may answer by its return value, by an exception, or later through a Responder. The
 * closing tests go below the dispatcher, to TaskRuntime and the strict JSON parse.
 */
#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lib/dispatcher.hpp"
#include "support/invoke.hpp"

using namespace larkhold;
using larkhold::testing::Harness;

namespace {

// A record with a required and an optional field. The 2 given to RecordReader is the length the
// array form must have: [1] is refused with "invalid length 1, expected struct Pair with 2
// elements".
struct Pair {
    std::uint64_t a = 0;
    std::optional<std::string> b;
    static Pair read_json(const Json& v) {
        RecordReader r(v, "Pair", 2);
        Pair p;
        // The array form carries no keys, so the fields are asked for in positional order: in
        // [3,"x"] the 3 goes to a and "x" to b.
        p.a = r.field<std::uint64_t>("a");
        p.b = r.optional_field<std::string>("b");
        r.finish();
        return p;
    }
};

// Commands that only read their arguments, so the reading rules can be
// checked apart from any real command's work.
CommandList probe_commands() {
    CommandList list;
    // Answers with the digits of the integer as it was read, so a value changed on the way, say by
    // passing through a double, shows in the text.
    list.push_back({"probe_u64_n", RunKind::Sync,
                    [](CommandCall& c) { return Answer::json(std::to_string(c.arg<std::uint64_t>("n"))); }});
    // The signed counterpart: 9223372036854775808 fits u64 but is one past the largest i64, so
    // this probe must refuse it.
    list.push_back({"probe_i64_days", RunKind::Sync,
                    [](CommandCall& c) { return Answer::json(std::to_string(c.arg<std::int64_t>("days"))); }});
    // The capital in the key matters: an argument sent as max_px does not stand in for maxPx.
    list.push_back({"probe_u32_maxPx", RunKind::Sync,
                    [](CommandCall& c) { return Answer::json(std::to_string(c.arg<std::uint32_t>("maxPx"))); }});
    // The count is reached after every element has been read, so one malformed Pair rejects the
    // whole argument instead of lowering the number.
    list.push_back({"probe_pair_list", RunKind::Sync, [](CommandCall& c) {
                        auto pairs = c.arg<std::vector<Pair>>("pairs");
                        return Answer::json(std::to_string(pairs.size()));
                    }});
    // The path is read before the throw, so one command shows both outcomes: a bad argument gives
    // a rejection, a good one gets as far as the failure.
    list.push_back({"probe_async_fail", RunKind::TaskPool, [](CommandCall& c) -> Answer {
                        (void)c.arg<std::string>("path");
                        // The quotes inside the message make its escaping visible in the answer.
                        throw std::runtime_error("disk \"gone\"");
                    }});
    // An int is no std::exception and so brings no message text. The second function is the
    // command's own rule for such an end: it receives the finished text and turns it into a
    // successful JSON answer.
    list.push_back({"probe_async_fail_custom", RunKind::TaskPool, [](CommandCall&) -> Answer { throw 42; },
                    [](CommandCall&, const std::string& text) { return Answer::json("\"" + text + "\""); }});
    return list;
}

}  // namespace

// Each row breaks one reading rule, and the whole text is compared, since the wording is what
// callers see. For records inside a list the error still names the outer argument, `pairs`, and
// the field or type follows in the detail.
TEST(Dispatcher, ArgumentErrorsNameTheKeyAndTheCommand) {
    Harness h(probe_commands());
    struct Case {
        const char* command;
        const char* args;
        const char* expected;
    } cases[] = {
        {"probe_u64_n", R"({})",
         "invalid args `n` for command `probe_u64_n`: command probe_u64_n missing required key n"},
        {"probe_u64_n", R"({"n":-1})",
         "invalid args `n` for command `probe_u64_n`: invalid value: integer `-1`, expected u64"},
        {"probe_u64_n", R"({"n":2.5})",
         "invalid args `n` for command `probe_u64_n`: invalid type: floating point `2.5`, expected u64"},
        {"probe_u64_n", R"({"n":"5"})",
         "invalid args `n` for command `probe_u64_n`: invalid type: string \"5\", expected u64"},
        {"probe_u64_n", R"({"n":null})",
         "invalid args `n` for command `probe_u64_n`: invalid type: null, expected u64"},
        {"probe_i64_days", R"({"days":9223372036854775808})",
         "invalid args `days` for command `probe_i64_days`: invalid value: integer `9223372036854775808`, expected i64"},
        {"probe_u32_maxPx", R"({"max_px":5})",
         "invalid args `maxPx` for command `probe_u32_maxPx`: command probe_u32_maxPx missing required key maxPx"},
        {"probe_u32_maxPx", R"({"maxPx":4294967296})",
         "invalid args `maxPx` for command `probe_u32_maxPx`: invalid value: integer `4294967296`, expected u32"},
        {"probe_pair_list", R"({"pairs":[{"b":"x"}]})",
         "invalid args `pairs` for command `probe_pair_list`: missing field `a`"},
        {"probe_pair_list", R"({"pairs":[[1]]})",
         "invalid args `pairs` for command `probe_pair_list`: invalid length 1, expected struct Pair with 2 elements"},
        {"probe_pair_list", R"({"pairs":["x"]})",
         "invalid args `pairs` for command `probe_pair_list`: invalid type: string \"x\", expected struct Pair"},
        {"probe_pair_list", R"({"pairs":{}})",
         "invalid args `pairs` for command `probe_pair_list`: invalid type: map, expected a sequence"},
    };
    for (const auto& c : cases) {
        Answer a = h.invoke(c.command, c.args);
        EXPECT_FALSE(a.ok) << c.command << " " << c.args;
        EXPECT_EQ(a.text, c.expected) << c.args;
    }
}

TEST(Dispatcher, AcceptsBothRecordFormsAndIgnoresUnknownKeys) {
    Harness h(probe_commands());
    // The three elements cover the object form without b, the object form with a null b and an
    // unknown key, and the array form. A null for an optional field counts as absent, so all three
    // read.
    EXPECT_EQ(h.invoke("probe_pair_list", R"({"pairs":[{"a":1},{"a":2,"b":null,"zzz":3},[3,"x"]]})").text, "3");
    // This is 2^64 - 1. A double cannot hold it and would round it to 18446744073709551616, so
    // equal digits show that it stayed an integer.
    EXPECT_EQ(h.invoke("probe_u64_n", R"({"n":18446744073709551615,"app":1,"cache":2})").text, "18446744073709551615");
}

TEST(Dispatcher, ARecordThatNamesAKeyTwiceDoesNotRead) {
    Harness h(probe_commands());
    // The repetition sits in the second record, so the check has to apply to each element and not
    // just to the first or to the outer object.
    EXPECT_EQ(h.invoke("probe_pair_list", R"({"pairs":[{"a":1},{"a":2,"a":3}]})").text,
              "invalid args `pairs` for command `probe_pair_list`: duplicate field `a`");
    // The same key in sibling records, or in another argument, is no repetition.
    EXPECT_EQ(h.invoke("probe_pair_list", R"({"pairs":[{"a":1},{"a":2}],"other":{"a":1,"a":2}})").text, "2");
    // A repeated argument keeps its last value.
    EXPECT_EQ(h.invoke("probe_u64_n", R"({"n":1,"n":2})").text, "2");
}

TEST(Dispatcher, NamesMatchExactly) {
    Harness h(probe_commands());
    // Near misses of existing names: other case, a trailing space, a prefix, nothing at all, and a
    // built-in name with a suffix. The error repeats the name unchanged, including the space.
    for (const char* name : {"Probe_u64_n", "probe_u64_n ", "probe_u64", "", "cancel_scan_x"}) {
        Answer a = h.invoke(name, R"({"n":1})");
        EXPECT_FALSE(a.ok);
        EXPECT_EQ(a.text, std::string("Command ") + name + " not found");
    }
}

// A repeated name is a mistake in the program and not in a call, so the constructor throws
// std::logic_error instead of letting one entry hide the other.
TEST(Dispatcher, RefusesATableThatNamesACommandTwice) {
    HeadlessApp app;
    ScanCache cache;
    struct Case {
        const char* what;
        std::vector<std::string> extra;
        std::string twice;
    };
    // The two rows differ in where the first holder of the name comes from: the built-in table, or
    // the extras themselves with another entry in between.
    const Case cases[] = {
        {"a built-in's name", {"probe", "cancel_scan"}, "cancel_scan"},
        {"two extras of one name", {"probe", "other", "probe"}, "probe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CommandList extra;
        for (const auto& name : c.extra)
            extra.push_back({name, RunKind::Sync, [](CommandCall&) { return Answer::null(); }});
        // The exception is caught by hand because its message, which must name the repeated
        // command, is compared too.
        try {
            CommandDispatcher dispatcher(app, cache, std::move(extra));
            ADD_FAILURE() << "the table was taken";
        } catch (const std::logic_error& e) {
            EXPECT_EQ(e.what(), "the command table names " + c.twice + " twice");
        }
    }
}

TEST(Dispatcher, ACommandThatTakesItsAnswerOverAnswersOnceWhenItChooses) {
    // Declared before the Harness because the handlers hold it by reference, so it outlives the
    // dispatcher that owns them.
    Responder later;
    CommandList list;
    // Once answer_later has been called, the returned value has no receiver: "dropped" must not
    // reach the callback.
    list.push_back({"probe_later", RunKind::Sync, [&later](CommandCall& c) {
                        later = c.answer_later();
                        return Answer::json("\"dropped\"");
                    }});
    // The same holds for an exception thrown after the answer was taken over: it must not become a
    // rejection.
    list.push_back({"probe_later_then_fail", RunKind::Sync, [&later](CommandCall& c) -> Answer {
                        later = c.answer_later();
                        throw std::runtime_error("dropped too");
                    }});
    Harness h(std::move(list));
    for (const char* name : {"probe_later", "probe_later_then_fail"}) {
        SCOPED_TRACE(name);
        std::vector<std::string> answers;
        // The return value says that the command was found and started, not that it has answered.
        // Both probes are Sync, and the test relies on `later` being set by the time this call
        // returns.
        ASSERT_TRUE(h.dispatcher.dispatch_command({name}, [&answers](Answer a) { answers.push_back(a.text); }));
        EXPECT_TRUE(answers.empty());
        later(Answer::json("true"));
        // Exactly one entry, the one sent through the Responder. A leaked return value or error
        // would have made the list longer.
        EXPECT_EQ(answers, std::vector<std::string>{"true"});
    }
}

TEST(Dispatcher, AbnormalEndOfAsyncWork) {
    Harness h(probe_commands());
    Answer a = h.invoke("probe_async_fail", R"({"path":"x"})");
    ASSERT_FALSE(a.ok);
    // The task number depends on what ran before, so the start and the end of the text are checked
    // and the number between them is left open.
    EXPECT_TRUE(a.text.starts_with("task ")) << a.text;
    // The message is written as a quoted, escaped string: disk "gone" appears as "disk \"gone\"".
    EXPECT_TRUE(a.text.ends_with(" panicked with message \"disk \\\"gone\\\"\"")) << a.text;

    // Argument errors of async commands are rejections, not abnormal ends.
    a = h.invoke("probe_async_fail", "{}");
    EXPECT_EQ(a.text,
              "invalid args `path` for command `probe_async_fail`: command probe_async_fail missing required key path");

    // A failure without a message, answered by the command's own rule.
    a = h.invoke("probe_async_fail_custom", "{}");
    // The answer is a success although the handler threw, because the command's own rule built it
    // with Answer::json.
    ASSERT_TRUE(a.ok);
    EXPECT_TRUE(a.text.ends_with(" panicked\"")) << a.text;
}

namespace {

// `levels` arrays (or objects under the key "a") inside each other.
std::string nested(std::size_t levels, bool objects = false) {
    // nested(2) gives [[1]] and nested(2, true) gives {"a":{"a":1}}. The innermost 1 is a plain
    // value and adds no level.
    std::string text;
    for (std::size_t i = 0; i < levels; ++i) text += objects ? "{\"a\":" : "[";
    text += "1";
    for (std::size_t i = 0; i < levels; ++i) text += objects ? "}" : "]";
    return text;
}

// A template folder whose subfolders nest `levels` deep: reading it
// recurses once per level.
std::string nested_template_folders(std::size_t levels) {
    // Each folder level costs two JSON levels, an array and an object, and the innermost empty
    // array adds one: 40000 folder levels make 80001 JSON levels.
    std::string text;
    for (std::size_t i = 0; i < levels; ++i) text += R"([{"id":"a","name":"a","emoji":"","color":"","subfolders":)";
    text += "[]";
    for (std::size_t i = 0; i < levels; ++i) text += "}]";
    return text;
}

}  // namespace

TEST(Dispatcher, ArgumentsNestedTooDeeplyAreRefusedForEveryCommand) {
    Harness h(probe_commands());
    // 65,000 levels (130 KB) once ended the process on an async task's thread.
    const std::string deep = nested(65000);
    struct Case {
        const char* command;
        std::string args;
        const char* key;
    };
    // The rows mix sync, async and built-in commands. The last is the smallest refused case: 512
    // arrays inside the argument object make 513 levels, in an argument that the command does not
    // even read.
    const Case cases[] = {
        {"probe_pair_list", R"({"pairs":)" + deep + "}", "pairs"},
        {"probe_async_fail", R"({"path":)" + deep + "}", "path"},
        {"smart_move", R"({"dryRun":true,"rules":)" + deep + "}", "rules"},
        {"find_large_files", R"({"n":)" + nested(65000, true) + "}", "n"},
        {"cancel_scan", R"({"unread":)" + deep + "}", "unread"},  // refused although never read
        {"apply_template_with_routing",
         R"({"base":"/nowhere","source":"","moveFiles":false,"dryRun":true,"folders":)" +
             nested_template_folders(40000) + "}",
         "folders"},
        {"probe_u64_n", R"({"n":1,"other":)" + nested(512) + "}", "other"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        Answer a = h.invoke(c.command, c.args);
        EXPECT_FALSE(a.ok);
        EXPECT_EQ(a.text, std::string("invalid args `") + c.key + "` for command `" + c.command +
                              "`: nested more than 512 levels deep");
    }
    // 512 levels in all (the argument object and 511 inside it) still read.
    EXPECT_EQ(h.invoke("probe_u64_n", R"({"n":1,"other":)" + nested(511) + "}").text, "1");
    // At the limit the text parses, so the ordinary type rule answers. This separates "too deep"
    // from "wrong type" for the same argument.
    EXPECT_EQ(h.invoke("probe_u64_n", R"({"n":)" + nested(511) + "}").text,
              "invalid args `n` for command `probe_u64_n`: invalid type: sequence, expected u64");
    // Nesting outside any argument is no argument object at all.
    EXPECT_EQ(h.invoke("probe_u64_n", nested(65000)).text,
              "invalid args `n` for command `probe_u64_n`: command probe_u64_n missing required key n");
}

// Text that JSON cannot hold (a lone surrogate escape, a number beyond any
// double) reads as no arguments: the rejection says what broke and where,
// not that a key is missing.
TEST(Dispatcher, ArgumentTextThatIsNotJsonSaysWhatBroke) {
    Harness h(probe_commands());
    const struct {
        const char* command;
        std::string args;
        const char* key;   // the argument named: the broken one, or the first read
        const char* what;  // part of the parser's description
    } cases[] = {
        {"probe_u64_n", R"({"n":1e999})", "n", "1e999"},
        {"probe_u64_n", R"({"n":-1e999})", "n", "1e999"},
        {"probe_pair_list", R"({"pairs":[{"a":1,"b":"x\ud800"}]})", "pairs", "surrogate"},
        {"probe_pair_list", R"({"pairs":[{"a":1,"\udc00":2}]})", "pairs", "surrogate"},
        {"probe_u64_n", R"({"other":"\ud800","n":5})", "other", "surrogate"},
        {"probe_u64_n", R"({"n":5,"\ud800":1})", "n", "surrogate"},
        {"probe_u64_n", R"({"n":5,})", "n", "syntax error"},
        {"probe_async_fail", R"({"path":"/a\ud800b"})", "path", "surrogate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        Answer a = h.invoke(c.command, c.args);
        EXPECT_FALSE(a.ok);
        const std::string start = std::string("invalid args `") + c.key + "` for command `" + c.command +
                                  "`: the arguments do not read as JSON: ";
        // rfind with position 0 tests for a prefix. The parser's own description follows it and is
        // matched in part below, so its exact wording may change.
        EXPECT_EQ(a.text.rfind(start, 0), 0u) << a.text;
        EXPECT_NE(a.text.find(c.what), std::string::npos) << a.text;
        EXPECT_EQ(a.text.find("missing required key"), std::string::npos) << a.text;
    }
    // A command that reads no argument runs as before; escaped pairs read.
    EXPECT_EQ(h.invoke("cancel_scan", R"({"x":"\ud800"})").text, "null");
    EXPECT_EQ(h.invoke("probe_pair_list", R"({"pairs":[{"a":1,"b":"\ud83d\ude00"}]})").text, "1");
}

TEST(Dispatcher, NulByteDoesNotEndTheArgumentText) {
    Harness h(probe_commands());
    // The parser would stop at the NUL and take {"n":5}; the text is no JSON.
    EXPECT_EQ(h.invoke("probe_u64_n", std::string(R"({"n":5})") + '\0' + "garbage").text,
              "invalid args `n` for command `probe_u64_n`: command probe_u64_n missing required key n");
}

TEST(Dispatcher, TasksAreNumberedInStartOrder) {
    // A null message leaves out the "with message" part. With a message, the line break in it
    // becomes the two characters \n, so the text stays on one line.
    EXPECT_EQ(abnormal_end_text(7, nullptr), "task 7 panicked");
    std::string msg = "a\nb";
    EXPECT_EQ(abnormal_end_text(3, &msg), "task 3 panicked with message \"a\\nb\"");
}

TEST(TaskRuntime, ABoundedWaitGivesUpOnATaskThatDoesNotEnd) {
    TaskRuntime runtime;
    std::promise<void> release;
    // A std::future can only be moved, while a shared one can be copied into the task's lambda.
    std::shared_future<void> released = release.get_future().share();
    // The task blocks until the promise is fulfilled, so the runtime cannot become idle during the
    // first wait.
    runtime.spawn([released](std::uint64_t) { released.wait(); });
    auto start = std::chrono::steady_clock::now();
    // The deadline and the elapsed time are both counted from `start`, so a wait that gives up
    // early fails the next check.
    EXPECT_FALSE(runtime.wait_idle_until(start + std::chrono::milliseconds(50)));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    // The task must be released before the second wait, which would otherwise run into its
    // 30-second limit.
    release.set_value();
    EXPECT_TRUE(runtime.wait_idle_until(std::chrono::steady_clock::now() + std::chrono::seconds(30)));
}

// Unlike command arguments, where a repeated key keeps its last value, the strict parse refuses
// repetition at any depth. The same key in sibling objects is fine, and nothing but whitespace may
// follow the value.
TEST(JsonRead, StrictParseRejectsDuplicateKeysAndTrailingText) {
    EXPECT_NO_THROW(parse_json_strict("{\"a\":1}\r\n \t"));
    EXPECT_THROW(parse_json_strict("{\"a\":1,\"a\":2}"), JsonError);
    EXPECT_THROW(parse_json_strict("{\"x\":{\"a\":1,\"a\":2}}"), JsonError);
    EXPECT_NO_THROW(parse_json_strict("[{\"a\":1},{\"a\":2}]"));
    EXPECT_THROW(parse_json_strict("{} {}"), JsonError);
    EXPECT_THROW(parse_json_strict(std::string("{\"a\":1}") + '\0' + "garbage"), JsonError);
    // A NUL at the very end is refused even with nothing after it, since it is not JSON
    // whitespace.
    EXPECT_THROW(parse_json_strict(std::string("{\"a\":1}") + '\0'), JsonError);
    EXPECT_NO_THROW(parse_json_strict("{\"a\":\"\\u0000\"}")) << "an escaped U+0000 inside a string is text";
    EXPECT_THROW(parse_json_strict("\xEF\xBB\xBF{\"a\":1}"), JsonError) << "a byte-order mark is no JSON";
}

TEST(JsonRead, StrictParseRefusesNestingBeyondTheLimit) {
    EXPECT_NO_THROW(parse_json_strict(nested(512)));
    EXPECT_NO_THROW(parse_json_strict(nested(512, true)));
    // There is no argument object around these texts, so 512 levels are all their own and 513 is
    // the first refused. The 200000 levels check that the limit stops the parse before deep
    // recursion can exhaust the stack.
    for (const std::string& text : {nested(513), nested(513, true), nested(200000)}) {
        try {
            parse_json_strict(text);
            ADD_FAILURE() << "parsed " << text.size() << " bytes";
        } catch (const JsonError& e) {
            EXPECT_STREQ(e.what(), "nested more than 512 levels deep");
        }
    }
}
