// Whether a journaled move was made, told from the disk after the fact,
// when other programs may have touched both paths since.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/fs_ops.hpp"
#include "support/temp_dir.hpp"
#include "undo/moved_item.hpp"

using namespace larkhold;
using larkhold::testing::TempDir;
using larkhold::testing::write_file;

namespace fs = std::filesystem;

namespace {

struct Paths {
    std::string src, dst, elsewhere;
};

struct Case {
    const char* what;
    std::function<void(const Paths&)> after_the_journal;  // what happened to the files since
    bool made;
};

void rename(const std::string& from, const std::string& to) { fs::rename(from, to); }

const Case kCases[] = {
    {"renamed", [](const Paths& p) { rename(p.src, p.dst); }, true},
    {"not moved", [](const Paths&) {}, false},
    {"renamed, then a new file put where it was",
     [](const Paths& p) {
         rename(p.src, p.dst);
         write_file(p.src, "new");
     },
     true},
    {"moved elsewhere, and another file put at its destination",
     [](const Paths& p) {
         rename(p.src, p.elsewhere);
         write_file(p.dst, "another file");
     },
     false},
    {"a file of its size put at its destination, the original still there",
     [](const Paths& p) { write_file(p.dst, std::string(16, 'x')); }, false},
    {"copied (to another file system) and the original removed",
     [](const Paths& p) {
         ASSERT_EQ(platform::copy_file_no_replace(p.src, p.dst), 0);
         fs::remove(p.src);
     },
     true},
    {"copied, the original not yet removed",
     [](const Paths& p) { ASSERT_EQ(platform::copy_file_no_replace(p.src, p.dst), 0); }, false},
    {"the original removed, another size at its destination",
     [](const Paths& p) {
         write_file(p.dst, "short");
         fs::remove(p.src);
     },
     false},
    {"its destination another hard link of it", [](const Paths& p) { fs::create_hard_link(p.src, p.dst); }, false},
    // As a new file given the freed inode number would stand there: the
    // inode alone does not tell it from the file that was journaled.
    {"renamed, then written anew under the same inode",
     [](const Paths& p) {
         rename(p.src, p.dst);
         write_file(p.dst, "a new file, of another size");
     },
     false},
    {"nothing anywhere", [](const Paths& p) { fs::remove(p.src); }, false},
};

}  // namespace

TEST(MoveWasMade, OnlyWhenTheItemAtTheDestinationIsTheOneThatLeft) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const Paths p{dir / "a/x.txt", dir / "b/x.txt", dir / "c/x.txt"};
        write_file(p.src, std::string(16, 'o'));
        fs::create_directories(dir / "b");
        fs::create_directories(dir / "c");
        const auto item = moved_item_at(p.src);
        ASSERT_TRUE(item);
        c.after_the_journal(p);
        EXPECT_EQ(move_was_made(p.src, p.dst, item), c.made);
    }
}

// The same entry under two spellings of its path (as a rename that changes
// letter case leaves it on a case-insensitive drive): made.
TEST(MoveWasMade, AnotherSpellingOfTheSameEntryCounts) {
    TempDir dir;
    write_file(dir / "a/x.txt", "x");
    fs::create_directory_symlink(dir / "a", dir / "alias");
    const auto item = moved_item_at(dir / "a/x.txt");
    EXPECT_TRUE(move_was_made(dir / "a/x.txt", dir / "alias/x.txt", item));
    EXPECT_TRUE(move_was_made(dir / "a/x.txt", dir / "alias/x.txt", std::nullopt));
    fs::create_hard_link(dir / "a/x.txt", dir / "a/y.txt");
    EXPECT_FALSE(move_was_made(dir / "a/x.txt", dir / "alias/x.txt", item)) << "one item, but two names";
}

// Journals of earlier builds say nothing of the item: something at the
// destination and nothing left at the source counts.
TEST(MoveWasMade, WithoutTheItemTheSourceMustBeEmpty) {
    const struct {
        const char* what;
        bool at_src, at_dst, linked;
        bool made;
    } cases[] = {
        {"renamed", false, true, false, true},
        {"not moved", true, false, false, false},
        {"something in both places", true, true, false, false},
        {"two links of one file", true, true, true, false},
        {"nothing anywhere", false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string src = dir / "src", dst = dir / "dst";
        if (c.at_src) write_file(src, "s");
        if (c.linked)
            fs::create_hard_link(src, dst);
        else if (c.at_dst)
            write_file(dst, "d");
        EXPECT_EQ(move_was_made(src, dst, std::nullopt), c.made);
    }
}

// A move across file systems cut short while it held the original set
// aside is finished only when a whole copy was named and the original is
// unchanged; otherwise the original goes back under its name, and a copy
// that lacks a change made since goes. A file nobody set aside is judged as
// move_was_made judges it: a copy beside an original still under its name
// (which no move leaves behind any more) finishes nothing.
TEST(SettleMove, FinishesOnlyAMoveWhoseOriginalWasSetAsideUnchanged) {
    const auto set_aside = [](const Paths& p) { rename(p.src, platform::set_aside_path(p.src)); };
    const auto copy_named = [](const Paths& p) {
        ASSERT_EQ(platform::copy_file_no_replace(platform::set_aside_path(p.src), p.dst), 0);
    };
    const auto append_to_the_original = [](const std::string& path) { std::ofstream(path, std::ios::app) << "more"; };
    const struct {
        const char* what;
        std::function<void(const Paths&)> after_the_journal;
        bool made;
        const char* src_holds;  // nullptr: nothing there
        bool dst_stays;
    } cases[] = {
        {"set aside, the copy named", [&](const Paths& p) { set_aside(p), copy_named(p); }, true, nullptr, true},
        {"set aside, the copy named, a new file saved under the name since",
         [&](const Paths& p) { set_aside(p), copy_named(p), write_file(p.src, "saved"); }, true, "saved", true},
        {"set aside, no copy named yet", [&](const Paths& p) { set_aside(p); }, false, "oooooooooooooooo", false},
        {"set aside, the copy named, then the original written to",
         [&](const Paths& p) { set_aside(p), copy_named(p), append_to_the_original(platform::set_aside_path(p.src)); },
         false, "oooooooooooooooomore", false},
        {"copied, the original still under its name",
         [](const Paths& p) { ASSERT_EQ(platform::copy_file_no_replace(p.src, p.dst), 0); }, false, "oooooooooooooooo",
         true},
        {"renamed", [](const Paths& p) { rename(p.src, p.dst); }, true, nullptr, true},
        {"not moved", [](const Paths&) {}, false, "oooooooooooooooo", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const Paths p{dir / "a/x.txt", dir / "b/x.txt", dir / "c/x.txt"};
        write_file(p.src, std::string(16, 'o'));
        fs::last_write_time(p.src, fs::last_write_time(p.src) - std::chrono::hours(24));
        fs::create_directories(dir / "b");
        const auto item = moved_item_at(p.src);
        ASSERT_TRUE(item);
        c.after_the_journal(p);
        EXPECT_EQ(settle_move(p.src, p.dst, item), c.made);
        if (c.src_holds)
            EXPECT_EQ(larkhold::testing::read_file(p.src), c.src_holds);
        else
            EXPECT_FALSE(fs::exists(p.src));
        EXPECT_EQ(fs::exists(p.dst), c.dst_stays);
        EXPECT_FALSE(fs::exists(platform::set_aside_path(p.src))) << "nothing is left hidden";
    }
}

TEST(MovedItem, ReadsBackAsWritten) {
    const MovedItem item{18446744073709551615ull, 42, 0100000, 7, -5, 999999999};
    EXPECT_EQ(read_moved_item(moved_item_json(item)), item);
    for (const char* bad :
         {"", "[]", "[1,2,3,4,5]", "[1,2,3,4,5,6,7]", "[1,2,3,4,5,6", "[1, 2,3,4,5,6]", "[a,2,3,4,5,6]"})
        EXPECT_FALSE(read_moved_item(bad)) << bad;
}
