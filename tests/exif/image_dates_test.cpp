/*
 * Checks how file times become EXIF-style text and how the get_image_dates command answers from
 * the scan cache. Most tests put made-up records in the cache, invoke the command through a
 * harness and compare the JSON answer and the recorded progress events; one fills the cache by a
 * real scan instead. The cache must be filled before the command runs, because the command takes
 * its list of images from there and goes to the disk for the EXIF data.
 */
#include <gtest/gtest.h>

#include "exif/exif_fixtures.hpp"
#include "exif_reader/exif_time.hpp"
#include "support/invoke.hpp"
#include "support/temp_dir.hpp"

using namespace larkhold;
using namespace larkhold::testing;

namespace {

// The size is made up and does not match the files written by the tests, so a 123 in an answer
// shows that it came from the cache. A path without a slash becomes the name whole, since npos + 1
// is 0.
FileEntry entry(const std::string& path, const std::string& category, std::int64_t modified) {
    FileEntry e;
    e.path = path;
    e.name = path.substr(path.rfind('/') + 1);
    e.size = 123;
    e.category = category;
    e.modified = modified;
    return e;
}

// Payloads stay raw JSON text in the order sent, so the tests also check key order and spacing.
std::vector<std::string> progress_events(const HeadlessApp& app) {
    std::vector<std::string> out;
    for (const auto& [name, payload] : app.events())
        if (name == "exif_progress") out.push_back(payload);
    return out;
}

}  // namespace

TEST(FallbackDate, FormatsSecondsAsUtcCalendarTime) {
    // Times before 1970 must round down to the day: -1 is second 86,399 of the day before, hence
    // 23:59:59. The limits are tested on both sides, and the two extreme integers must give an
    // empty text too.
    const struct {
        std::int64_t seconds;
        const char* text;
    } cases[] = {
        {0, "1970:01:01 00:00:00"},
        {1563099725, "2019:07:14 10:22:05"},
        {951868799, "2000:02:29 23:59:59"},
        {-1, "1969:12:31 23:59:59"},
        {-62167219200, "0000:01:01 00:00:00"},
        {253402300799, "9999:12:31 23:59:59"},
        {253402300800, ""},  // year 10000 has no four-digit form
        {-62167219201, ""},  // year -1
        {INT64_MAX, ""},
        {INT64_MIN, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(exif::format_exif_time(c.seconds), c.text) << c.seconds;
}

TEST(GetImageDates, DatesTheCachedImagesOnly) {
    TempDir dir;
    write_file(dir / "a.jpg", jpeg_file(date_original_block("2019:07:14 10:22:05")));
    write_file(dir / "b.png", "not really a picture");
    write_file(dir / "c.txt", jpeg_file(date_original_block("2001:01:01 00:00:00")));
    Harness h;
    // Three of the five records are answered, in cache order. A file that is gone or has no EXIF
    // stays in the list with a null exif_date, and its fallback date still comes from the cached
    // time.
    h.cache.replace({
        entry(dir / "a.jpg", "image", 1563099725), entry(dir / "b.png", "image", 0),
        entry(dir / "c.txt", "document", 5),   // EXIF in a non-image is not read
        entry(dir / "d.JPG", "Image", 5),      // the category must match exactly
        entry(dir / "gone.jpg", "image", -1),  // deleted since the scan
    });
    auto answer = h.invoke("get_image_dates");
    ASSERT_TRUE(answer.ok) << answer.text;
    // The / operator binds tighter than +, so each path is joined to the folder before it is added
    // to the text.
    EXPECT_EQ(answer.text, "[{\"path\":\"" + dir / "a.jpg" +
                               "\",\"name\":\"a.jpg\",\"size\":123,\"exif_date\":\"2019:07:14 10:22:05\","
                               "\"fallback_date\":\"2019:07:14 10:22:05\",\"has_exif\":true},"
                               "{\"path\":\"" +
                               dir / "b.png" +
                               "\",\"name\":\"b.png\",\"size\":123,\"exif_date\":null,"
                               "\"fallback_date\":\"1970:01:01 00:00:00\",\"has_exif\":false},"
                               "{\"path\":\"" +
                               dir / "gone.jpg" +
                               "\",\"name\":\"gone.jpg\",\"size\":123,\"exif_date\":null,"
                               "\"fallback_date\":\"1969:12:31 23:59:59\",\"has_exif\":false}]");
    // The total counts the three images, not the five cached records.
    EXPECT_EQ(progress_events(h.app), std::vector<std::string>{"{\"processed\":3,\"total\":3}"});
}

TEST(GetImageDates, DatesTheImagesOfARealScan) {
    TempDir dir;
    write_file(dir / "trip/IMG_1.JPG", jpeg_file(date_original_block("2019:07:14 10:22:05")));
    write_file(dir / "trip/notes.txt", jpeg_file(date_original_block("2001:01:01 00:00:00")));
    // Set after the file is written, because writing would give it the current time again.
    set_mtime(dir / "trip/IMG_1.JPG", 1563099725);
    Harness h;
    Json scan_args = {
        {"path", dir.path()},
        {"opts",
         {{"skip_system", true}, {"skip_hidden", true}, {"skip_temp", true}, {"extra_exclude", Json::array()}}}};
    h.invoke_ok("scan_directory", scan_args.dump());
    auto dates = h.invoke_ok("get_image_dates");
    // The upper-case extension has to count as an image in the scan, while the text file stays out
    // in spite of its EXIF data. The size is asserted before dates[0] is used.
    ASSERT_EQ(dates.size(), 1u) << dates.dump();
    EXPECT_EQ(dates[0]["name"], "IMG_1.JPG");
    EXPECT_EQ(dates[0]["exif_date"], "2019:07:14 10:22:05");
    EXPECT_EQ(dates[0]["fallback_date"], "2019:07:14 10:22:05");
}

TEST(GetImageDates, NoScanOrNoImagesAnswersAnEmptyListWithoutEvents) {
    Harness h;
    EXPECT_EQ(h.invoke("get_image_dates").text, "[]");
    h.cache.replace({entry("/nowhere/a.txt", "document", 0)});
    EXPECT_EQ(h.invoke("get_image_dates").text, "[]");
    // With nothing to read there is not even a closing event of 0 out of 0.
    EXPECT_TRUE(h.app.events().empty());
}

TEST(GetImageDates, SendsProgressAboutAHundredTimes) {
    // The numbers fit a step of total / 100, rounded down but at least 50, plus a closing event at
    // the total. 5099 gives step 50: 101 multiples up to 5050, then 5099, so 102 events. 12345
    // gives step 123: 100 multiples up to 12300, then the last.
    const struct {
        std::size_t total;
        std::vector<std::uint64_t> first;  // the first events' `processed`
        std::vector<std::uint64_t> last;   // and the last ones'
        std::size_t count;
    } cases[] = {
        {10, {10}, {10}, 1},
        {120, {50, 100, 120}, {120}, 3},
        {5099, {50, 100}, {5050, 5099}, 102},
        {12345, {123, 246}, {12300, 12345}, 101},
    };
    for (const auto& c : cases) {
        Harness h;
        // The path does not exist, so there is nothing to decode; images that cannot be read still
        // count as processed.
        std::vector<FileEntry> files(c.total, entry("/nowhere/x.jpg", "image", 0));
        h.cache.replace(files);
        ASSERT_TRUE(h.invoke("get_image_dates").ok);
        const auto events = progress_events(h.app);
        // Must stop the test on a mismatch, as the loops below index into events and the
        // subtraction from its size would wrap around if it were too short.
        ASSERT_EQ(events.size(), c.count) << c.total;
        auto payload = [&](std::uint64_t n) {
            return "{\"processed\":" + std::to_string(n) + ",\"total\":" + std::to_string(c.total) + "}";
        };
        for (std::size_t i = 0; i < c.first.size(); ++i) EXPECT_EQ(events[i], payload(c.first[i])) << c.total;
        for (std::size_t i = 0; i < c.last.size(); ++i)
            EXPECT_EQ(events[events.size() - c.last.size() + i], payload(c.last[i])) << c.total;
    }
}
