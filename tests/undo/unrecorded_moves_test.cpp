// Moves that cannot be recorded anywhere (a read-only data folder: neither
// the log nor a journal can be written) are still made, and each command
// that made them says, first among its errors, that they cannot be undone.
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "support/invoke.hpp"
#include "support/temp_dir.hpp"
#include "support/tmpfs_mount.hpp"
#include "undo/undo_log.hpp"

using namespace larkhold;
using larkhold::testing::exists;
using larkhold::testing::Harness;
using larkhold::testing::TempDir;
using larkhold::testing::TmpfsMount;
using larkhold::testing::write_file;

namespace fs = std::filesystem;

namespace {

// Each row of a command table builds JSON arguments that move one small file, and a parameterized
// test runs that row twice against a tmpfs data folder, first mounted read-only, then writable.
// The writable pass is the control: the same call must leave one undo record, one `undo_changed`
// event and no errors. In both passes the data folder is set and the scan cache filled before the
// command is invoked, because a row may rely on the cache to find its file.
struct Command {
    const char* name;
    const char* error_key;  // where the answer lists its errors
    const char* what;       // "renames" or "moves"
    // Arguments that move `src` (a.pdf, an image with a date) into `out`.
    std::function<std::string(const std::string& src, const std::string& out)> args;
};

// The extension list holds "pdf" so that a.pdf is routed to this folder.
Json template_folder() {
    return {{"id", "docs"},       {"name", "Docs"},        {"emoji", ""},
            {"color", "#1a73e8"}, {"extensions", {"pdf"}}, {"subfolders", Json::array()}};
}

const Command kCommands[] = {
    {"rename_files", "errors", "renames",
     [](const std::string& src, const std::string& out) {
         return Json{{"renames", {{{"src", src}, {"dst", out + "/a.pdf"}}}}}.dump();
     }},
    {"apply_batch_rename", "errors", "renames",
     [](const std::string& src, const std::string&) {
         // "/t/in/a.pdf" gives "/t/in", so the file becomes "/t/in/b.pdf": this rename stays in
         // its folder and `out` goes unused.
         const std::string folder = src.substr(0, src.rfind('/'));
         return Json{{"previews",
                      {{{"path", src}, {"old_name", "a.pdf"}, {"new_name", "b.pdf"}, {"new_path", folder + "/b.pdf"}}}}}
             .dump();
     }},
    {"smart_move", "errors", "moves",
     [](const std::string&, const std::string& out) {
         // The source path is not among these arguments. The file is found through the scan cache
         // entry, whose category "document" is the one this rule names.
         return Json{{"rules",
                      {{{"category", "document"},
                        {"extensions", Json::array()},
                        {"destination", out},
                        {"preserve_structure", "none"}}}},
                     {"dryRun", false}}
             .dump();
     }},
    {"apply_template_with_routing", "route_errors", "moves",
     [](const std::string& src, const std::string& out) {
         return Json{{"base", out},
                     {"source", src.substr(0, src.rfind('/'))},
                     {"folders", {template_folder()}},
                     {"moveFiles", true},
                     {"dryRun", false}}
             .dump();
     }},
    {"organize_images", "errors", "moves",
     [](const std::string& src, const std::string& out) {
         // The date is passed in with the record, since the one-byte file on disk has none to
         // read.
         const Json image = {{"path", src},
                             {"name", "a.pdf"},
                             {"size", 1},
                             {"exif_date", "2019:07:14 10:22:05"},
                             {"fallback_date", "2019:07:14 10:22:05"},
                             {"has_exif", true}};
         return Json{{"images", {image}}, {"opts", {{"destination", out}, {"mode", "move"}, {"structure", "YYYY"}}}}
             .dump();
     }},
};

// Googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// `Command`. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const Command& c, std::ostream* os) { *os << c.name; }

class UnrecordedMoves : public ::testing::TestWithParam<Command> {};

}  // namespace

TEST_P(UnrecordedMoves, AreMadeAndSaidToBeBeyondUndo) {
    const Command& command = GetParam();
    for (const bool writable : {false, true}) {
        SCOPED_TRACE(writable ? "a data folder that can be written" : "a read-only data folder");
        // Each pass needs a fresh folder, as the move of the pass before has taken the source file
        // away.
        TempDir dir;
        const std::string src = dir / "in/a.pdf", out = dir / "out";
        write_file(src, "a");
        fs::create_directories(out);
        // A read-only mount refuses writes even to root, which permission bits would not. Declared
        // after `dir`, it is destroyed before it.
        const TmpfsMount data(dir / "data", writable ? TmpfsMount::Access::read_write : TmpfsMount::Access::read_only,
                              "1m");
        if (!data.mounted()) GTEST_SKIP() << data.reason();

        Harness h;
        h.app.set_data_dir(data.path());
        FileEntry scanned;
        scanned.path = src;
        scanned.name = "a.pdf";
        scanned.extension = "pdf";
        scanned.category = "document";
        h.cache.replace({scanned});
        // Even with nothing recorded the command has to succeed; the failure shows only in the
        // answer's error list.
        const Json answer = h.invoke_ok(command.name, command.args(src, out));

        EXPECT_FALSE(exists(src)) << "the move was made";
        // The page offers the log's newest record for undo when told of a
        // change: without a record of this batch, that would be another.
        std::size_t undo_changed = 0;
        for (const auto& [name, payload] : h.app.events()) undo_changed += name == "undo_changed";
        EXPECT_EQ(undo_changed, writable ? 1u : 0u);
        const Json& errors = answer[command.error_key];
        if (writable) {
            EXPECT_EQ(errors, Json::array());
            EXPECT_EQ(read_undo_ops(undo_log_path(data.path())).size(), 1u);
            continue;
        }
        // Fatal, so that `errors[0]` is not read from an empty array.
        ASSERT_EQ(errors.size(), 1u) << answer.dump();
        EXPECT_EQ(errors[0], undo_log_path(data.path()) + ": the " + command.what +
                                 " were made but cannot be undone: Read-only file system (os error 30)");
    }
}

// Googletest advises against underscores in test names: "smart_move" becomes "smartmove". Names
// must stay unique once they are removed.
std::string command_name(const ::testing::TestParamInfo<Command>& info) {
    std::string name = info.param.name;
    std::erase(name, '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Commands, UnrecordedMoves, ::testing::ValuesIn(kCommands), command_name);
