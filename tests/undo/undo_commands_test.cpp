/*
 * Drives the undo commands through the same text interface a page would use and checks the answer,
 * the files on disk, the log and the events raised. Most tests put files where a batch would have
 * left them, write a matching record or raw log lines, then invoke a command. Reverting walks a
 * batch from its last entry to its first, moves each dst back to src and takes the record out of
 * the log even when some entries fail. Commands that may change the log raise one undo_changed
 * event, while the listings raise none.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "other_file_system.hpp"
#include "support/invoke.hpp"
#include "support/temp_dir.hpp"
#include "undo/undo_log.hpp"

using namespace larkhold;
using larkhold::testing::exists;
using larkhold::testing::Harness;
using larkhold::testing::OtherFileSystemDir;
using larkhold::testing::read_file;
using larkhold::testing::TempDir;
using larkhold::testing::write_file;

namespace fs = std::filesystem;

namespace {

class UndoCommands : public ::testing::Test {
protected:
    // The members are built before this body runs, so data is already set. Each test gets its own
    // folder and harness, and no log exists until a test makes one.
    UndoCommands() { h.app.set_data_dir(data); }

    // Records one batch whose files are where its entries' dst say.
    void record(const std::vector<UndoEntry>& entries, const std::string& label = "Rename — n files") {
        // Goes straight to the log without the harness, so it moves no file and raises no event.
        // Event counts in the tests therefore come from the invoked commands.
        record_undo_op(data, "rename", label, entries);
    }
    // An absent log and an empty one both give "", so tests that care about the difference check
    // for the file themselves.
    std::string log() const { return exists(data + "/undo.jsonl") ? read_file(data + "/undo.jsonl") : ""; }
    std::size_t undo_changed_events() const {
        std::size_t n = 0;
        // The comparison yields a bool that adds 0 or 1. Only an event whose payload is the JSON
        // text null counts.
        for (const auto& [name, payload] : h.app.events()) n += name == "undo_changed" && payload == "null";
        return n;
    }

    TempDir root;
    // Initialised from root, so it must stay declared after it. The folder itself is not created
    // here.
    std::string data = root / "data";
    Harness h;
};

}  // namespace

TEST_F(UndoCommands, EmptyLogAnswersAndStillTellsThePage) {
    struct Case {
        const char* command;
        const char* args;
        const char* answer;
    };
    const Case cases[] = {
        {"undo_last", "{}", R"({"reverted":0,"errors":["Nothing to undo."]})"},
        {"undo_by_id", R"({"id":"20240101T000000-abcde"})",
         R"({"reverted":0,"errors":["Operation 20240101T000000-abcde not found."]})"},
        {"clear_undo_history", "{}", "null"},
        {"list_undo_history", "{}", "[]"},
        {"list_undo_batches", "{}", "[]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // One harness serves the whole loop, so events of the previous command would otherwise be
        // counted again.
        h.app.clear_events();
        Answer a = h.invoke(c.command, c.args);
        EXPECT_TRUE(a.ok);
        // Compares the raw text rather than parsed JSON, which also pins key order and spacing.
        EXPECT_EQ(a.text, c.answer);
        EXPECT_EQ(undo_changed_events(), std::string(c.command).starts_with("list_") ? 0u : 1u);
        EXPECT_FALSE(exists(data + "/undo.jsonl")) << "no log is created";
    }
}

TEST_F(UndoCommands, UnknownIdLeavesTheLogAndMissingIdIsRefused) {
    write_file(root / "b", "x");
    record({{root / "a", root / "b", std::nullopt}});
    const std::string before = log();
    EXPECT_EQ(h.invoke_ok("undo_by_id", R"({"id":"nope"})")["errors"], Json::parse(R"(["Operation nope not found."])"));
    EXPECT_EQ(log(), before);

    h.app.clear_events();
    // A malformed request fails as a whole: no event and no change to the log. An unknown id, by
    // contrast, is a normal answer with an error in it.
    Answer a = h.invoke("undo_by_id", "{}");
    EXPECT_FALSE(a.ok);
    EXPECT_NE(a.text.find("missing required key id"), std::string::npos) << a.text;
    EXPECT_EQ(undo_changed_events(), 0u);
    EXPECT_EQ(log(), before);
}

TEST_F(UndoCommands, RevertRunsLastEntryFirst) {
    // a was renamed to b, then b to c: only the reverse order brings a back.
    write_file(root / "c", "content");
    // Going backwards, c returns to b and then b to a. Going forwards, the first entry would look
    // for b, find nothing, and the content would end up at b.
    record({{root / "a", root / "b", std::nullopt}, {root / "b", root / "c", std::nullopt}});
    Json r = h.invoke_ok("undo_last");
    EXPECT_EQ(r, Json::parse(R"({"reverted":2,"errors":[]})"));
    EXPECT_EQ(read_file(root / "a"), "content");
    EXPECT_FALSE(exists(root / "b"));
    EXPECT_FALSE(exists(root / "c"));
    EXPECT_EQ(log(), "") << "the record left the log";
    EXPECT_EQ(undo_changed_events(), 1u);
}

TEST_F(UndoCommands, MissingFilesAreReportedAndTheRecordStillLeaves) {
    write_file(root / "new1", "1");
    write_file(root / "new3", "3");
    record({{root / "old1", root / "new1", std::nullopt},
            {root / "old2", root / "new2", std::nullopt},
            {root / "old3", root / "new3", std::nullopt}});
    Json r = h.invoke_ok("undo_last");
    EXPECT_EQ(r["reverted"], 2);
    // The entry in the middle has no file. It costs one error and the entries on both sides of it
    // still go back.
    EXPECT_EQ(r["errors"], Json::array({"missing: " + root / "new2"}));
    EXPECT_EQ(read_file(root / "old1"), "1");
    EXPECT_EQ(read_file(root / "old3"), "3");
    EXPECT_EQ(log(), "");

    record({{root / "x", root / "gone1", std::nullopt}, {root / "y", root / "gone2", std::nullopt}});
    r = h.invoke_ok("undo_last");
    EXPECT_EQ(r["reverted"], 0);
    // Errors come in the order of the work, last entry first, so gone2 precedes gone1. The record
    // leaves even though nothing was reverted, otherwise it would block the batches before it.
    EXPECT_EQ(r["errors"], Json::array({"missing: " + root / "gone2", "missing: " + root / "gone1"}));
    EXPECT_EQ(log(), "");
}

TEST_F(UndoCommands, TakenSourceFailsWithoutReplacingAndOthersGoBack) {
    write_file(root / "moved/one", "moved one");
    write_file(root / "moved/two", "moved two");
    write_file(root / "orig/one", "newcomer");  // someone put a new file at src
    record(
        {{root / "orig/one", root / "moved/one", std::nullopt}, {root / "orig/two", root / "moved/two", std::nullopt}});
    Json r = h.invoke_ok("undo_last");
    EXPECT_EQ(r["reverted"], 1);
    // The text names the source, an arrow and the place the file is still at, then the system's
    // message for EEXIST. Neither file is lost: the newcomer and the moved file both stay where
    // they are.
    EXPECT_EQ(r["errors"],
              Json::array({root / "orig/one" + " \u2190 " + root / "moved/one" + ": File exists (os error 17)"}));
    EXPECT_EQ(read_file(root / "orig/one"), "newcomer");
    EXPECT_EQ(read_file(root / "moved/one"), "moved one");
    EXPECT_EQ(read_file(root / "orig/two"), "moved two");
}

TEST_F(UndoCommands, DeletedSourceFolderIsCreatedAgain) {
    write_file(root / "sorted/a.txt", "a");
    write_file(root / "sorted/b.txt", "b");
    // Neither "gone" nor "gone/deeper" exists. The first file to go back needs both levels
    // created, and the second finds them there.
    record({{root / "gone/deeper/a.txt", root / "sorted/a.txt", std::nullopt},
            {root / "gone/deeper/b.txt", root / "sorted/b.txt", std::nullopt}});
    EXPECT_EQ(h.invoke_ok("undo_last"), Json::parse(R"({"reverted":2,"errors":[]})"));
    EXPECT_EQ(read_file(root / "gone/deeper/a.txt"), "a");
    EXPECT_EQ(read_file(root / "gone/deeper/b.txt"), "b");
}

TEST_F(UndoCommands, RevertAcrossFileSystemsCopiesBackAndRemovesTheCopy) {
    OtherFileSystemDir other(root.path());
    if (!other.path()) GTEST_SKIP() << "no second file system (/dev/shm is not a separate tmpfs here)";
    const std::string dst = *other.path() + "/moved.bin";
    write_file(dst, std::string(100000, 'z'));
    ::chmod(dst.c_str(), 0640);
    // A rename cannot cross file systems, so the revert has to copy. A fresh copy would get
    // default permissions and the current time, so unusual values set here show that both are
    // carried over.
    larkhold::testing::set_mtime(dst, 1600000000);
    record({{root / "home/moved.bin", dst, std::nullopt}});
    EXPECT_EQ(h.invoke_ok("undo_last"), Json::parse(R"({"reverted":1,"errors":[]})"));
    EXPECT_EQ(read_file(root / "home/moved.bin"), std::string(100000, 'z'));
    EXPECT_FALSE(exists(dst));
    struct stat st {};
    ASSERT_EQ(::stat((root / "home/moved.bin").c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permission bits, including set-id and
    // sticky.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_mtime, 1600000000);
}

TEST_F(UndoCommands, ByIdRevertsTheOldestOfEqualIdsAndDropsUnreadableLines) {
    write_file(root / "b1", "1");
    write_file(root / "b2", "2");
    write_file(root / "b3", "3");
    // Builds a line in exactly the form the log is written in, so a record that survives a rewrite
    // can be compared as text. Number n ties together label, source a-n and destination b-n.
    auto line = [&](const std::string& id, const std::string& n) {
        return R"({"id":")" + id + R"(","kind":"rename","label":"L)" + n + R"(","timestamp":1,"entries":[{"src":")" +
               root / ("a" + n) + R"(","dst":")" + root / ("b" + n) + R"("}]})";
    };
    // The log runs from oldest to newest, so the first "same" line is the oldest. It alone is
    // undone: a1 comes back while b2 stays. The garbage line disappears because the log is
    // rewritten from the records that could be read.
    write_file(data + "/undo.jsonl",
               line("same", "1") + "\n" + "garbage\n" + line("same", "2") + "\n" + line("other", "3") + "\n");
    EXPECT_EQ(h.invoke_ok("undo_by_id", R"({"id":"same"})"), Json::parse(R"({"reverted":1,"errors":[]})"));
    EXPECT_TRUE(exists(root / "a1"));
    EXPECT_TRUE(exists(root / "b2"));
    EXPECT_EQ(log(), line("same", "2") + "\n" + line("other", "3") + "\n");
    // Letter case counts in ids.
    EXPECT_EQ(h.invoke_ok("undo_by_id", R"({"id":"SAME"})")["reverted"], 0);
}

TEST_F(UndoCommands, ListAnswersNewestFirstInTheLogForm) {
    std::string text;
    // The log holds i0 to i99 in order. Only i0 has roots, and each entry has a null category,
    // which the answer is expected to leave out.
    for (int i = 0; i < 100; ++i)
        text += R"({"id":"i)" + std::to_string(i) + R"(","kind":"move","label":"l","timestamp":)" + std::to_string(i) +
                (i == 0 ? R"(,"source_root":"/s","dest_root":"/d")" : "") +
                R"(,"entries":[{"src":"/a","dst":"/b","category":null}]})" + "\n";
    write_file(data + "/undo.jsonl", text);
    Answer a = h.invoke("list_undo_history");
    ASSERT_TRUE(a.ok);
    Json list = Json::parse(a.text);
    ASSERT_EQ(list.size(), 100u);
    EXPECT_EQ(list[0]["id"], "i99");
    EXPECT_EQ(list[99]["id"], "i0");
    // The closing comma shows that the first record ends there, so no null category or absent root
    // was written into it.
    const std::string newest =
        R"([{"id":"i99","kind":"move","label":"l","timestamp":99,"entries":[{"src":"/a","dst":"/b"}]},)";
    EXPECT_EQ(a.text.substr(0, newest.size()), newest);
    EXPECT_EQ(list[99]["source_root"], "/s");
    EXPECT_EQ(h.app.events().size(), 0u);
}

// The batches without their entries are the full listing with each
// "entries" replaced by its length, whatever the texts hold: names and
// labels that look like the log's own keys, empty batches, lines that the
// log reads in another form (white space, another key order).
TEST_F(UndoCommands, BatchesAreTheListWithEntriesCounted) {
    // In the log this text is JSON-escaped. Decoded it reads as an "entries" key with an array,
    // followed by a single backslash, so a search for the key without regard to strings would stop
    // too early.
    const std::string tricky = R"(a,\"entries\":[{\"src\":\"x\"}] \\)";
    std::string text;
    text +=
        R"({"id":"a","kind":"move","label":")" + tricky + R"(","timestamp":1,"source_root":")" + tricky +
        R"(","entries":[{"src":"/s/{\"src\":","dst":"/d/,\"entries\":[","category":"image"},{"src":"/b","dst":"/c"}]})"
        "\n";
    text += R"({"id":"b","kind":"rename","label":"empty","timestamp":2,"entries":[]})"
            "\n";
    text +=
        R"({ "kind": "move", "id": "c", "label": "spaced", "timestamp": 3, "entries": [ {"dst": "/y", "src": "/x"} ] })"
        "\n";
    write_file(data + "/undo.jsonl", text);

    Json full = h.invoke_ok("list_undo_history");
    Json batches = h.invoke_ok("list_undo_batches");
    ASSERT_EQ(full.size(), 3u);
    // The expected answer is derived from the full listing, so the two commands cannot drift
    // apart. The length has to be read before "entries" is erased.
    for (auto& op : full) {
        op["entry_count"] = op["entries"].size();
        op.erase("entries");
    }
    EXPECT_EQ(batches, full);
    // Newest first puts the line written first at index 2. It has two entries, though its texts
    // contain more things that look like entries.
    EXPECT_EQ(batches[2]["entry_count"], 2);
    EXPECT_EQ(batches[2]["label"], R"(a,"entries":[{"src":"x"}] \)");
    EXPECT_EQ(h.app.events().size(), 0u);
}

TEST_F(UndoCommands, ClearDeletesTheLog) {
    write_file(root / "b", "x");
    record({{root / "a", root / "b", std::nullopt}});
    EXPECT_EQ(h.invoke("clear_undo_history").text, "null");
    EXPECT_FALSE(exists(data + "/undo.jsonl"));
    EXPECT_TRUE(exists(root / "b")) << "clearing moves no file";
    EXPECT_EQ(undo_changed_events(), 1u);
}

// A link is renamed as itself, so it is moved back as itself: whether its
// target is a file, a folder, or gone. The target never moves.
TEST_F(UndoCommands, LinksAreMovedBackAsThemselvesWhateverTheyLeadTo) {
    write_file(root / "target.txt", "target");
    fs::create_directories(root / "target folder");
    const struct {
        const char* name;
        std::string target;
    } links[] = {
        {"to a file", root / "target.txt"},
        {"to a folder", root / "target folder"},
        {"dangling", root / "no such file"},
    };
    Json renames = Json::array();
    for (const auto& link : links) {
        fs::create_symlink(link.target, root / (std::string(link.name) + " before"));
        renames.push_back({{"src", root / (std::string(link.name) + " before")},
                           {"dst", root / (std::string(link.name) + " after")}});
    }
    // Here the batch comes from a real rename, not from record(), so renaming and undoing are both
    // tested on links.
    ASSERT_EQ(h.invoke_ok("rename_files", Json{{"renames", renames}}.dump()), Json::parse(R"({"done":3,"errors":[]})"));

    EXPECT_EQ(h.invoke_ok("undo_last"), Json::parse(R"({"reverted":3,"errors":[]})"));
    for (const auto& link : links) {
        SCOPED_TRACE(link.name);
        const std::string before = root / (std::string(link.name) + " before");
        ASSERT_TRUE(fs::is_symlink(before));
        EXPECT_EQ(fs::read_symlink(before), link.target);
        // symlink_status looks at the link itself. A plain exists() follows it and would report
        // the dangling link as absent even if it had been left behind.
        EXPECT_FALSE(fs::exists(fs::symlink_status(root / (std::string(link.name) + " after"))));
    }
    EXPECT_EQ(read_file(root / "target.txt"), "target");
    EXPECT_TRUE(fs::is_directory(root / "target folder"));
    EXPECT_EQ(log(), "");
}
