/*
 * Checks batch renaming in three stages: building one new name from a rule, previewing a list of
 * files, and applying previews on disk. The rule tests call the naming function directly on
 * made-up entries, while the others send JSON through the command harness and compare the JSON
 * that comes back. The apply tests work in a temporary folder with its own data directory, so they
 * can also check file contents, the undo log and the emitted events.
 */
#include <gtest/gtest.h>

#include "support/invoke.hpp"
#include "support/temp_dir.hpp"
#include "undo/batch_rename.hpp"
#include "undo/undo_log.hpp"

using namespace larkhold;
using larkhold::testing::exists;
using larkhold::testing::Harness;
using larkhold::testing::read_file;
using larkhold::testing::TempDir;
using larkhold::testing::write_file;

namespace {

// `modified` counts seconds from the start of 1970, and the expected names use UTC days: 86399
// still gives 1970-01-01, 86400 gives 1970-01-02. A value of -1 must give 1969-12-31, so the
// division into days has to round down, not towards zero.
FileEntry file(const std::string& name, const std::string& extension, std::int64_t modified = 0) {
    FileEntry f;
    f.path = "/photos/" + name;
    f.name = name;
    f.extension = extension;
    f.modified = modified;
    return f;
}

// Lets a case name just the options it turns on through designated initializers; the rest stay
// false or empty.
struct Options {
    bool date = false, lower = false, spaces = false, strip = false, seq = false;
    std::string seq_prefix, prefix, suffix;
};

RenameRule rule(const Options& o) {
    // Filled by position, so this order must follow the field order of RenameRule. Swapping two
    // flags or two strings would still compile.
    return RenameRule{o.date, o.lower, o.spaces, o.strip, o.seq, o.seq_prefix, o.prefix, o.suffix};
}

}  // namespace

TEST(BatchRenameRule, NamesUnderEachRule) {
    struct Case {
        const char* what;
        FileEntry file;
        Options options;
        // Zero-based place in the list. The number in a sequential name is one higher and padded
        // to four digits: 2 gives 0003, 11 gives 0012, and 9999 gives 10000.
        std::size_t position;
        std::string expected;
    };
    // Every flag is on and a prefix is set, yet the result is just "file_0003.jpg": numbering
    // replaces the stem, date and prefix. Only the suffix is still added, as the next case shows.
    const Options everything{true, true, true, true, true, "file_", "pre-", ""};
    // The stem ends at the last dot and the recorded extension is put back, so "archive.tar.gz" is
    // stripped to "archivetar" plus ".gz". Spaces are replaced before stripping: "My File (1)"
    // becomes "my_file_(1)" and then "my_file_1", whereas stripping alone gives "MyFile1". Prefix
    // and suffix are added after these steps and keep their spaces and punctuation. The date goes
    // in front of the prefix, and one that cannot be formatted is left out together with its
    // underscore.
    const Case cases[] = {
        {"sequential ignores every other option", file("Holiday Photo.JPG", "jpg"), everything, 2, "file_0003.jpg"},
        {"sequential keeps the suffix",
         file("a.txt", "txt"),
         {.seq = true, .seq_prefix = "n", .suffix = "-x"},
         11,
         "n0012-x.txt"},
        {"numbers grow past four digits", file("a.txt", "txt"), {.seq = true}, 9999, "10000.txt"},
        {"replace spaces", file("My File (1).txt", "txt"), {.spaces = true}, 0, "My_File_(1).txt"},
        {"replace then strip", file("My File (1).txt", "txt"), {.spaces = true, .strip = true}, 0, "My_File_1.txt"},
        {"lower, replace, strip",
         file("My File (1).txt", "txt"),
         {.lower = true, .spaces = true, .strip = true},
         0,
         "my_file_1.txt"},
        {"strip alone drops spaces", file("My File (1).txt", "txt"), {.strip = true}, 0, "MyFile1.txt"},
        {"several dots", file("archive.tar.gz", "gz"), {.strip = true}, 0, "archivetar.gz"},
        {"leading dot is the stem", file(".profile", ""), {.strip = true}, 0, "profile"},
        {"no extension", file("README", ""), {.prefix = "x_"}, 0, "x_README"},
        {"trailing dot dropped", file("notes.", ""), {}, 0, "notes"},
        {"recorded extension wins", file("IMG_01.JPG", "jpg"), {}, 0, "IMG_01.jpg"},
        {"prefix and suffix not transformed",
         file("A B.txt", "txt"),
         {.lower = true, .strip = true, .prefix = "P Q!", .suffix = "(S)"},
         0,
         "P Q!ab(S).txt"},
        {"full Unicode lower-casing with final sigma",
         file("ΟΔΟΣ ΣΟΦΟΣ.txt", "txt"),
         {.lower = true},
         0,
         "οδος σοφος.txt"},
        {"lower-casing beyond ASCII", file("ÄÖÜ İSTANBUL.txt", "txt"), {.lower = true}, 0, "äöü i̇stanbul.txt"},
        {"letters and digits of every script survive",
         file("日本語 ½ Ⅻ ٣ café 😀 № ©.txt", "txt"),
         {.strip = true},
         0,
         "日本語½Ⅻ٣café.txt"},
        {"tabs and no-break spaces stay", file("a\tb\u00a0c d.txt", "txt"), {.spaces = true}, 0, "a\tb\u00a0c_d.txt"},
        {"date of 0", file("a.txt", "txt", 0), {.date = true}, 0, "1970-01-01_a.txt"},
        {"last second of a day", file("a.txt", "txt", 86399), {.date = true}, 0, "1970-01-01_a.txt"},
        {"next day", file("a.txt", "txt", 86400), {.date = true}, 0, "1970-01-02_a.txt"},
        {"before 1970", file("a.txt", "txt", -1), {.date = true}, 0, "1969-12-31_a.txt"},
        {"leap day", file("a.txt", "txt", 951782400), {.date = true, .prefix = "p_"}, 0, "2000-02-29_p_a.txt"},
        {"unformattable date dropped", file("a.txt", "txt", INT64_MAX), {.date = true}, 0, "a.txt"},
    };
    for (const auto& c : cases) {
        // Names the failing row, since all of them share one assertion.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(apply_rename_rule(c.file, rule(c.options), c.position), c.expected);
    }
}

TEST(BatchRenameRule, PreviewsJoinTheFolderAndNumberByPosition) {
    Harness h;
    // The second file sits directly in the root folder, where joining folder and name must give
    // "/img0002.png" and not a doubled slash.
    Json files = Json::array({Json{{"path", "/photos/b.png"},
                                   {"name", "b.png"},
                                   {"size", 1},
                                   {"extension", "png"},
                                   {"category", "image"},
                                   {"modified", 0},
                                   {"created", 0},
                                   {"is_temp", false}},
                              Json{{"path", "/x.png"},
                                   {"name", "x.png"},
                                   {"size", 1},
                                   {"extension", "png"},
                                   {"category", "image"},
                                   {"modified", 0},
                                   {"created", 0},
                                   {"is_temp", false}}});
    // The rule travels as a plain array in the same order as the fields in `rule`: the fifth value
    // turns numbering on and "img" is its prefix.
    Json rule_json = Json::array({false, false, false, false, true, "img", "", ""});
    Json previews = h.invoke_ok("preview_batch_rename", Json{{"files", files}, {"rule", rule_json}}.dump());
    EXPECT_EQ(
        previews,
        Json::parse(
            R"([{"path":"/photos/b.png","old_name":"b.png","new_name":"img0001.png","new_path":"/photos/img0001.png"},
                                        {"path":"/x.png","old_name":"x.png","new_name":"img0002.png","new_path":"/img0002.png"}])"));

    // An array with too few elements must be refused as a whole, with an error naming both the
    // argument and the command.
    Answer bad = h.invoke("preview_batch_rename", Json{{"files", files}, {"rule", Json::array({false})}}.dump());
    EXPECT_FALSE(bad.ok);
    EXPECT_NE(bad.text.find("invalid args `rule` for command `preview_batch_rename`"), std::string::npos) << bad.text;
}

TEST(BatchRenameApply, RenamesChangedItemsAndRecordsOneBatch) {
    TempDir root;
    Harness h;
    h.app.set_data_dir(root / "data");
    write_file(root / "Photo.jpg", "p");
    write_file(root / "same.txt", "s");
    write_file(root / "one", "1");
    write_file(root / "two", "2");
    auto item = [&](const std::string& old_name, const std::string& new_name) {
        return Json{
            {"path", root / old_name}, {"old_name", old_name}, {"new_name", new_name}, {"new_path", root / new_name}};
    };
    // One item per outcome: a change of case only, a name that stays the same, a free target, and
    // a target that the item before it has just taken. Order matters, because "one" must claim
    // "target" before "two" tries.
    Json previews = Json::array(
        {item("Photo.jpg", "photo.jpg"), item("same.txt", "same.txt"), item("one", "target"), item("two", "target")});
    Json r = h.invoke_ok("apply_batch_rename", Json{{"previews", previews}}.dump());
    // The unchanged item counts neither as done nor as an error. The raw string needs the
    // delimiter j because the text itself contains a parenthesis followed by a quote, which would
    // end a plain one.
    EXPECT_EQ(r, Json::parse(R"j({"done":2,"errors":["two: File exists (os error 17)"]})j"));
    EXPECT_EQ(read_file(root / "photo.jpg"), "p");
    EXPECT_EQ(read_file(root / "target"), "1");
    // The refused item keeps its file, and "target" still holds the content of "one", so nothing
    // was overwritten.
    EXPECT_EQ(read_file(root / "two"), "2");

    auto ops = read_undo_ops(root / "data/undo.jsonl");
    // Must stop the test on failure, as the next lines index the first batch.
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].label, "Batch rename \u2014 2 files");
    // Only the renames that took place are recorded, old path first, in the order of the previews.
    EXPECT_EQ(ops[0].entries, (std::vector<UndoEntry>{{root / "Photo.jpg", root / "photo.jpg", std::nullopt},
                                                      {root / "one", root / "target", std::nullopt}}));
    EXPECT_EQ(h.app.events().size(), 1u);

    // Nothing that changes: no batch and no event.
    h.app.clear_events();
    r = h.invoke_ok("apply_batch_rename", Json{{"previews", Json::array({item("same.txt", "same.txt")})}}.dump());
    EXPECT_EQ(r, Json::parse(R"({"done":0,"errors":[]})"));
    // The one batch is still that of the first call.
    EXPECT_EQ(read_undo_ops(root / "data/undo.jsonl").size(), 1u);
    EXPECT_TRUE(h.app.events().empty());
}

TEST(BatchRenameApply, NewNamesThatLeaveTheFolderFailTheirItem) {
    // A rule's prefix or suffix can make a "name" that is a path.
    TempDir root;
    Harness h;
    h.app.set_data_dir(root / "data");
    // Built by count because a literal holding a zero byte would be cut off there when turned into
    // a string.
    const std::string nul(1, '\0');
    const struct {
        std::string new_name;
        std::string error;
    } cases[] = {
        {"../up.txt", "a file name cannot hold \"/\""},
        {"sub/x.txt", "a file name cannot hold \"/\""},
        {"..", "a file name cannot be \"..\""},
        {".", "a file name cannot be \".\""},
        {"", "a file name cannot be empty"},
        {"x" + nul + ".txt", "a file name cannot hold U+0000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.new_name);
        // Written anew for each case, so every name starts from the same file.
        write_file(root / "in/a.txt", "a");
        Json item = {{"path", root / "in/a.txt"},
                     {"old_name", "a.txt"},
                     {"new_name", c.new_name},
                     {"new_path", root / ("in/" + c.new_name)}};
        // The command itself succeeds; a bad name is reported in the errors under the item's old
        // name.
        Json r = h.invoke_ok("apply_batch_rename", Json{{"previews", Json::array({item})}}.dump());
        EXPECT_EQ(r, Json({{"done", 0}, {"errors", Json::array({"a.txt: " + c.error})}}));
        EXPECT_EQ(read_file(root / "in/a.txt"), "a");
    }
    // "in/../up.txt" would have ended up here, one level above the file's folder.
    EXPECT_FALSE(exists(root / "up.txt"));
    // With no item renamed in any case, not even an empty batch may be logged.
    EXPECT_FALSE(exists(root / "data/undo.jsonl"));
}
