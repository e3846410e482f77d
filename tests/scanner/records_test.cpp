/*
 * Checks how file records become JSON text and how the scan cache hands records out. The writing
 * tests compare the quick serialisers with a slower reference, byte for byte, at sizes around the
 * switch to parallel writing. The cache tests hand over functions instead of finished lists and
 * count their calls, which shows when a list is assembled, by how many readers, and what happens
 * after a replacement or a failure.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>

#include "scanner/classify.hpp"
#include "scanner/records.hpp"

using namespace larkhold;

namespace {

// The records written one after another on one thread: what every faster
// way of writing them must produce byte for byte.
std::string one_by_one(const std::vector<FileEntry>& files) {
    std::string out;
    JsonWriter w(out);
    w.begin_array();
    for (const auto& e : files) write_file_entry(w, e);
    w.end_array();
    return out;
}

// Gives the same list for the same count, so a test can call it again to get the expected value.
// No text here needs an escape: the ü in the folder is written as it is.
std::vector<FileEntry> plain_files(std::size_t n) {
    std::vector<FileEntry> files;
    for (std::size_t i = 0; i < n; ++i) {
        std::string name = "f" + std::to_string(i) + (i % 2 ? ".jpg" : ".TMP");
        // The remainder keeps the shift below 64, since shifting a 64-bit value by 64 or more is
        // undefined. File 63 has size 2^63 and file 64 starts again at 1.
        auto big = std::uint64_t{1} << (i % 64);  // sizes of every length
        // Files 0, 5, 10 and so on have no time. File 1 gets 1'700'000'001, a value the cache
        // tests below rely on.
        auto when = static_cast<std::int64_t>(i % 5 == 0 ? 0 : 1'700'000'000 + i);
        files.push_back(make_file_entry("/r/ordner-ü/" + name, name, ListedData{big, when, when / 2}));
    }
    return files;
}

}  // namespace

TEST(FileEntriesJson, RecordsMatchTheReferenceSerialiser) {
    // Each text clean, needing escapes or empty; numbers at every length
    // and at their limits.
    auto entry = [](std::string path, std::string name, std::uint64_t size, std::int64_t modified,
                    std::int64_t created) {
        // An odd size marks the record as temporary, so both boolean values get written.
        return FileEntry{std::move(path), std::move(name), size, "jpg", "image", modified, created, size % 2 == 1};
    };
    std::vector<FileEntry> cases = {
        entry("/home/me/a.jpg", "a.jpg", 0, 0, 0),
        entry("", "", 1, -1, 9),
        entry("/q\"uote/back\\slash", "tab\there\n", 10, 1'700'000'000, 99),
        entry("/ctl\x01\x1f/del\x7f/ü/🚀", "é", 123'456'789, std::numeric_limits<std::int64_t>::max(),
              std::numeric_limits<std::int64_t>::min()),
        entry("/x", "x", std::numeric_limits<std::uint64_t>::max(), 100, 1000),
    };
    // The helper above fixes extension and category, so texts that need escapes in those two
    // fields are set by hand.
    FileEntry odd_texts = entry("/p", "p", 5, 5, 5);
    odd_texts.extension = "\"";
    odd_texts.category = "\\";
    cases.push_back(odd_texts);
    // n takes the powers of ten from 1 to 10^19, the largest that fits 64 bits. Each pair n - 1
    // and n straddles a change of length, such as 999 and 1000. At 10^19 the signed casts wrap to
    // other values, and the multiplication after the last pass wraps unused.
    for (std::uint64_t n = 1, k = 0; k < 20; n *= 10, ++k) {
        cases.push_back(entry("/n", "n", n - 1, static_cast<std::int64_t>(n - 1), -static_cast<std::int64_t>(n)));
        cases.push_back(entry("/n", "n", n, static_cast<std::int64_t>(n / 2), static_cast<std::int64_t>(n)));
    }
    for (const auto& e : cases) {
        // The comparison is on text, so the keys must stand in the order in which the serialiser
        // writes them.
        Json reference{{"path", e.path},           {"name", e.name},         {"size", e.size},
                       {"extension", e.extension}, {"category", e.category}, {"modified", e.modified},
                       {"created", e.created},     {"is_temp", e.is_temp}};
        // Text already in the buffer must survive: the writer appends, and the bracket is taken
        // off again in both checks below.
        std::string out = "[";
        write_file_entry(out, FileEntryView::of(e));
        EXPECT_EQ(out.substr(1), reference.dump()) << e.path;
        // The length is worked out without writing and must count the extra bytes of escapes. One
        // byte off would misplace whatever is written after the record.
        EXPECT_EQ(file_entry_json_length(FileEntryView::of(e)), out.size() - 1) << e.path;
    }
}

TEST(FileEntriesJson, EveryWayOfWritingMatchesOneByOne) {
    // Lists below and above the size written in parallel, clean ones (their
    // chunks go straight into place) and ones with texts that need escapes
    // (the chunks are joined), in one chunk only or everywhere.
    struct Case {
        const char* what;
        std::size_t count;
        std::vector<std::size_t> escaped;  // records whose name needs an escape
    } cases[] = {
        {"empty", 0, {}},
        {"small", 10, {3}},
        {"just below parallel", 4095, {}},
        {"first parallel size", 4096, {}},
        {"large, clean", 40'000, {}},
        {"large, one escape in a middle chunk", 40'000, {20'000}},
        {"large, escape in the very last record", 40'001, {40'000}},
        {"large, escapes everywhere", 40'000, {0, 1, 2, 1023, 1024, 1025, 9999, 39'999}},
    };
    for (const auto& c : cases) {
        std::vector<FileEntry> files = plain_files(c.count);
        for (std::size_t i : c.escaped) {
            files[i].name = "say \"hi\"\\\t\x01.txt";
            // The path is built from the new name, so the name has to be set first. Both texts
            // then need escapes.
            files[i].path = "/r/" + files[i].name;
        }
        std::string expected = one_by_one(files);
        EXPECT_EQ(file_entries_json(files), expected) << c.what;

        ScanResult r;
        // The result does not work out its totals from the list; they are added record by record
        // here, and total_files is set separately.
        for (const auto& e : files) r.totals.add(e);
        r.total_files = files.size();
        r.files = files;
        std::string json = scan_result_json(r);
        // Must hold before the next line, whose unsigned subtraction would wrap if the text were
        // shorter than the list.
        ASSERT_GT(json.size(), expected.size()) << c.what;
        // "files" is the last key, so the text ends with the list and one closing brace.
        EXPECT_EQ(json.substr(json.size() - expected.size() - 1), expected + "}") << c.what;
        Json parsed = Json::parse(json);
        EXPECT_EQ(parsed["files"].size(), c.count) << c.what;
        EXPECT_EQ(parsed["total_files"], c.count) << c.what;
    }
}

TEST(ScanCache, ListHandedOverLaterIsAssembledOnceOnFirstRead) {
    ScanCache cache;
    // Atomic because, if the cache let several readers assemble, they would count from different
    // threads.
    std::atomic<int> assembled{0};
    cache.replace_later([&] {
        ++assembled;
        return plain_files(3);
    });
    EXPECT_EQ(assembled, 0);

    // Readers racing for the first read all get the one list.
    std::vector<ScanCache::FileList> seen(4);
    std::vector<std::thread> readers;
    // Each thread writes its own element and the vector is not resized, so the references stay
    // valid. The joins come before the elements are read.
    for (auto& s : seen) readers.emplace_back([&cache, &s] { s = cache.files(); });
    for (auto& t : readers) t.join();
    EXPECT_EQ(assembled, 1);
    // Compares the handles, not the records: the readers share one list and hold no equal copies.
    for (const auto& s : seen) EXPECT_EQ(s, seen[0]);
    EXPECT_EQ(*seen[0], plain_files(3));
    EXPECT_EQ(*cache.snapshot().files(), plain_files(3));
    EXPECT_EQ(assembled, 1);
}

TEST(ScanCache, SizesTimesAndSomeRecordsAreReadWithoutAssemblingTheList) {
    ScanCache cache;
    int assembled = 0, read = 0, picked = 0;
    // These times differ from those in plain_files(3), so an answer shows whether it came from the
    // reader or from the list.
    const std::vector<SizeAndTime> numbers{{1, 5}, {2, 0}, {4, 9}};
    cache.replace_later(
        [&] {
            ++assembled;
            return plain_files(3);
        },
        {[&] {
             ++read;
             return numbers;
         },
         [&](const std::vector<std::size_t>& positions) {
             ++picked;
             std::vector<FileEntry> out;
             for (std::size_t i : positions) out.push_back(plain_files(3)[i]);
             return out;
         }});
    EXPECT_EQ(cache.snapshot().sizes_and_times(), numbers);
    // Records come back in the order asked for, position 2 before 0, and are not sorted.
    EXPECT_EQ(cache.snapshot().entries_at({2, 0}), (std::vector<FileEntry>{plain_files(3)[2], plain_files(3)[0]}));
    EXPECT_EQ(assembled, 0);
    // Once the list exists it answers, and the pieces' readers are let go.
    const std::vector<FileEntry> files = *cache.files();
    std::vector<SizeAndTime> from_list;
    for (const auto& f : files) from_list.push_back({f.size, f.modified});
    // The first time is now 0 as in the list, no longer 5 as in the reader's numbers.
    EXPECT_EQ(cache.snapshot().sizes_and_times(), from_list);
    EXPECT_EQ(cache.snapshot().entries_at({1}), (std::vector<FileEntry>{files[1]}));
    EXPECT_EQ(read, 1);
    EXPECT_EQ(picked, 1);
    // A list handed over whole answers from itself.
    cache.replace(plain_files(2));
    // From plain_files(2): sizes 2^0 and 2^1, with no time for file 0.
    EXPECT_EQ(cache.snapshot().sizes_and_times(), (std::vector<SizeAndTime>{{1, 0}, {2, 1'700'000'001}}));
    EXPECT_EQ(cache.snapshot().entries_at({}), std::vector<FileEntry>{});
}

TEST(ScanCache, ReplacingALaterListNeverAssemblesIt) {
    ScanCache cache;
    bool assembled = false;
    cache.replace_later([&] {
        assembled = true;
        return plain_files(2);
    });
    // No reader came before this, so the first list is dropped without its function being called.
    cache.replace(plain_files(1));
    EXPECT_EQ(cache.files()->size(), 1u);
    EXPECT_FALSE(assembled);
}

TEST(ScanCache, FailedAssemblyIsTriedAgainByTheNextReader) {
    ScanCache cache;
    int calls = 0;
    cache.replace_later([&]() -> std::vector<FileEntry> {
        // Only the first call fails. The exception must reach the reader, and the function must be
        // kept for another try.
        if (++calls == 1) throw std::bad_alloc();
        return plain_files(2);
    });
    EXPECT_THROW(cache.files(), std::bad_alloc);
    EXPECT_EQ(cache.files()->size(), 2u);
    EXPECT_EQ(calls, 2);
}
