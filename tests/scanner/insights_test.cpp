/*
 * Checks how file records are ranked by size, split by age at a cutoff and grouped by month. The
 * first tests call these functions on small hand-made lists, so ties and limits can be worked out
 * on paper. The later ones put records into a harness's cache and ask the commands, which read
 * that cache and the current time. The last test swaps the cached list in the middle of a command
 * to show that one answer comes from one list.
 */
#include <limits>

#include <gtest/gtest.h>

#include "scanner/insights.hpp"
#include "support/invoke.hpp"

using namespace larkhold;
using namespace larkhold::testing;

namespace {

// The fields are given by position, so a change to the field order in FileEntry has to be made
// here too. Time 0 stands for an unknown time and is the default.
FileEntry entry(const std::string& name, std::uint64_t size, std::int64_t modified = 0) {
    return FileEntry{"/r/" + name, name, size, "", "other", modified, 0, false};
}

// Keeps the order of the records, so comparing the result checks ranking as well as selection.
std::vector<std::string> names(const std::vector<FileEntry>& files) {
    std::vector<std::string> out;
    for (const auto& f : files) out.push_back(f.name);
    return out;
}

std::vector<std::string> names(const Json& files) {
    std::vector<std::string> out;
    for (const auto& f : files) out.push_back(f["name"]);
    return out;
}

using Names = std::vector<std::string>;

}  // namespace

TEST(LargestFiles, LargestFirstTiesInScanOrder) {
    // "b" and "c" tie at 9 bytes, so a count of 3 must give b, c, a: the tie keeps input order.
    // Counts above four return the whole list.
    std::vector<FileEntry> files{entry("a", 5), entry("b", 9), entry("c", 9), entry("d", 1)};
    struct Case {
        std::uint64_t n;
        Names expected;
    } cases[] = {
        {3, {"b", "c", "a"}},
        {10, {"b", "c", "a", "d"}},
        {0, {}},
        {std::numeric_limits<std::uint64_t>::max(), {"b", "c", "a", "d"}},
    };
    for (const auto& c : cases) EXPECT_EQ(names(largest_files(files, c.n)), c.expected) << c.n;
}

TEST(RecentAndStale, CutoffsAndOrders) {
    // A fixed time makes the cutoffs exact. For 30 days the cutoff is 1'700'000'000 - 30 * 86'400
    // = 1'697'408'000, which is precisely the time of "cut".
    const std::int64_t now = 1'700'000'000;
    const std::int64_t day = 86'400;
    // The times are deliberately out of order, so the functions have to sort. "old1" and "old2"
    // share one time and must keep this order in both answers.
    std::vector<FileEntry> files{entry("none", 1, 0),
                                 entry("week_ago", 1, now - 7 * day),
                                 entry("future", 1, now + day),
                                 entry("old1", 1, now - 400 * day),
                                 entry("cut", 1, now - 30 * day),
                                 entry("old2", 1, now - 400 * day),
                                 entry("today", 1, now)};
    struct Case {
        // A negative count puts the cutoff ahead of now: with -2 it lies two days ahead, so even
        // "future", one day ahead, is stale.
        std::int64_t days;
        // Newest first.
        Names recent;
        // Oldest first. A file without a time is not stale under any cutoff, so "none" is missing
        // from this column even for the smallest day count.
        Names stale;
    } cases[] = {
        // A file exactly at the cutoff is recent and not stale.
        {30, {"future", "today", "week_ago", "cut"}, {"old1", "old2"}},
        {7, {"future", "today", "week_ago"}, {"old1", "old2", "cut"}},
        {0, {"future", "today"}, {"old1", "old2", "cut", "week_ago"}},
        {-2, {}, {"old1", "old2", "cut", "week_ago", "today", "future"}},
        // Beyond every time: all recent (even no time), nothing stale; no overflow.
        {std::numeric_limits<std::int64_t>::max(), {"future", "today", "week_ago", "cut", "old1", "old2", "none"}, {}},
        {std::numeric_limits<std::int64_t>::min(), {}, {"old1", "old2", "cut", "week_ago", "today", "future"}},
    };
    for (const auto& c : cases) {
        // Both calls get the same cutoff, so a file with a known time lands in one list or the
        // other, never in both.
        std::int64_t cutoff = cutoff_seconds(now, c.days);
        EXPECT_EQ(names(recent_files(files, cutoff)), c.recent) << c.days;
        EXPECT_EQ(names(stale_files(files, cutoff)), c.stale) << c.days;
    }
}

TEST(StorageTimeline, MonthsInCalendarOrderWithoutUnknownTimes) {
    // "jan" and "feb" are one second apart across a month's end. "none" has a size of 100, which
    // would stand out in the totals if it were counted.
    std::vector<FileEntry> files{
        entry("feb", 2, 1'706'745'600),  // 2024-02-01 00:00:00
        entry("jan", 3, 1'706'745'599),  // 2024-01-31 23:59:59
        entry("none", 100, 0),
        entry("dec", 4, 1'703'980'800),     // 2023-12-31 00:00:00
        entry("feb2", 5, 1'709'251'199),    // 2024-02-29 23:59:59
        entry("y10k", 1, 253'402'300'800),  // 10000-01-01
    };
    // February adds up to 2 + 5 = 7 bytes in two files. Months sort as text, so "10000-01" comes
    // before "2023-12" because '1' sorts before '2'.
    EXPECT_EQ(
        timeline_json(storage_timeline(files)),
        R"([{"month":"10000-01","file_count":1,"total_size":1},{"month":"2023-12","file_count":1,"total_size":4},)"
        R"({"month":"2024-01","file_count":1,"total_size":3},{"month":"2024-02","file_count":2,"total_size":7}])");
    // The conversion itself accepts 0. Leaving out unknown times is the work of storage_timeline,
    // not of month_of.
    EXPECT_EQ(month_of(0), "1970-01");
    EXPECT_EQ(month_of(951'782'400), "2000-02");  // 2000-02-29
}

TEST(InsightCommands, ReadTheCacheAndAnswerEmptyBeforeAnyScan) {
    Harness h;
    for (const auto& [command, args] :
         std::vector<std::pair<std::string, std::string>>{{"find_large_files", R"({"n":50})"},
                                                          {"get_recent_files", R"({"days":7})"},
                                                          {"get_stale_files", R"({"days":90})"},
                                                          {"get_storage_timeline", "{}"}})
        EXPECT_EQ(h.invoke(command, args).text, "[]") << command;

    // The commands take only a number of days, so the records must be dated from the real clock.
    // The ages lie far from the 7 and 90 day cutoffs, and a slow run changes nothing.
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    h.cache.replace({entry("old", 7, now - 100 * 86'400), entry("new", 9, now - 3600), entry("unknown", 5, 0)});
    EXPECT_EQ(names(h.invoke_ok("find_large_files", R"({"n":2})")), (Names{"new", "old"}));
    EXPECT_EQ(names(h.invoke_ok("get_recent_files", R"({"days":7})")), (Names{"new"}));
    EXPECT_EQ(names(h.invoke_ok("get_stale_files", R"({"days":90})")), (Names{"old"}));
    EXPECT_EQ(names(h.invoke_ok("get_stale_files", R"({"days":0})")), (Names{"old", "new"}));
    Json timeline = h.invoke_ok("get_storage_timeline");
    std::uint64_t counted = 0;
    for (const auto& m : timeline) counted += std::uint64_t(m["file_count"]);
    // "unknown" has no month. The other two may share a month or not, depending on today's date,
    // so only the sum is checked.
    EXPECT_EQ(counted, 2u);
    // Answers carry whole records, keys in field order.
    EXPECT_EQ(h.invoke("find_large_files", R"({"n":1})").text,
              R"([{"path":"/r/new","name":"new","size":9,"extension":"","category":"other","modified":)" +
                  std::to_string(now - 3600) + R"(,"created":0,"is_temp":false}])");
}

// The cache's readers run outside its lock, so a scan may end (or a failed
// one install an empty list) between find_large_files ranking the sizes and
// reading the records it kept. The answer must come from the list it ranked.
TEST(InsightCommands, LargestFilesRanksAndReadsOneList) {
    const std::vector<FileEntry> ranked{entry("a", 5), entry("b", 9), entry("c", 7)};
    struct Case {
        const char* what;
        std::vector<FileEntry> installed_meanwhile;
    };
    const Case cases[] = {
        {"another scan's list", {entry("x", 1), entry("y", 2), entry("z", 3)}},
        {"a failed scan's empty list", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        // The scan's own readers are the seam: reading the sizes is when the
        // next scan's list arrives.
        h.cache.replace_later([ranked] { return ranked; }, {[&] {
                                                                // Installed before the sizes are returned, so by the
                                                                // time the command ranks them the cache already
                                                                // holds the other list.
                                                                h.cache.replace(c.installed_meanwhile);
                                                                std::vector<SizeAndTime> sizes;
                                                                for (const auto& f : ranked)
                                                                    sizes.push_back({f.size, f.modified});
                                                                return sizes;
                                                            },
                                                            [ranked](const std::vector<std::size_t>& positions) {
                                                                // Answers in the order asked for, and at() throws if
                                                                // a position does not belong to this list.
                                                                std::vector<FileEntry> out;
                                                                for (std::size_t i : positions)
                                                                    out.push_back(ranked.at(i));
                                                                return out;
                                                            }});
        // The sizes 5, 9, 7 rank positions 1 and 2 first, which are "b" and "c". Looked up in the
        // other scan's list, the same positions would give "y" and "z".
        EXPECT_EQ(names(h.invoke_ok("find_large_files", R"({"n":2})")), (Names{"b", "c"}));
        // The next call reads the list installed meanwhile.
        EXPECT_EQ(h.invoke_ok("find_large_files", R"({"n":5})").size(), c.installed_meanwhile.size());
    }
}
