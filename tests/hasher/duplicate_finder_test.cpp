#include <algorithm>
#include <future>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "hasher/duplicate_finder.hpp"
#include "hasher/file_reader.hpp"
#include "support/invoke.hpp"
#include "support/temp_dir.hpp"

using namespace larkhold;
using larkhold::testing::Harness;
using larkhold::testing::TempDir;
using larkhold::testing::write_file;

namespace {

FileEntry entry(const std::string& path, std::uint64_t cached_size) {
    FileEntry e;
    e.path = path;
    e.name = path.substr(path.rfind('/') + 1);
    e.size = cached_size;
    e.category = "other";
    return e;
}

std::uint64_t size_on_disk(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

// An entry whose cached size is the file's size now.
FileEntry scanned(const std::string& path) { return entry(path, size_on_disk(path)); }

// The file a path leads to now, links followed.
FileId file_of(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// A file of `size` zero bytes without using the disk, with `patches` written
// at the given offsets.
void write_sparse(const std::string& path, std::uint64_t size, const std::map<std::uint64_t, std::string>& patches) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
    for (const auto& [offset, bytes] : patches)
        ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)),
                  static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

// The plain search: every candidate hashed whole, then grouped. The
// answers must match it exactly.
std::vector<DuplicateGroup> whole_file_reference(const std::vector<FileEntry>& files) {
    std::vector<std::uint32_t> candidates = collect_size_candidates(build_size_map(files));
    CandidateDigests digests;
    for (auto i : candidates) {
        std::optional<std::string> hex = hash_file(files[i].path);
        digests.files.push_back(file_of(files[i].path));
        if (!hex) {
            digests.digests.emplace_back();
            continue;
        }
        Digest d{};
        for (std::size_t b = 0; b < d.size(); ++b)
            d[b] = static_cast<unsigned char>(std::stoi(hex->substr(2 * b, 2), nullptr, 16));
        digests.digests.emplace_back(d);
    }
    return build_duplicate_groups(files, candidates, digests);
}

// Groups with equal wasted bytes may come in any order: compare them
// ordered by (wasted bytes, hash), after checking the sort itself.
Json canonical(Json groups) {
    for (std::size_t i = 1; i < groups.size(); ++i)
        EXPECT_GE(groups[i - 1]["wasted_bytes"].get<std::uint64_t>(), groups[i]["wasted_bytes"].get<std::uint64_t>());
    std::vector<Json> list(groups.begin(), groups.end());
    std::stable_sort(list.begin(), list.end(), [](const Json& a, const Json& b) {
        if (a["wasted_bytes"] != b["wasted_bytes"]) return a["wasted_bytes"] > b["wasted_bytes"];
        return a["hash"].get<std::string>() < b["hash"].get<std::string>();
    });
    return Json(list);
}

struct Search {
    Json groups;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> progress;  // (hashed, total)
    std::vector<std::string> done;
};

Search search(const std::vector<FileEntry>& files) {
    Harness h;
    h.cache.replace(files);
    Search s;
    s.groups = h.invoke_ok("find_duplicates");
    for (const auto& [name, payload] : h.app.events()) {
        if (name == "duplicates_progress") {
            Json p = Json::parse(payload);
            s.progress.emplace_back(p["hashed"].get<std::uint64_t>(), p["total"].get<std::uint64_t>());
        } else if (name == "duplicates_done") {
            s.done.push_back(payload);
        }
    }
    return s;
}

void expect_same_as_whole_file_hashing(const std::vector<FileEntry>& files) {
    Search s = search(files);
    Json expected = Json::parse(duplicate_groups_json(whole_file_reference(files)));
    EXPECT_EQ(s.groups, expected);
    ASSERT_EQ(s.done.size(), 1u);
    EXPECT_EQ(s.done[0], std::to_string(expected.size()));
}

std::vector<std::set<std::string>> names_per_group(const Json& groups) {
    std::vector<std::set<std::string>> out;
    for (const Json& g : groups) {
        std::set<std::string> names;
        for (const Json& f : g["files"]) names.insert(f["name"].get<std::string>());
        out.push_back(names);
    }
    return out;
}

}  // namespace

TEST(HashFile, GivesTheWholeContentsDigestOrNothing) {
    TempDir dir;
    write_file(dir / "abc", "abc");
    write_file(dir / "empty", "");
    EXPECT_EQ(hash_file(dir / "abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(hash_file(dir / "empty"), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(hash_file(dir / "missing"), std::nullopt);
    EXPECT_EQ(hash_file(dir.path()), std::nullopt);  // a folder opens but does not read
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    EXPECT_EQ(hash_file(dir / "fifo"), std::nullopt);  // neither blocks nor reads as empty
}

// Digests alike in their first bytes are grouped side by side: only the
// whole digest may decide. Candidates that lead to one file are that file
// once, under the first of their paths. Groups wasting as much come in the
// order of their first candidate.
TEST(BuildDuplicateGroups, GroupsFilesByWholeDigestLargestWasteFirstTiesInCandidateOrder) {
    auto digest = [](unsigned char first, unsigned char last) {
        Digest d{};
        d[0] = first;
        d[1] = 0x34;
        d[31] = last;
        return d;
    };
    const Digest a = digest(0x12, 1), b = digest(0x12, 2), c = digest(0x01, 3), d = digest(0xff, 4),
                 e = digest(0x40, 5), g = digest(0x41, 6);
    struct Candidate {
        std::uint64_t size;
        std::optional<Digest> digest;
        std::uint64_t file;  // candidates with one number lead to one file
    };
    std::vector<Candidate> table = {
        {10, a, 1},  {10, b, 2},
        {10, a, 3},  {10, std::nullopt, 4},
        {10, b, 5},  {10, digest(0x12, 9), 6},
        {20, c, 7},  {20, c, 8},
        {5, d, 9},   {5, d, 10},
        {5, d, 11},  {5, d, 9},    // f11: f8 again
        {30, e, 12}, {30, e, 12},  // one file twice: no copy at all
    };
    // A long run: twenty paths to five files.
    for (std::uint64_t i = 0; i < 20; ++i) table.push_back({1, g, 100 + i % 5});
    std::vector<FileEntry> files;
    std::vector<std::uint32_t> candidates;
    CandidateDigests digests;
    for (std::uint32_t i = 0; i < table.size(); ++i) {
        files.push_back(entry("/f" + std::to_string(i), table[i].size));
        candidates.push_back(i);
        digests.digests.push_back(table[i].digest);
        digests.files.push_back({7, table[i].file});
    }
    std::vector<std::pair<std::string, std::vector<std::string>>> got;
    for (const DuplicateGroup& group : build_duplicate_groups(files, candidates, digests)) {
        std::vector<std::string> names;
        for (const FileEntry* f : group.files) names.push_back(f->name);
        EXPECT_EQ(group.count, group.files.size());
        EXPECT_EQ(group.wasted_bytes, (group.count - 1) * group.size);
        got.emplace_back(group.hash, names);
    }
    EXPECT_EQ(got, (std::vector<std::pair<std::string, std::vector<std::string>>>{
                       {digest_hex(c), {"f6", "f7"}},
                       {digest_hex(a), {"f0", "f2"}},
                       {digest_hex(b), {"f1", "f4"}},
                       {digest_hex(d), {"f8", "f9", "f10"}},
                       {digest_hex(g), {"f14", "f15", "f16", "f17", "f18"}},
                   }));
}

TEST(FindDuplicates, AnswersGroupsWithFullRecordsLargestWasteFirst) {
    TempDir dir;
    std::vector<FileEntry> files;
    // One copy's name needs escapes in JSON.
    const std::string awkward = "k2 \"quoted\"\\\n\x01";
    for (const std::string n : {"k0", "k1", awkward.c_str(), "k3"}) write_file(dir / n, std::string(1000, 'k'));
    for (int i = 0; i < 2; ++i) write_file(dir / ("m" + std::to_string(i)), std::string(2000, 'm'));
    for (int i = 0; i < 3; ++i) write_file(dir / ("z" + std::to_string(i)), "");
    write_file(dir / "lone", std::string(1000, 'x'));  // same size as the k files, other content
    for (const std::string n : {"z0", "k0", "m0", "k1", "lone", "z1", awkward.c_str(), "m1", "z2", "k3"})
        files.push_back(scanned(dir / n));
    files[1].modified = 1700000000;
    files[1].extension = "txt";

    Search s = search(files);
    EXPECT_EQ(names_per_group(s.groups),
              (std::vector<std::set<std::string>>{{"k0", "k1", awkward, "k3"}, {"m0", "m1"}, {"z0", "z1", "z2"}}));
    const Json& k = s.groups[0];
    EXPECT_EQ(k["count"], 4);
    EXPECT_EQ(k["size"], 1000);
    EXPECT_EQ(k["wasted_bytes"], 3000);
    EXPECT_EQ(s.groups[1]["wasted_bytes"], 2000);
    EXPECT_EQ(s.groups[2]["size"], 0);
    EXPECT_EQ(s.groups[2]["wasted_bytes"], 0);
    EXPECT_EQ(s.groups[2]["hash"], "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // Full copies of the cached records, in the order of the cached list.
    EXPECT_EQ(k["files"][0], Json::parse(file_entries_json({files[1]}))[0]);
    EXPECT_EQ(k["files"][1]["name"], "k1");
    EXPECT_EQ(k["files"][2], Json::parse(file_entries_json({files[6]}))[0]);
    EXPECT_EQ(k["files"][3]["name"], "k3");
    std::vector<std::string> keys;
    for (auto it = k.begin(); it != k.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"hash", "size", "count", "files", "wasted_bytes"}));
    EXPECT_EQ(s.done, std::vector<std::string>{"3"});
    // 10 candidates: one progress event, at the total.
    EXPECT_EQ(s.progress, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{10, 10}}));
}

TEST(FindDuplicates, NoCandidatesMeansNoProgressAndZeroGroups) {
    TempDir dir;
    write_file(dir / "a", "1");
    write_file(dir / "b", "22");
    for (const auto& files :
         {std::vector<FileEntry>{}, std::vector<FileEntry>{scanned(dir / "a"), scanned(dir / "b")}}) {
        Search s = search(files);
        EXPECT_EQ(s.groups, Json::array());
        EXPECT_TRUE(s.progress.empty());
        EXPECT_EQ(s.done, std::vector<std::string>{"0"});
    }
}

TEST(FindDuplicates, SameSizeDifferentContentIsHashedAndCountedButNotGrouped) {
    TempDir dir;
    write_file(dir / "a", "same size 1");
    write_file(dir / "b", "same size 2");
    Search s = search({scanned(dir / "a"), scanned(dir / "b")});
    EXPECT_EQ(s.groups, Json::array());
    EXPECT_EQ(s.progress, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{2, 2}}));
}

// Files alike in every place the early checks look, and files that differ
// only where the whole-content hash alone can see it.
TEST(FindDuplicates, DifferencesAnywhereInTheContentAreFound) {
    TempDir dir;
    const std::uint64_t big = 40ull << 20;  // several rounds of whole hashing
    const std::string head(4096, 'h');
    struct Case {
        const char* name;
        std::uint64_t size;
        std::map<std::uint64_t, std::string> patches;
    } cases[] = {
        {"big_a", big, {{0, head}, {big - 1, "t"}}},
        {"big_b", big, {{0, head}, {big - 1, "t"}}},
        {"big_last_byte", big, {{0, head}, {big - 1, "u"}}},
        {"big_middle", big, {{0, head}, {big / 2 + 3, "m"}, {big - 1, "t"}}},
        {"big_end_of_first_round", big, {{0, head}, {(8ull << 20) - 1, "r"}, {big - 1, "t"}}},
        {"big_start_of_second_round", big, {{0, head}, {8ull << 20, "r"}, {big - 1, "t"}}},
        {"block_a", 300000, {{65535, "k"}, {65536, "k"}, {262143, "k"}, {262144, "k"}}},
        {"block_b", 300000, {{65535, "k"}, {65536, "k"}, {262143, "k"}, {262144, "k"}}},
        {"block_end_of_first", 300000, {{65535, "l"}, {65536, "k"}, {262143, "k"}, {262144, "k"}}},
        {"block_start_of_second", 300000, {{65535, "k"}, {65536, "l"}, {262143, "k"}, {262144, "k"}}},
        {"block_end_of_later", 300000, {{65535, "k"}, {65536, "k"}, {262143, "l"}, {262144, "k"}}},
        {"block_start_of_later", 300000, {{65535, "k"}, {65536, "k"}, {262143, "k"}, {262144, "l"}}},
        {"mid_a", 300000, {{150000, "x"}}},
        {"mid_b", 300000, {{150000, "x"}}},
        {"mid_middle", 300000, {{150000, "y"}}},
        {"mid_last_byte", 300000, {{150000, "x"}, {299999, "z"}}},
        {"small_a", 5000, {{2500, "s"}}},
        {"small_b", 5000, {{2500, "s"}}},
        {"small_middle", 5000, {{2501, "s"}}},
        {"page_a", 4096, {{4095, "p"}}},
        {"page_b", 4096, {{4095, "p"}}},
        {"page_last_byte", 4096, {{4095, "q"}}},
    };
    std::vector<FileEntry> files;
    for (const Case& c : cases) {
        write_sparse(dir / c.name, c.size, c.patches);
        files.push_back(scanned(dir / c.name));
    }
    Search s = search(files);
    EXPECT_EQ(names_per_group(canonical(s.groups)), (std::vector<std::set<std::string>>{{"big_a", "big_b"},
                                                                                        {"block_a", "block_b"},
                                                                                        {"mid_a", "mid_b"},
                                                                                        {"small_a", "small_b"},
                                                                                        {"page_a", "page_b"}}));
    expect_same_as_whole_file_hashing(files);
    EXPECT_EQ(s.progress.back(), (std::pair<std::uint64_t, std::uint64_t>{22, 22}));
}

// Hard links, a link to a file and a path listed twice lead to one file:
// deleting one of its names frees nothing, and deleting the file through one
// leaves no copy. They are one file, never copies of each other: each
// content's group counts files, under the first path of each.
TEST(FindDuplicates, PathsToOneFileAreOneFile) {
    TempDir dir;
    for (std::size_t size : {100u, 100000u}) {  // read at first look, and read whole later
        SCOPED_TRACE(size);
        const std::string s = std::to_string(size);
        write_file(dir / ("a" + s), std::string(size, 'a'));
        ASSERT_EQ(::link((dir / ("a" + s)).c_str(), (dir / ("a_link" + s)).c_str()), 0);
        write_file(dir / ("a_copy" + s), std::string(size, 'a'));
        write_file(dir / ("b" + s), std::string(size, 'b'));  // same size, links only to itself
        ASSERT_EQ(::link((dir / ("b" + s)).c_str(), (dir / ("b_link" + s)).c_str()), 0);
        ASSERT_EQ(::symlink((dir / ("b" + s)).c_str(), (dir / ("b_sym" + s)).c_str()), 0);
        write_file(dir / ("c" + s), std::string(size, 'c'));  // same size, unique
        std::vector<FileEntry> files;
        for (const std::string n : {"a_link", "b", "c", "a", "b_link", "a_copy", "b_sym"})
            files.push_back(entry(dir / (n + s), size));
        files.push_back(scanned(dir / ("c" + s)));  // the same path listed twice

        Search found = search(files);
        ASSERT_EQ(found.groups.size(), 1u) << found.groups.dump();
        EXPECT_EQ(found.groups[0]["count"], 2);
        EXPECT_EQ(found.groups[0]["wasted_bytes"], size);
        std::vector<std::string> names;
        for (const Json& f : found.groups[0]["files"]) names.push_back(f["name"]);
        EXPECT_EQ(names, (std::vector<std::string>{"a_link" + s, "a_copy" + s}));
        expect_same_as_whole_file_hashing(files);
        EXPECT_EQ(found.progress, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{8, 8}}));
    }
}

TEST(FindDuplicates, UnreadableCandidatesAreCountedAndLeftOut) {
    TempDir dir;
    for (const char* n : {"a1", "a2", "gone", "now_folder"}) write_file(dir / n, "same content");
    for (const char* n : {"b1", "b2"}) write_file(dir / n, "bb");
    write_file(dir / "c1", std::string(70000, 'c'));
    write_file(dir / "c2", std::string(70000, 'c'));
    std::vector<FileEntry> files;
    for (const char* n : {"a1", "gone", "now_folder", "b1", "b2", "c1", "c2"}) files.push_back(scanned(dir / n));
    ::unlink((dir / "gone").c_str());
    ::unlink((dir / "now_folder").c_str());
    ::mkdir((dir / "now_folder").c_str(), 0755);
    ::unlink((dir / "b2").c_str());  // its only size mate is gone: no group
    files.push_back(scanned(dir / "a2"));

    Search s = search(files);
    EXPECT_EQ(names_per_group(canonical(s.groups)), (std::vector<std::set<std::string>>{{"c1", "c2"}, {"a1", "a2"}}));
    EXPECT_EQ(s.progress.back(), (std::pair<std::uint64_t, std::uint64_t>{8, 8}));
}

TEST(FindDuplicates, FilesWithoutReadPermissionAreLeftOut) {
    if (larkhold::testing::can_bypass_permissions()) GTEST_SKIP() << "running as root: permissions do not stop reading";
    TempDir dir;
    for (const char* n : {"a", "b", "locked"}) write_file(dir / n, std::string(9000, 'q'));
    ::chmod((dir / "locked").c_str(), 0);
    Search s = search({scanned(dir / "a"), scanned(dir / "locked"), scanned(dir / "b")});
    EXPECT_EQ(names_per_group(s.groups), (std::vector<std::set<std::string>>{{"a", "b"}}));
    EXPECT_EQ(s.progress.back(), (std::pair<std::uint64_t, std::uint64_t>{3, 3}));
}

// Grouped by the cached size, hashed as the files are now: the answer
// carries the cached size, and equal content now counts even across sizes.
TEST(FindDuplicates, FilesChangedSinceTheScanAreHashedAsTheyAreNow) {
    TempDir dir;
    for (const char* n : {"p", "q", "u", "w"}) write_file(dir / n, "the content now");
    write_file(dir / "v", "the content now");
    write_file(dir / "x", "other content");
    std::vector<FileEntry> files = {entry(dir / "p", 4),    entry(dir / "q", 4),   entry(dir / "u", 100),
                                    entry(dir / "v", 200),  entry(dir / "w", 100), entry(dir / "x", 200),
                                    entry(dir / "alone", 7)};
    Search s = search(files);
    ASSERT_EQ(s.groups.size(), 1u);
    EXPECT_EQ(names_per_group(s.groups), (std::vector<std::set<std::string>>{{"p", "q", "u", "v", "w"}}));
    EXPECT_EQ(s.groups[0]["size"], 4);
    EXPECT_EQ(s.groups[0]["wasted_bytes"], 16);
    expect_same_as_whole_file_hashing(files);
}

TEST(FindDuplicates, ProgressIsSentAtEachStepAndAtTheTotal) {
    struct Case {
        int candidates;
        std::set<std::uint64_t> reported;
    } cases[] = {
        {49, {49}},
        {120, {50, 100, 120}},
        {30, {30}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::vector<FileEntry> files;
        for (int i = 0; i < c.candidates; ++i) {
            std::string path = dir / ("f" + std::to_string(i));
            // Pairs of copies, a few unique contents, a few hard links and a
            // missing file: every way of settling counts.
            if (i % 10 == 3) {
                ::link((dir / ("f" + std::to_string(i - 1))).c_str(), path.c_str());
            } else if (i != 7) {
                write_file(path, std::string(20000, static_cast<char>('a' + (i % 13 == 0 ? i % 26 : i / 2 % 26))));
            }
            files.push_back(entry(path, 20000));
        }
        Search s = search(files);
        std::multiset<std::uint64_t> seen;
        for (auto [hashed, total] : s.progress) {
            seen.insert(hashed);
            EXPECT_EQ(total, static_cast<std::uint64_t>(c.candidates));
        }
        EXPECT_EQ(seen, std::multiset<std::uint64_t>(c.reported.begin(), c.reported.end())) << c.candidates;
    }
}

// Many files around every size where the search changes how it reads,
// alike and unlike in head, tail and middle, with links among them.
TEST(FindDuplicates, AgreesWithWholeFileHashingOnAMixedTree) {
    TempDir dir;
    std::mt19937_64 rng(20261217);
    const std::uint64_t sizes[] = {0, 1, 4095, 4096, 4097, 65536, 65537, 8192 + 4096, 131072, (8ull << 20) + 1};
    std::vector<FileEntry> files;
    int n = 0;
    for (std::uint64_t size : sizes) {
        for (int variant = 0; variant < 8; ++variant) {
            std::map<std::uint64_t, std::string> patches;
            if (size > 0) {
                // Variants 0-2 are one content; the others differ in one place.
                std::uint64_t where[] = {
                    0, 0, 0, 0, size - 1, size / 2, std::min<std::uint64_t>(size - 1, 4096), rng() % size};
                patches[0] = std::string(std::min<std::uint64_t>(size, 64), 'b');
                if (variant >= 3) patches[where[variant]] = std::string(1, static_cast<char>('0' + variant));
            }
            std::string path = dir / ("f" + std::to_string(n++));
            write_sparse(path, size, patches);
            files.push_back(scanned(path));
            if (variant % 4 == 1) {
                std::string linked = path + "_link";
                ASSERT_EQ(::link(path.c_str(), linked.c_str()), 0);
                files.push_back(scanned(linked));
            }
        }
    }
    // Many files of one size alike at both ends, in pairs that differ only in
    // the middle: more members than a set compares side by side.
    for (int pair = 0; pair < 10; ++pair) {
        for (int copy = 0; copy < 2; ++copy) {
            std::string path = dir / ("pair" + std::to_string(pair) + "_" + std::to_string(copy));
            write_sparse(path, 200000, {{0, "h"}, {70000 + 9000 * static_cast<std::uint64_t>(pair), "m"}});
            files.push_back(scanned(path));
        }
    }
    std::shuffle(files.begin(), files.end(), rng);
    expect_same_as_whole_file_hashing(files);
}

// Thousands of tiny files of one size, as a mail or cache folder holds:
// many small groups, hard links and links to files among them. Checked
// against a model that reads each file whole and groups the files of equal
// contents.
TEST(FindDuplicates, ManyTinyFilesOfOneSize) {
    TempDir dir;
    std::vector<FileEntry> files;
    std::map<std::string, std::string> content_of;  // path -> bytes
    auto add = [&](const std::string& path, const std::string& bytes) {
        content_of[path] = bytes;
        files.push_back(entry(path, 24));
    };
    for (int i = 0; i < 9500; ++i) {
        char bytes[32];
        std::snprintf(bytes, sizeof bytes, "content number %08d", i < 9000 ? i % 4500 : i);
        std::string path = dir / ("t" + std::to_string(i));
        write_file(path, bytes);
        add(path, bytes);
        if (i % 40 == 0) {
            ASSERT_EQ(::link(path.c_str(), (path + "_hard").c_str()), 0);
            add(path + "_hard", bytes);
        }
        if (i % 97 == 0) {
            ASSERT_EQ(::symlink(path.c_str(), (path + "_sym").c_str()), 0);
            add(path + "_sym", bytes);
        }
    }
    write_file(dir / "grown", std::string(30, 'g'));  // cached at 24 bytes, 30 now
    files.push_back(entry(dir / "grown", 24));
    std::mt19937_64 rng(7);
    std::shuffle(files.begin(), files.end(), rng);

    // Each content's files (paths through hard or symbolic links to one
    // file are that file once), in list order.
    std::map<std::string, std::vector<const FileEntry*>> by_content;
    std::map<std::string, std::set<FileId>> files_of_content;
    std::vector<std::string> first_seen;
    for (const FileEntry& f : files) {
        std::string bytes = larkhold::testing::read_file(f.path);
        auto& members = by_content[bytes];
        if (members.empty()) first_seen.push_back(bytes);
        if (files_of_content[bytes].insert(file_of(f.path)).second) members.push_back(&f);
    }
    // Largest waste first; groups that waste as much in the order their
    // first file comes in the list.
    std::stable_sort(first_seen.begin(), first_seen.end(),
                     [&](const auto& a, const auto& b) { return by_content[a].size() > by_content[b].size(); });
    Json expected = Json::array();
    for (const std::string& bytes : first_seen) {
        const auto& members = by_content[bytes];
        if (members.size() < 2) continue;
        Json g = {{"hash", digest_hex(Sha256::of(bytes.data(), bytes.size()))},
                  {"size", 24},
                  {"count", members.size()},
                  {"files", Json::array()},
                  {"wasted_bytes", (members.size() - 1) * 24}};
        for (const FileEntry* f : members)
            g["files"].push_back({{"path", f->path},
                                  {"name", f->name},
                                  {"size", f->size},
                                  {"extension", f->extension},
                                  {"category", f->category},
                                  {"modified", f->modified},
                                  {"created", f->created},
                                  {"is_temp", f->is_temp}});
        expected.push_back(g);
    }
    ASSERT_GT(expected.size(), 4096u);
    Search s = search(files);
    EXPECT_EQ(s.groups, expected);
    // Events may arrive out of order; the total is among them, once.
    EXPECT_EQ(std::count(s.progress.begin(), s.progress.end(),
                         std::pair<std::uint64_t, std::uint64_t>(files.size(), files.size())),
              1);
}

TEST(FindDuplicates, SearchesRunningAtOnceEachAnswerInFull) {
    TempDir dir;
    std::vector<FileEntry> files;
    for (int i = 0; i < 60; ++i) {
        std::string path = dir / ("f" + std::to_string(i));
        write_file(path, std::string(30000 + (i % 3), static_cast<char>('a' + i % 6)));
        files.push_back(scanned(path));
    }
    Harness h;
    h.cache.replace(files);
    std::vector<std::promise<Answer>> answers(4);
    for (auto& answer : answers)
        ASSERT_TRUE(h.dispatcher.dispatch_command({"find_duplicates", "{}", false},
                                                  [&answer](Answer a) { answer.set_value(std::move(a)); }));
    Json expected = Json::parse(duplicate_groups_json(whole_file_reference(files)));
    ASSERT_EQ(expected.size(), 6u);
    for (auto& answer : answers) {
        Answer a = answer.get_future().get();
        ASSERT_TRUE(a.ok) << a.text;
        EXPECT_EQ(Json::parse(a.text), expected);
    }
    std::multiset<std::uint64_t> finals;
    for (const auto& [name, payload] : h.app.events())
        if (name == "duplicates_progress") finals.insert(Json::parse(payload)["hashed"].get<std::uint64_t>());
    EXPECT_EQ(finals, (std::multiset<std::uint64_t>{50, 50, 50, 50, 60, 60, 60, 60}));
}

// The records come from a real scan: the search sees what scan_directory left
// in the cache, and answers copies of those records.
TEST(FindDuplicates, SearchesTheLastScan) {
    TempDir dir;
    write_file(dir / "photos/a.jpg", std::string(5000, 'p'));
    write_file(dir / "backup/a copy.jpg", std::string(5000, 'p'));
    write_file(dir / "backup/other.jpg", std::string(5000, 'q'));
    write_file(dir / "notes.txt", "n");
    Harness h;
    Json scan_args = {
        {"path", dir.path()},
        {"opts",
         {{"skip_system", false}, {"skip_hidden", false}, {"skip_temp", false}, {"extra_exclude", Json::array()}}}};
    Json scan = h.invoke_ok("scan_directory", scan_args.dump());
    Json groups = h.invoke_ok("find_duplicates");
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(names_per_group(groups), (std::vector<std::set<std::string>>{{"a.jpg", "a copy.jpg"}}));
    for (const Json& f : groups[0]["files"]) {
        auto cached = std::find(scan["files"].begin(), scan["files"].end(), f);
        EXPECT_NE(cached, scan["files"].end()) << f.dump();
    }
}
