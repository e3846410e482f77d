// What the commands answer when the undo log cannot take a change: a log
// that another user left and that may not be written, a folder standing in
// its place, a data folder that is read-only. No answer is a plain success
// for a change the log did not take, and no record says what is not so.
// The commands run in real processes, as a second window would.
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <gtest/gtest.h>

#include "platform/fs_ops.hpp"
#include "processes.hpp"
#include "support/tmpfs_mount.hpp"
#include "support/unprivileged.hpp"

using namespace larkhold;
using namespace larkhold::testing;

namespace fs = std::filesystem;

namespace {

// What a command answered in a child process ("error TEXT" for a
// rejection), and whether it told the page that the log changed.
struct ChildAnswer {
    std::string text;
    bool told_the_page = false;
};

ChildAnswer answer_in_child(const std::string& data, const std::string& command, const std::string& args,
                            bool unprivileged = false) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return {"error pipe: " + std::string(std::strerror(errno))};
    const auto work = [&] {
        ::close(pipe_fds[0]);
        Harness h;
        h.app.set_data_dir(data);
        const Answer answer = h.invoke(command, args);
        bool told = false;
        for (const auto& [name, payload] : h.app.events()) told = told || name == "undo_changed";
        platform::write_all(pipe_fds[1], (told ? "1" : "0") + std::string(answer.ok ? "" : "error ") + answer.text);
    };
    // The answer is read once the child has ended: it fits in the pipe.
    EXPECT_TRUE(unprivileged ? run_unprivileged(work) : wait_for(start_process(work)));
    ::close(pipe_fds[1]);
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
    ::close(pipe_fds[0]);
    if (out.empty()) return {"the process answered nothing"};
    return {out.substr(1), out[0] == '1'};
}

std::string undo_result(std::uint64_t reverted, const std::vector<std::string>& errors) {
    return undo_result_json(UndoResult{reverted, errors});
}

// Makes each set's files and records a batch renaming them, in order;
// answers the log as it lists them, newest first.
std::vector<UndoOp> record_renames(const std::string& data, std::initializer_list<const FileSet*> sets) {
    for (const FileSet* set : sets) {
        set->make();
        invoke_with_log(data, "rename_files", set->rename_args());
    }
    return list_undo_ops(data);
}

}  // namespace

// A log left by another user (a run under sudo) that may not be written,
// in a data folder that may: a new log is put in its place, with every
// record it held and the new one.
TEST(LogAnswers, ALogThatMayNotBeWrittenIsReplacedWhereItsFolderAllows) {
    TempDir dir;
    const std::string data = dir / "data", log = undo_log_path(data);
    const FileSet earlier{dir / "earlier", 1}, files{dir / "files", 2};
    earlier.make();
    files.make();
    ASSERT_EQ(invoke_with_log(data, "rename_files", earlier.rename_args()).text, R"({"done":1,"errors":[]})");
    // Root may write any file: the batch runs as an unprivileged user then.
    const bool as_root = ::geteuid() == 0;
    if (as_root) {
        give_to_unprivileged(dir.path(), log);
        if (const auto reason = unprivileged_user_cannot_use(data); !reason.empty()) GTEST_SKIP() << reason;
    }
    ASSERT_EQ(::chmod(log.c_str(), as_root ? 0644 : 0444), 0);

    const ChildAnswer answer = answer_in_child(data, "rename_files", files.rename_args(), as_root);
    EXPECT_EQ(answer.text, R"({"done":2,"errors":[]})");
    EXPECT_TRUE(answer.told_the_page);
    const auto ops = list_undo_ops(data);
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[0].entries, files.entries(0, 2));
    EXPECT_EQ(ops[1].entries, earlier.entries(0, 1));
    EXPECT_TRUE(journals_in(data).empty());
    undo_each_by_id(data);
    files.expect_all_back();
    earlier.expect_all_back();
}

// A folder where the log goes: the batch's moves wait in its journal, and
// the answer says they cannot be undone until the log can be written. Once
// it can, the next look at the log records them.
TEST(LogAnswers, MovesThatWaitForTheLogAreSaidToWait) {
    TempDir dir;
    const std::string data = dir / "data", log = undo_log_path(data);
    const FileSet files{dir / "files", 2};
    files.make();
    fs::create_directories(log + "/something inside");

    const ChildAnswer answer = answer_in_child(data, "rename_files", files.rename_args());
    EXPECT_EQ(answer.text, Json({{"done", 2},
                                 {"errors",
                                  {log + ": the renames were made but cannot be undone until the log can be written: "
                                         "Is a directory (os error 21)"}}})
                               .dump());
    EXPECT_FALSE(answer.told_the_page) << "no record to offer for undo";
    EXPECT_TRUE(list_undo_ops(data).empty());
    EXPECT_EQ(journals_in(data).size(), 1u) << "the moves wait beside the log";

    fs::remove_all(log);
    const auto ops = list_undo_ops(data);
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].entries, files.entries(0, 2));
    undo_each_by_id(data);
    files.expect_all_back();
}

namespace {

// A data folder that cannot be written, and how the commands see it.
struct ReadOnlyDataFolder {
    const char* name;
    bool unprivileged;   // the commands run as an unprivileged user (root writes anywhere)
    const char* reason;  // the system's text for the refusal
    // The log file itself may be written: the newest record can be cut off
    // in place, so undo_last works.
    bool newest_can_go;
};

const ReadOnlyDataFolder kReadOnlyDataFolders[] = {
    {"AReadOnlyMount", false, "Read-only file system (os error 30)", false},
    {"AFolderOfMode555", true, "Permission denied (os error 13)", true},
};

void PrintTo(const ReadOnlyDataFolder& c, std::ostream* os) { *os << c.name; }

class ReadOnlyData : public ::testing::TestWithParam<ReadOnlyDataFolder> {};

}  // namespace

// An undo whose record cannot be taken out of the log moves nothing back
// (the record would stay and name files that are back), and a clear that
// cannot remove the log says so: each answer says why.
TEST_P(ReadOnlyData, UndoAndClearSayWhyTheLogStays) {
    const ReadOnlyDataFolder& c = GetParam();
    TempDir dir;
    const std::string data = dir / "data", log = undo_log_path(data);
    const FileSet older{dir / "older", 1}, newer{dir / "newer", 2};
    const auto recorded = record_renames(data, {&older, &newer});
    ASSERT_EQ(recorded.size(), 2u);

    const bool unprivileged = c.unprivileged && ::geteuid() == 0;
    std::unique_ptr<ReadOnlyBindMount> mount;
    if (c.unprivileged) {
        if (unprivileged) {
            give_to_unprivileged(dir.path());
            if (const auto reason = unprivileged_user_cannot_use(data); !reason.empty()) GTEST_SKIP() << reason;
        }
        ASSERT_EQ(::chmod(data.c_str(), 0555), 0);
    } else {
        mount = std::make_unique<ReadOnlyBindMount>(data);
        if (!mount->mounted()) GTEST_SKIP() << mount->reason();
    }
    const std::string refused = log + ": the undo log cannot be changed, so nothing was moved back: " + c.reason;

    const std::string by_id = Json{{"id", recorded[1].id}}.dump();
    EXPECT_EQ(answer_in_child(data, "undo_by_id", by_id, unprivileged).text, undo_result(0, {refused}));
    const ChildAnswer cleared = answer_in_child(data, "clear_undo_history", "{}", unprivileged);
    EXPECT_EQ(cleared.text, "error " + log + ": the undo history could not be cleared: " + c.reason);
    EXPECT_TRUE(cleared.told_the_page);
    const ChildAnswer last = answer_in_child(data, "undo_last", "{}", unprivileged);
    EXPECT_EQ(last.text, c.newest_can_go ? undo_result(2, {}) : undo_result(0, {refused}));

    // The log lists exactly the batches whose files are still away.
    const auto ops = list_undo_ops(data);
    ASSERT_EQ(ops.size(), c.newest_can_go ? 1u : 2u);
    EXPECT_EQ(ops.back().entries, older.entries(0, 1));
    for (int i = 0; i < older.count; ++i) EXPECT_TRUE(exists(older.after(i)));
    if (c.newest_can_go)
        newer.expect_all_back();
    else
        EXPECT_EQ(ops.front().entries, newer.entries(0, 2));

    mount.reset();
    ASSERT_EQ(::chmod(data.c_str(), 0700), 0);
    undo_each_by_id(data);
    older.expect_all_back();
    newer.expect_all_back();
}

std::string data_folder_name(const ::testing::TestParamInfo<ReadOnlyDataFolder>& p) { return p.param.name; }

INSTANTIATE_TEST_SUITE_P(DataFolder, ReadOnlyData, ::testing::ValuesIn(kReadOnlyDataFolders), data_folder_name);

namespace {

// An undo log that is there but may not be read by the user.
struct UnreadableLogCase {
    const char* name;
    bool roots;  // left by root with the log's own mode; else the user's, of mode 0000
};

const UnreadableLogCase kUnreadableLogs[] = {{"LeftByRoot", true}, {"OfModeZero", false}};

void PrintTo(const UnreadableLogCase& c, std::ostream* os) { *os << c.name; }

class UnreadableLog : public ::testing::TestWithParam<UnreadableLogCase> {};

}  // namespace

// A log that cannot be read is no empty history: listing and undoing
// answer why, nothing is moved back, and nothing of the log is rewritten;
// a new batch waits for the log in its journal. Once the log can be read,
// the history is whole and every batch undoes.
TEST_P(UnreadableLog, IsSaidToBeUnreadableAndKeptWhole) {
    const UnreadableLogCase& c = GetParam();
    TempDir dir;
    const std::string data = dir / "data", log = undo_log_path(data);
    const FileSet older{dir / "older", 1}, newer{dir / "newer", 2}, later{dir / "later", 1};
    later.make();
    const auto recorded = record_renames(data, {&older, &newer});
    ASSERT_EQ(recorded.size(), 2u);
    const std::string content = read_file(log);

    // Root reads any file: the commands run as an unprivileged user then.
    const bool unprivileged = ::geteuid() == 0;
    if (unprivileged) {
        give_to_unprivileged(dir.path(), c.roots ? log : "");
        if (const auto reason = unprivileged_user_cannot_use(data); !reason.empty()) GTEST_SKIP() << reason;
    }
    ASSERT_EQ(::chmod(log.c_str(), c.roots && unprivileged ? 0600 : 0000), 0);
    const std::string reason = "Permission denied (os error 13)";
    const std::string unreadable = log + ": the undo history cannot be read";

    EXPECT_EQ(answer_in_child(data, "list_undo_history", "{}", unprivileged).text,
              "error " + unreadable + ": " + reason);
    EXPECT_EQ(answer_in_child(data, "list_undo_batches", "{}", unprivileged).text,
              "error " + unreadable + ": " + reason);
    const std::string nothing_back = undo_result(0, {unreadable + ", so nothing was moved back: " + reason});
    EXPECT_EQ(answer_in_child(data, "undo_last", "{}", unprivileged).text, nothing_back);
    EXPECT_EQ(answer_in_child(data, "undo_by_id", Json{{"id", recorded[1].id}}.dump(), unprivileged).text,
              nothing_back);
    const ChildAnswer batch = answer_in_child(data, "rename_files", later.rename_args(), unprivileged);
    EXPECT_EQ(batch.text,
              Json({{"done", 1},
                    {"errors",
                     {log + ": the renames were made but cannot be undone until the log can be written: " + reason}}})
                  .dump());

    ASSERT_EQ(::chmod(log.c_str(), 0600), 0);
    EXPECT_EQ(read_file(log), content) << "nothing of the log was rewritten";
    for (const FileSet* set : {&older, &newer})
        for (int i = 0; i < set->count; ++i) EXPECT_TRUE(exists(set->after(i))) << "nothing was moved back";
    const auto ops = list_undo_ops(data);
    ASSERT_EQ(ops.size(), 3u);
    EXPECT_EQ(ops[0].entries, later.entries(0, 1));
    undo_each_by_id(data);
    older.expect_all_back();
    newer.expect_all_back();
    later.expect_all_back();
}

std::string unreadable_log_name(const ::testing::TestParamInfo<UnreadableLogCase>& p) { return p.param.name; }

INSTANTIATE_TEST_SUITE_P(Log, UnreadableLog, ::testing::ValuesIn(kUnreadableLogs), unreadable_log_name);

namespace {

// Fills the file system of `folder` with one file until `pages_left` of its
// blocks are free.
void fill_leaving(const std::string& folder, std::uint64_t pages_left) {
    struct statvfs disk {};
    ASSERT_EQ(::statvfs(folder.c_str(), &disk), 0);
    const std::uint64_t free_pages = disk.f_bavail;
    ASSERT_GE(free_pages, pages_left);
    const int fd = ::open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(platform::write_all(fd, std::string((free_pages - pages_left) * disk.f_frsize, 'f')));
    ::close(fd);
    ASSERT_EQ(::statvfs(folder.c_str(), &disk), 0);
    ASSERT_EQ(disk.f_bavail, pages_left);
}

// How much room the disk of the data folder has left when an undo begins.
struct DiskRoom {
    const char* name;
    std::uint64_t pages_left;
    bool reverts;  // else it is refused before anything moves
    bool killed;   // once its files are back, the disk filled meanwhile
};

// The older batch's revert needs a page for the log without its record and
// two for its journal; the newer batch's a page for its journal alone.
const DiskRoom kDiskRooms[] = {
    {"NoRoomLeft", 0, false, false},
    {"RoomForTheNewestAlone", 1, false, false},
    {"RoomForTheLogAndTheJournal", 3, true, false},
    {"RoomForTheLogAndTheJournalKilled", 3, true, true},
};

void PrintTo(const DiskRoom& c, std::ostream* os) { *os << c.name; }

class FullDisk : public ::testing::TestWithParam<DiskRoom> {};

}  // namespace

// An undo on a nearly full disk either moves nothing back and says why, or
// leaves a log that lists exactly what is still away, even when it is
// killed part way: the record can always go, or shrink, without more room.
TEST_P(FullDisk, AnUndoNeverLeavesARecordOfFilesThatAreBack) {
    const DiskRoom& c = GetParam();
    TempDir dir;
    TmpfsMount data_disk(dir / "data", TmpfsMount::Access::read_write, "1m");
    if (!data_disk.mounted()) GTEST_SKIP() << data_disk.reason();
    const std::string data = data_disk.path(), log = undo_log_path(data);
    const FileSet older{dir / "older", 40}, newer{dir / "newer", 1};
    const auto recorded = record_renames(data, {&older, &newer});
    ASSERT_EQ(recorded.size(), 2u);
    fill_leaving(data, c.pages_left);

    const std::string by_id = Json{{"id", recorded[1].id}}.dump();
    if (c.killed) {
        // Another program takes the last of the disk once the undo has begun;
        // the undo is killed once both files are back, before the log knows.
        EXPECT_FALSE(wait_for(start_process([&] {
            undo_log_test_hooks().revert_step = [&, steps = 0](std::string_view step) mutable {
                if (++steps == 1) {
                    const int fd = ::open((data + "/filler 2").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
                    (void)platform::write_all(fd, std::string(c.pages_left * 4096, 'f'));  // as much as fits
                    ::close(fd);
                }
                if (step == "reverted" && steps == 2 * older.count) ::kill(::getpid(), SIGKILL);
            };
            invoke_with_log(data, "undo_by_id", by_id);
        })));
        older.expect_all_back();
        const auto ops = list_undo_ops(data);  // the disk still full
        ASSERT_EQ(ops.size(), 1u) << "the record of the files that are back went";
        EXPECT_EQ(ops[0].entries, newer.entries(0, 1));
        fs::remove(data + "/filler 2");
    } else if (c.reverts) {
        EXPECT_EQ(answer_in_child(data, "undo_by_id", by_id).text, undo_result(older.count, {}));
        const auto ops = list_undo_ops(data);
        ASSERT_EQ(ops.size(), 1u);
        EXPECT_EQ(ops[0].entries, newer.entries(0, 1));
        older.expect_all_back();
    } else {
        const std::string refused =
            log + ": the undo log cannot be changed, so nothing was moved back: No space left on device (os error 28)";
        EXPECT_EQ(answer_in_child(data, "undo_by_id", by_id).text, undo_result(0, {refused}));
        for (int i = 0; i < older.count; ++i) EXPECT_TRUE(exists(older.after(i))) << "nothing was moved back";
        // The newest record is cut off the log in place, which takes no room:
        // its undo needs room for the journal alone.
        const bool newest_can_go = c.pages_left > 0;
        EXPECT_EQ(answer_in_child(data, "undo_last", "{}").text,
                  newest_can_go ? undo_result(1, {}) : undo_result(0, {refused}));
        EXPECT_EQ(list_undo_ops(data).size(), newest_can_go ? 1u : 2u);
        if (newest_can_go)
            newer.expect_all_back();
        else
            EXPECT_TRUE(exists(newer.after(0))) << "nothing was moved back";
    }
    EXPECT_EQ(names_starting(data, ".undo.jsonl.revert-"), std::vector<std::string>{});

    fs::remove(data + "/filler");
    undo_each_by_id(data);
    older.expect_all_back();
    newer.expect_all_back();
}

std::string disk_room_name(const ::testing::TestParamInfo<DiskRoom>& p) { return p.param.name; }

INSTANTIATE_TEST_SUITE_P(DataFolder, FullDisk, ::testing::ValuesIn(kDiskRooms), disk_room_name);
