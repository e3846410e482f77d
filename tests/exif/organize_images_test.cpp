/*
 * Runs the organize_images command on small files in temporary folders and checks where they end
 * up, what the answer says and what the undo log records. The image and args helpers build the
 * JSON that the command receives, and Organiser gives each run its own source files, destination
 * root and data folder. Dates come from the JSON records, not from the files, whose content is
 * plain text. Later tests check bad names and paths, the date parser by itself, the texts of
 * argument errors and the answer after an abnormal end.
 */
#include <unistd.h>

#include <gtest/gtest.h>

#include "exif_reader/organize_images.hpp"
#include "lib/command_modules.hpp"
#include "support/invoke.hpp"
#include "support/temp_dir.hpp"
#include "undo/undo_log.hpp"

using namespace larkhold;
using namespace larkhold::testing;

namespace {

// Without an exif_date the record holds null, and that null is what lets the command use the
// fallback date. The default fallback lies in 2000, so a file dated by it by mistake would miss
// the 2019 folder the tests look in.
Json image(const std::string& path, const std::string& name, std::optional<std::string> exif_date,
           const std::string& fallback_date = "2000:01:01 00:00:00") {
    Json j = Json::object();
    j["path"] = path;
    j["name"] = name;
    j["size"] = 3;
    j["exif_date"] = exif_date ? Json(*exif_date) : Json(nullptr);
    j["fallback_date"] = fallback_date;
    j["has_exif"] = exif_date.has_value();
    return j;
}

std::string args(const Json& images, const std::string& destination, const std::string& mode,
                 const std::string& structure) {
    Json a = Json::object();
    a["images"] = images;
    a["opts"] = Json{{"destination", destination}, {"mode", mode}, {"structure", structure}};
    return a.dump();
}

// A harness whose data folder (and so the undo log) is a temporary folder.
struct Organiser {
    // Both folders are declared before the harness: members are destroyed in reverse order, so the
    // harness goes first and its folders outlive it.
    TempDir data;
    TempDir root;
    Harness h;
    Organiser() { h.app.set_data_dir(data.path()); }

    // Returns the full path that the image record needs. The file holds the three letters jpg,
    // which later checks use to see that the content arrived unchanged.
    std::string photo(const std::string& name) {
        write_file(root / ("in/" + name), "jpg");
        return root / ("in/" + name);
    }
    // Reads the log from disk each time, so it shows what was really stored up to this call.
    std::vector<UndoOp> undo_log() const { return read_undo_ops(undo_log_path(data.path())); }
    // The comparison adds 1 for a matching event and 0 for others.
    std::size_t undo_events() const {
        std::size_t n = 0;
        for (const auto& [name, payload] : h.app.events()) n += name == "undo_changed";
        return n;
    }
};

}  // namespace

TEST(OrganizeImages, MakesTheFoldersOfEachStructure) {
    const struct {
        const char* structure;
        const char* folder;
    } cases[] = {
        {"YYYY", "2019"},
        {"YYYY/MM", "2019/07"},
        {"YYYY/MM/DD", "2019/07/14"},
        {"yyyy", "2019/07/14"},  // only the exact texts choose fewer levels
        {"YYYY/MM/DD/HH", "2019/07/14"},
    };
    for (const auto& c : cases) {
        // A new Organiser for each case, because three of the cases lead to the same folder and a
        // second IMG_1.jpg there would get another name.
        Organiser o;
        const std::string src = o.photo("IMG_1.jpg");
        auto result = o.h.invoke_ok(
            "organize_images",
            args(Json::array({image(src, "IMG_1.jpg", "2019:07:14 10:22:05")}), o.root / "out", "copy", c.structure));
        // The moved count includes copies.
        EXPECT_EQ(result.dump(), R"({"moved":1,"skipped":0,"errors":[]})") << c.structure;
        EXPECT_TRUE(exists(o.root / ("out/" + std::string(c.folder) + "/IMG_1.jpg"))) << c.structure;
    }
}

TEST(OrganizeImages, MoveRunRecordsOneUndoOperation) {
    Organiser o;
    const std::string a = o.photo("a.jpg"), b = o.photo("b.jpg"), zero = o.photo("zero.jpg"),
                      blank = o.photo("blank.jpg");
    // Five images, three outcomes: a and b are moved, zero and blank have a text that is no date,
    // and gone has a usable fallback date but no file. The fallback counts when exif_date is null,
    // not when it is present but invalid.
    const Json images = Json::array({
        image(a, "a.jpg", "2019:07:14 10:22:05"),
        image(zero, "zero.jpg", "0000:00:00 00:00:00"),  // no fall back to the file's date
        image(blank, "blank.jpg", "unknown"), image(o.root / "in/gone.jpg", "gone.jpg", std::nullopt),
        image(b, "b.jpg", std::nullopt, "1970:01:01 00:00:00"),  // dated by the fallback
    });
    const std::string dest = o.root / "out";
    auto result = o.h.invoke_ok("organize_images", args(images, dest, "move", "YYYY/MM/DD"));
    EXPECT_EQ(result["moved"], 2);
    EXPECT_EQ(result["skipped"], 3);
    // Errors follow the order of the input, and a failed image does not stop the ones after it: b
    // comes last and is still moved.
    EXPECT_EQ(result["errors"], Json::array({"No date for: zero.jpg", "No date for: blank.jpg",
                                             "gone.jpg: No such file or directory (os error 2)"}));
    EXPECT_FALSE(exists(a));
    EXPECT_TRUE(exists(zero));
    EXPECT_TRUE(exists(dest + "/2019/07/14/a.jpg"));
    EXPECT_TRUE(exists(dest + "/1970/01/01/b.jpg"));

    const auto log = o.undo_log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].kind, "organize");
    EXPECT_EQ(log[0].label, "Organize images — 2 files");
    EXPECT_EQ(log[0].source_root, std::nullopt);
    EXPECT_EQ(log[0].dest_root, std::nullopt);
    // Only the files that were moved are listed, each with its old and its new path, in the order
    // of the input. The label counts these two, not the five images asked for.
    EXPECT_EQ(log[0].entries, (std::vector<UndoEntry>{{a, dest + "/2019/07/14/a.jpg", std::nullopt},
                                                      {b, dest + "/1970/01/01/b.jpg", std::nullopt}}));
    EXPECT_EQ(o.undo_events(), 1u);
}

TEST(OrganizeImages, CopyRunsAndFailedMoveRunsRecordNothing) {
    // The mode is matched exactly: "Move" and "MOVE" act as a copy. The source then stays, there
    // is nothing to undo, and the answer still counts the file as moved.
    const struct {
        const char* mode;
        bool source_stays;
    } modes[] = {{"copy", true}, {"Move", true}, {"MOVE", true}};
    for (const auto& m : modes) {
        Organiser o;
        const std::string src = o.photo("a.jpg");
        auto result = o.h.invoke_ok("organize_images", args(Json::array({image(src, "a.jpg", "2019:07:14 10:22:05")}),
                                                            o.root / "out", m.mode, "YYYY"));
        EXPECT_EQ(result["moved"], 1) << m.mode;
        EXPECT_EQ(exists(src), m.source_stays) << m.mode;
        EXPECT_EQ(read_file(o.root / "out/2019/a.jpg"), "jpg") << m.mode;
        EXPECT_TRUE(o.undo_log().empty()) << m.mode;
        EXPECT_EQ(o.undo_events(), 0u) << m.mode;
    }
    // From here the mode is a real move, but no file gets moved: one run has a missing source, the
    // other no images. An undo operation with no entries must not be written, nor its event sent.
    Organiser o;
    auto result = o.h.invoke_ok(
        "organize_images",
        args(Json::array({image(o.root / "gone.jpg", "gone.jpg", std::nullopt)}), o.root / "out", "move", "YYYY"));
    EXPECT_EQ(result["skipped"], 1);
    auto empty = o.h.invoke_ok("organize_images", args(Json::array(), o.root / "out", "move", "YYYY"));
    EXPECT_EQ(empty.dump(), R"({"moved":0,"skipped":0,"errors":[]})");
    EXPECT_TRUE(o.undo_log().empty());
    EXPECT_EQ(o.undo_events(), 0u);
}

TEST(OrganizeImages, ChoosesFreeNamesAndNeverReplaces) {
    Organiser o;
    const std::string dest = o.root / "out";
    // Already at its destination: it moves to the next free name beside itself.
    write_file(dest + "/2019/IMG_0001.jpg", "first");
    const std::string in_place = dest + "/2019/IMG_0001.jpg";
    auto result = o.h.invoke_ok(
        "organize_images",
        args(Json::array({image(in_place, "IMG_0001.jpg", "2019:07:14 10:22:05")}), dest, "move", "YYYY"));
    // The file itself occupies the name it should get, so the search goes on to IMG_0001_1.jpg.
    // The number goes before the extension.
    EXPECT_EQ(result["moved"], 1);
    EXPECT_EQ(read_file(dest + "/2019/IMG_0001_1.jpg"), "first");

    // The same image twice: copying gives a second free name, moving fails the second time.
    const std::string src = o.photo("a.jpg");
    const Json twice =
        Json::array({image(src, "a.jpg", "2019:07:14 10:22:05"), image(src, "a.jpg", "2019:07:14 10:22:05")});
    // The source survives a copy, so both records succeed: the first takes a.jpg and the second
    // finds it in use and takes a_1.jpg.
    EXPECT_EQ(o.h.invoke_ok("organize_images", args(twice, dest, "copy", "YYYY"))["moved"], 2);
    EXPECT_TRUE(exists(dest + "/2019/a.jpg"));
    EXPECT_TRUE(exists(dest + "/2019/a_1.jpg"));
    // Both earlier names are still taken, so the first move gets a_2.jpg. It also removes the
    // source, which is why the second record finds no file.
    result = o.h.invoke_ok("organize_images", args(twice, dest, "move", "YYYY"));
    EXPECT_EQ(result["moved"], 1);
    EXPECT_EQ(result["errors"], Json::array({"a.jpg: No such file or directory (os error 2)"}));
    EXPECT_EQ(read_file(dest + "/2019/a_2.jpg"), "jpg");
}

TEST(OrganizeImages, NamesThatLeaveTheDatedFolderFailTheirImage) {
    // The name is joined to the dated folder: "../../x" once wrote outside
    // the destination.
    const std::string nul(1, '\0');
    // The NUL case is joined from strings because a plain literal would end at the NUL.
    const struct {
        std::string name;
        std::string problem;
    } cases[] = {
        {"../../x.jpg", "a file name cannot hold \"/\""},
        {"sub/x.jpg", "a file name cannot hold \"/\""},
        {"..", "a file name cannot be \"..\""},
        {".", "a file name cannot be \".\""},
        {"", "a file name cannot be empty"},
        {"x" + nul + ".jpg", "a file name cannot hold U+0000"},
    };
    // Both modes are run, since the check has to come before either way of writing.
    for (const char* mode : {"copy", "move"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(mode) + " " + c.name);
            Organiser o;
            const std::string src = o.photo("a.jpg");
            auto result = o.h.invoke_ok(
                "organize_images",
                args(Json::array({image(src, c.name, "2019:07:14 10:22:05")}), o.root / "out/dest", mode, "YYYY"));
            // The message starts with the source path, unlike the "No such file" errors, which
            // start with the image's name.
            EXPECT_EQ(result, Json({{"moved", 0}, {"skipped", 1}, {"errors", Json::array({src + ": " + c.problem})}}));
            EXPECT_EQ(read_file(src), "jpg");
            // Even the dated folder is missing, so the name is checked before any folder is made.
            EXPECT_FALSE(exists(o.root / "out/dest/2019")) << "nothing was written for it";
            // From out/dest/2019 two steps up lead to out/x.jpg, and from out/dest to x.jpg in the
            // root. Both places are checked.
            EXPECT_FALSE(exists(o.root / "out/x.jpg"));
            EXPECT_FALSE(exists(o.root / "x.jpg"));
            EXPECT_TRUE(o.undo_log().empty());
        }
    }
}

TEST(OrganizeImages, PathsThatCannotNameTheFileFailTheirImage) {
    Organiser o;
    write_file(o.root / "in/bad\xff.jpg", "bad");
    const std::string victim = o.photo("victim.jpg");
    // A system call would stop at the NUL and act on victim.jpg, so the text has to be refused
    // before it gets that far.
    const std::string cut = victim + std::string(1, '\0') + ".x";
    // EF BF BD is U+FFFD, the replacement character, which stands here for the byte FF that JSON
    // text cannot hold. The file on disk has the real byte, so this text does not spell its name
    // exactly.
    const std::string lossy = o.root / "in/bad\xEF\xBF\xBD.jpg";
    const Json images = Json::array(
        {image(cut, "cut.jpg", "2019:07:14 10:22:05"), image(lossy, "bad\xEF\xBF\xBD.jpg", "2019:07:14 10:22:05")});
    auto result = o.h.invoke_ok("organize_images", args(images, o.root / "out", "move", "YYYY"));
    EXPECT_EQ(result["moved"], 0);
    EXPECT_EQ(
        result["errors"],
        Json::array({cut + ": a path cannot hold U+0000",
                     lossy + ": not moved: its path is not valid Unicode, so the move could not be recorded exactly"}));
    // Both files must be where they were, under their own names.
    EXPECT_EQ(read_file(victim), "jpg");
    EXPECT_EQ(read_file(o.root / "in/bad\xff.jpg"), "bad");
    EXPECT_FALSE(exists(o.root / "out/2019"));
}

TEST(OrganizeImages, ReportsAFolderThatCannotBeMade) {
    Organiser o;
    write_file(o.root / "blocker", "a file where a folder should be");
    const std::string src = o.photo("a.jpg");
    const Json images =
        Json::array({image(src, "a.jpg", "2019:07:14 10:22:05"), image(src, "a.jpg", "2019:07:14 10:22:05")});
    // The destination is itself a file, so no folder can be made under it. The failure is reported
    // for each image, and the second is still tried after the first.
    auto result = o.h.invoke_ok("organize_images", args(images, o.root / "blocker", "move", "YYYY/MM"));
    EXPECT_EQ(result["skipped"], 2);
    // The message names the whole folder path that was wanted, not the part that blocks it.
    EXPECT_EQ(result["errors"][0], "mkdir failed " + o.root / "blocker/2019/07" + ": Not a directory (os error 20)");
    EXPECT_TRUE(exists(src));
}

TEST(OrganizeImages, DateTextsAreTrimmedAndMustBeRealDates) {
    using namespace std::string_literals;
    // NULs and white space, Unicode spaces included, are cut from both ends; the rest must be
    // exactly a date and time. February 29 passes in 2020 but not in 2019, hour 24 is refused, and
    // a trailing Z is an error here although the EXIF reader drops text after a date. The s suffix
    // keeps the NULs inside the literal.
    const struct {
        std::string text;
        std::optional<std::string> folder;
    } cases[] = {
        {"2019:07:14 10:22:05", "2019/07/14"},
        {"\0\0 2019:07:14 10:22:05\t\n\0"s, "2019/07/14"},
        {"\u00A02019:07:14 10:22:05\u3000", "2019/07/14"},
        {"2020:02:29 00:00:00", "2020/02/29"},
        {"2019:02:29 00:00:00", std::nullopt},
        {"0000:00:00 00:00:00", std::nullopt},
        {"2019:07:14 24:00:00", std::nullopt},
        {"2019:07:14 10:22:05Z", std::nullopt},
        {"2019-07-14 10:22:05", std::nullopt},
        {"unknown", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(dated_sub_path(c.text, "YYYY/MM/DD"), c.folder) << c.text;
}

TEST(OrganizeImages, ArgumentErrorsNameTheRecord) {
    Harness h;
    // Records may be objects or arrays that list the fields in order: three for the options, six
    // for an image. The fourth case lacks both exif_date and has_exif, but the error names
    // has_exif, because a missing exif_date is accepted.
    const struct {
        const char* args;
        const char* error;
    } cases[] = {
        {R"({"images":[]})",
         "invalid args `opts` for command `organize_images`: command organize_images missing required key opts"},
        {R"({"images":[],"opts":{"destination":"/x","mode":"copy"}})",
         "invalid args `opts` for command `organize_images`: missing field `structure`"},
        {R"({"images":[],"opts":["/x","copy"]})",
         "invalid args `opts` for command `organize_images`: invalid length 2, expected struct OrganizeOptions with 3 elements"},
        {R"({"images":[{"path":"/a","name":"a","size":1,"fallback_date":""}],"opts":["/x","copy","YYYY"]})",
         "invalid args `images` for command `organize_images`: missing field `has_exif`"},
        {R"({"images":[["/a","a",1,null,""]],"opts":["/x","copy","YYYY"]})",
         "invalid args `images` for command `organize_images`: invalid length 5, expected struct ImageDateInfo with 6 elements"},
    };
    // The whole text is compared, so the wording is part of what callers rely on.
    for (const auto& c : cases) EXPECT_EQ(h.invoke("organize_images", c.args).text, c.error) << c.args;
    // The array forms and a missing exif_date are accepted.
    EXPECT_EQ(
        h.invoke("organize_images", R"({"images":[["/nowhere/a","a",1,null,"x",false]],"opts":["/x","copy","YYYY"]})")
            .text,
        R"({"moved":0,"skipped":1,"errors":["No date for: a"]})");
    // The fallback "x" is no date, so the image is skipped before its path matters; the answer
    // shows that the arguments were read.
    auto ok = h.invoke("organize_images",
                       R"({"images":[{"path":"/nowhere/a","name":"a","size":1,"fallback_date":"x","has_exif":false}],)"
                       R"("opts":{"destination":"/nowhere","mode":"copy","structure":"YYYY"}})");
    EXPECT_EQ(ok.text, R"({"moved":0,"skipped":1,"errors":["No date for: a"]})");
}

TEST(OrganizeImages, AbnormalEndAnswersTaskPanicked) {
    CommandList list;
    add_image_commands(list);
    // The handler is taken from the registered command and called directly, so no task has to
    // crash for this test.
    for (const auto& spec : list) {
        if (spec.name != "organize_images") continue;
        ASSERT_TRUE(spec.on_abnormal_end);
        Harness h;
        Json args = Json::object();
        CommandCall call("organize_images", args, false, h.app, h.cache, 7);
        Answer a = spec.on_abnormal_end(call, "task 7 panicked");
        // The answer counts as a success with zero counts, so the caller can read it like any
        // other result. The reason passed in does not appear; the error is a fixed text.
        EXPECT_TRUE(a.ok);
        EXPECT_EQ(a.text, R"({"moved":0,"skipped":0,"errors":["Task panicked"]})");
    }
}
