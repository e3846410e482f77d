// Texts that name files: the system ends a path at U+0000, so "a\0.x"
// would act on "a". Every path argument refuses such a text before any work.
#include <cstdlib>

#include <gtest/gtest.h>

#include "lib/path_text.hpp"
#include "support/invoke.hpp"
#include "support/temp_dir.hpp"

using namespace larkhold;
using larkhold::testing::exists;
using larkhold::testing::Harness;
using larkhold::testing::TempDir;
using larkhold::testing::write_file;

namespace {

const bool local_vfs_only = setenv("GIO_USE_VFS", "local", 1) == 0;

std::string with_nul(const std::string& path) { return path + std::string(1, '\0') + ".x"; }

Json with(Json object, const std::string& key, const std::string& value) {
    object[key] = value;
    return object;
}

Json folder(const std::string& name) {
    return Json{{"id", "f"}, {"name", name}, {"emoji", ""}, {"color", "#112233"}, {"subfolders", Json::array()}};
}

}  // namespace

TEST(PathArguments, TextWithNulIsRefusedByEveryPathArgument) {
    TempDir dir;
    write_file(dir / "victim.jpg", "jpg");
    const std::string victim = with_nul(dir / "victim.jpg");
    const std::string folder_victim = with_nul(dir / "made");
    const Json no_opts = Json{{"skip_system", true}, {"skip_hidden", true}, {"skip_temp", true},
                              {"extra_exclude", Json::array()}};
    const Json routing = {{"base", dir.path()}, {"source", dir.path()}, {"folders", Json::array()},
                          {"moveFiles", true}, {"dryRun", true}};
    struct Case {
        const char* command;
        Json args;
        const char* key;
    };
    const Case cases[] = {
        {"get_folder_stats", {{"path", victim}}, "path"},
        {"list_folder_files", {{"folder", victim}}, "folder"},
        {"find_empty_folders", {{"path", victim}, {"opts", no_opts}}, "path"},
        {"scan_directory", {{"path", victim}, {"opts", no_opts}}, "path"},
        {"get_thumbnail", {{"path", victim}, {"maxPx", 10}}, "path"},
        {"apply_folder_theme", {{"path", folder_victim}, {"emoji", ""}, {"color", ""}, {"pngBytes", Json::array()}}, "path"},
        {"create_folder_structure", {{"base", folder_victim}, {"folders", {folder("A")}}}, "base"},
        {"apply_template_with_routing", with(routing, "base", folder_victim), "base"},
        {"apply_template_with_routing", with(routing, "source", victim), "source"},
        {"smart_move", {{"dryRun", false}, {"rules", {{{"category", "image"}, {"extensions", Json::array()}, {"destination", folder_victim}}}}}, "rules"},
        {"smart_move", {{"dryRun", false}, {"rules", {{{"category", "image"}, {"extensions", Json::array()}, {"destination", dir / "out"}, {"preserve_structure", "full"}, {"source_root", folder_victim}}}}}, "rules"},
        {"organize_images", {{"images", Json::array()}, {"opts", {{"destination", folder_victim}, {"mode", "move"}, {"structure", "YYYY"}}}}, "opts"},
    };
    Harness h;
    h.app.set_data_dir(dir / "data");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.key);
        Answer a = h.invoke(c.command, c.args.dump());
        EXPECT_FALSE(a.ok);
        const std::string start = std::string("invalid args `") + c.key + "` for command `" + c.command + "`: ";
        EXPECT_EQ(a.text.rfind(start, 0), 0u) << a.text;
        EXPECT_NE(a.text.find("expected a path without U+0000"), std::string::npos) << a.text;
    }
    EXPECT_FALSE(exists(dir / "made")) << "nothing was created at the cut-off path";
    EXPECT_TRUE(exists(dir / "victim.jpg"));
}

TEST(PathArguments, ProblemsOfPathsAndNames) {
    EXPECT_EQ(path_text_problem("/a/b.txt"), std::nullopt);
    EXPECT_EQ(path_text_problem(with_nul("/a/b.txt")), "a path cannot hold U+0000");
    const struct {
        std::string name;
        std::optional<std::string> problem;
    } names[] = {
        {"photo.jpg", std::nullopt},
        {".hidden", std::nullopt},
        {"...", std::nullopt},
        {"", "a file name cannot be empty"},
        {".", "a file name cannot be \".\""},
        {"..", "a file name cannot be \"..\""},
        {"../../x", "a file name cannot hold \"/\""},
        {"a/b", "a file name cannot hold \"/\""},
        {"/", "a file name cannot hold \"/\""},
        {with_nul("a"), "a file name cannot hold U+0000"},
    };
    for (const auto& n : names) {
        SCOPED_TRACE(n.name);
        EXPECT_EQ(file_name_problem(n.name), n.problem);
    }
}
