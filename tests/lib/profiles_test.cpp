/*
 * Exercises loading and saving of the profile store, mostly through the commands load_profiles and
 * save_profiles and near the end through the store functions directly. A ProfilesFixture points a
 * Harness at a data folder that does not exist yet; the tests then save or write profiles.json
 * there and compare exact text, the compact JSON a command answers and the indented JSON on disk.
 * Damaged input, failed saves and links go the same way, with a look at the folder's names to see
 * that no temporary file stays behind.
 */
#include <filesystem>

#include <unistd.h>

#include <gtest/gtest.h>

#include "lib/profiles.hpp"
#include "support/invoke.hpp"
#include "support/temp_dir.hpp"

using namespace larkhold;
using namespace larkhold::testing;

namespace {

// What loading answers when there is no usable file. Tests compare it as text, so key order and
// the lack of spaces count.
const char* kEmptyStore = R"({"profiles":[],"active_id":null})";

// A plain struct rather than a gtest fixture class, so one test can hold two independent stores.
// The member order matters: data_dir is built from tmp, and file from data_dir. The folder itself
// is not made here, which lets a test put something else in its place first.
struct ProfilesFixture {
    TempDir tmp;
    Harness h;
    std::string data_dir = tmp / "data/com.fernwood.larkhold";
    std::string file = data_dir + "/profiles.json";
    ProfilesFixture() { h.app.set_data_dir(data_dir); }
};

// Includes hidden names, so a leftover temporary file shows up. The order is whatever the iterator
// gives, which is enough for lists of one name; a missing folder throws.
std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename().string());
    return out;
}

}  // namespace

TEST(Profiles, FirstStartThenSaveCreatesTheFolderAndThePrettyFile) {
    ProfilesFixture f;
    // Nothing has been written yet: a missing file is an empty store, not an error.
    EXPECT_EQ(f.h.invoke("load_profiles").text, kEmptyStore);
    // Mixes what the writer must cope with: escaped quotes, control characters, text beyond ASCII,
    // a negative created_at, keys the store does not know, and a second profile without
    // template_id, which has to come out as an explicit null.
    std::string store =
        R"({"profiles":[{"id":"profile_1700000000000","name":"Work \"Q\" 🚀","emoji":"📁","color":"#1a2B3c",)"
        R"("created_at":1700000000,"template_id":"photo","scan_history":[],"extra":1},)"
        R"({"id":"p2","name":"tab\tbell\u0007/","emoji":"","color":"","created_at":-5,"scan_history":["x"]}],)"
        R"("active_id":"p2","unknown":true})";
    EXPECT_EQ(f.h.invoke("save_profiles", std::string(R"({"store":)") + store + "}").text, "null");
    // Empty arrays stay on one line, filled ones are spread out, and the file ends at the brace
    // without a newline.
    EXPECT_EQ(read_file(f.file),
              "{\n"
              "  \"profiles\": [\n"
              "    {\n"
              "      \"id\": \"profile_1700000000000\",\n"
              "      \"name\": \"Work \\\"Q\\\" 🚀\",\n"
              "      \"emoji\": \"📁\",\n"
              "      \"color\": \"#1a2B3c\",\n"
              "      \"created_at\": 1700000000,\n"
              "      \"template_id\": \"photo\",\n"
              "      \"scan_history\": []\n"
              "    },\n"
              "    {\n"
              "      \"id\": \"p2\",\n"
              "      \"name\": \"tab\\tbell\\u0007/\",\n"
              "      \"emoji\": \"\",\n"
              "      \"color\": \"\",\n"
              "      \"created_at\": -5,\n"
              "      \"template_id\": null,\n"
              "      \"scan_history\": [\n"
              "        \"x\"\n"
              "      ]\n"
              "    }\n"
              "  ],\n"
              "  \"active_id\": \"p2\"\n"
              "}");
    // Loading answers the compact form, unknown keys dropped.
    EXPECT_EQ(f.h.invoke("load_profiles").text,
              R"({"profiles":[{"id":"profile_1700000000000","name":"Work \"Q\" 🚀","emoji":"📁","color":"#1a2B3c",)"
              R"("created_at":1700000000,"template_id":"photo","scan_history":[]},)"
              R"({"id":"p2","name":"tab\tbell\u0007/","emoji":"","color":"","created_at":-5,"template_id":null,)"
              R"("scan_history":["x"]}],"active_id":"p2"})");
    // The replacement went through a temporary file that is gone now.
    EXPECT_EQ(names_in(f.data_dir), std::vector<std::string>{"profiles.json"});
}

// A store may also come as arrays whose values are taken by position: the outer one is profiles
// then active_id, the inner one id, name, emoji, color, created_at, template_id, scan_history. The
// file gets the keyed form either way.
TEST(Profiles, ArrayFormIsSavedAsObjects) {
    ProfilesFixture f;
    EXPECT_EQ(f.h.invoke("save_profiles", R"({"store":[[["i","n","e","c",1,null,[]]],null]})").text, "null");
    EXPECT_EQ(read_file(f.file),
              "{\n  \"profiles\": [\n    {\n      \"id\": \"i\",\n      \"name\": \"n\",\n      \"emoji\": \"e\",\n"
              "      \"color\": \"c\",\n      \"created_at\": 1,\n      \"template_id\": null,\n"
              "      \"scan_history\": []\n    }\n  ],\n  \"active_id\": null\n}");
    EXPECT_EQ(f.h.invoke("save_profiles", R"({"store":[[],null]})").text, "null");
    EXPECT_EQ(read_file(f.file), "{\n  \"profiles\": [],\n  \"active_id\": null\n}");
}

TEST(Profiles, DamagedOrOddFilesLoadAsWrittenOrAsTheEmptyStore) {
    // template_id is left out on purpose: it is optional and comes back as null, while a missing
    // scan_history below costs the whole store.
    const std::string profile = R"({"id":"a","name":"n","emoji":"e","color":"c","created_at":1,"scan_history":[]})";
    const std::string loaded_profile =
        R"({"profiles":[{"id":"a","name":"n","emoji":"e","color":"c","created_at":1,"template_id":null,"scan_history":[]}],"active_id":null})";
    // Several damaged cases carry active_id "x", so a parser that forgave the damage would answer
    // "x" and fail the comparison with the empty store. The NUL is appended as a char because a
    // literal turned into a std::string would end there. Numbers are strict too: created_at 1
    // loads, 1.5 and 1e3 do not.
    struct Case {
        const char* what;
        std::string content;
        std::string answer;
    } cases[] = {
        {"no active_id, no template_id", R"({"profiles":[)" + profile + "]}", loaded_profile},
        {"trailing CR LF", R"({"profiles":[)" + profile + "],\"active_id\":null}\r\n", loaded_profile},
        {"a second value", R"({"profiles":[],"active_id":null} {})", kEmptyStore},
        {"a NUL and garbage after the store", std::string(R"({"profiles":[],"active_id":"x"})") + '\0' + "garbage",
         kEmptyStore},
        {"nested far too deep",
         R"({"profiles":[],"active_id":)" + std::string(100000, '[') + std::string(100000, ']') + "}", kEmptyStore},
        {"profile without scan_history",
         R"({"profiles":[{"id":"a","name":"n","emoji":"e","color":"c","created_at":1}],"active_id":null})",
         kEmptyStore},
        {"created_at with a fraction",
         R"({"profiles":[{"id":"a","name":"n","emoji":"e","color":"c","created_at":1.5,"scan_history":[]}]})",
         kEmptyStore},
        {"created_at as exponent",
         R"({"profiles":[{"id":"a","name":"n","emoji":"e","color":"c","created_at":1e3,"scan_history":[]}]})",
         kEmptyStore},
        {"a key given twice", R"({"profiles":[],"profiles":[]})", kEmptyStore},
        {"not UTF-8", "{\"profiles\":[],\"active_id\":\"\xff\"}", kEmptyStore},
        {"a byte-order mark first",
         "\xEF\xBB\xBF"
         R"({"profiles":[],"active_id":"x"})",
         kEmptyStore},
        {"truncated", R"({"profiles":[)", kEmptyStore},
        {"empty", "", kEmptyStore},
        {"array of three", R"([[],null,1])", kEmptyStore},
        {"array form", R"([[],"x"])", R"({"profiles":[],"active_id":"x"})"},
    };
    for (const auto& c : cases) {
        // A new folder for each case, so no file from the case before can be read.
        ProfilesFixture f;
        write_file(f.file, c.content);
        EXPECT_EQ(f.h.invoke("load_profiles").text, c.answer) << c.what;
        EXPECT_EQ(read_file(f.file), c.content) << c.what << ": loading never touches the file";
    }
}

TEST(Profiles, SaveFailuresLeaveTheOldFileAlone) {
    ProfilesFixture f;
    // A file where the data folder's parent should be.
    write_file(f.tmp / "data", "not a folder");
    // The arguments are accepted, active_id being optional, so the error comes from the file
    // system: a path that runs through a plain file gives ENOTDIR, 20 on Linux.
    Answer a = f.h.invoke("save_profiles", R"({"store":{"profiles":[]}})");
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.text, "Not a directory (os error 20)");

    ProfilesFixture g;
    EXPECT_EQ(g.h.invoke("save_profiles", R"({"store":{"profiles":[],"active_id":"kept"}})").text, "null");
    std::string before = read_file(g.file);
    // profiles is required, so this is turned down while the arguments are read, and the good file
    // keeps its bytes.
    Answer bad = g.h.invoke("save_profiles", R"({"store":{"active_id":null}})");
    EXPECT_EQ(bad.text, "invalid args `store` for command `save_profiles`: missing field `profiles`");
    EXPECT_EQ(read_file(g.file), before);
    // Permission bits do not stop a user such as root, so the refusal can only be seen without
    // such rights.
    if (!can_bypass_permissions()) {
        // Without write permission on the folder no new entry can be made in it, so the save fails
        // with EACCES, 13, though profiles.json itself stays readable.
        std::filesystem::permissions(g.data_dir,
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        Answer refused = g.h.invoke("save_profiles", R"({"store":[[],null]})");
        EXPECT_EQ(refused.text, "Permission denied (os error 13)");
        EXPECT_EQ(read_file(g.file), before);
        // Gives the write permission back so that the folder's contents can be deleted.
        std::filesystem::permissions(g.data_dir, std::filesystem::perms::owner_all);
    }
}

TEST(Profiles, SavingThroughALinkReplacesItsTarget) {
    // A profiles file kept elsewhere (a dotfiles folder) behind a link.
    ProfilesFixture f;
    write_file(f.tmp / "dotfiles/profiles.json", R"({"profiles":[],"active_id":null})");
    make_dirs(f.data_dir);
    // A relative link is resolved from the folder it lies in. data_dir is two levels below tmp, so
    // ../../ leads back to tmp.
    ASSERT_EQ(::symlink("../../dotfiles/profiles.json", f.file.c_str()), 0);
    EXPECT_EQ(f.h.invoke("save_profiles", R"({"store":{"profiles":[],"active_id":"kept"}})").text, "null");
    EXPECT_TRUE(std::filesystem::is_symlink(f.file)) << "the link stays a link";
    // The space after the colon belongs to the saved form. The text put there first was compact
    // and held null, so a match proves the target was rewritten.
    EXPECT_NE(read_file(f.tmp / "dotfiles/profiles.json").find("\"active_id\": \"kept\""), std::string::npos);
    EXPECT_EQ(f.h.invoke("load_profiles").text, R"({"profiles":[],"active_id":"kept"})");
    EXPECT_EQ(names_in(f.tmp / "dotfiles"), std::vector<std::string>{"profiles.json"}) << "no temporary file is left";

    // A link to a file that does not exist yet creates it.
    ProfilesFixture g;
    make_dirs(g.data_dir);
    ASSERT_EQ(::symlink((g.tmp / "elsewhere.json").c_str(), g.file.c_str()), 0);
    EXPECT_EQ(g.h.invoke("save_profiles", R"({"store":[[],"new"]})").text, "null");
    EXPECT_TRUE(std::filesystem::is_symlink(g.file));
    EXPECT_EQ(g.h.invoke("load_profiles").text, R"({"profiles":[],"active_id":"new"})");
}

TEST(Profiles, FallbackFolderIsTheWorkingFolder) {
    // A missing folder gives a default store, here with a path relative to the working folder.
    EXPECT_EQ(load_profile_store(std::string(".") + "/definitely-missing-folder"), ProfileStore{});
    TempDir tmp;
    // A false result means success. Saving with a trailing slash and loading without one must
    // reach the same file.
    ASSERT_FALSE(save_profile_store(tmp.path() + "/", ProfileStore{{}, "x"}));
    EXPECT_EQ(load_profile_store(tmp.path()).active_id, "x");
}

TEST(PickFolder, AnswersNullWithoutAWindow) {
    Harness h;
    EXPECT_EQ(h.invoke("pick_folder").text, "null");
}
