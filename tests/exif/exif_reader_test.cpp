/*
 * Writes hand-built image files to a temporary folder and compares what read_exif_date returns for
 * them. The fixtures make a TIFF block, a wrapper puts it in a container, and date_of stores the
 * bytes and reads them back. The tests tell three answers apart: rendered text such as a date, the
 * word unknown for a blank field, and no value when no date field can be reached. They go from
 * containers and HEIF layouts to the rules for the value, then to large and damaged input.
 */
#include <functional>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "exif/exif_fixtures.hpp"
#include "exif_reader/exif_date.hpp"
#include "support/temp_dir.hpp"

using namespace larkhold;
using namespace larkhold::testing;

namespace {

constexpr std::uint16_t kDateTime = 0x0132, kDateTimeOriginal = 0x9003;
// Nineteen blanks are as long as "2019:07:14 10:22:05"; the blank rule depends on that length.
const std::string kBlank(19, ' ');

// The file is named without an extension, so the container has to be recognised from its bytes.
std::optional<std::string> date_of(const std::string& bytes) {
    TempDir dir;
    write_file(dir / "image", bytes);
    return read_exif_date(dir / "image");
}

}  // namespace

TEST(ReadExifDate, FindsTheDateInEveryContainer) {
    struct Case {
        const char* name;
        std::function<std::string(const std::string&)> wrap;
    };
    // heif_file needs a lambda because its second parameter has a default, and defaults are lost
    // when a function is stored in std::function; it could not be called with the TIFF text alone.
    const Case cases[] = {{"jpeg", jpeg_file},
                          {"png", png_file},
                          {"webp", webp_file},
                          {"heif", [](const std::string& t) { return heif_file(t); }},
                          {"tiff", tiff_file}};
    for (const auto& c : cases) {
        EXPECT_EQ(date_of(c.wrap(date_original_block("2019:07:14 10:22:05"))), "2019:07:14 10:22:05") << c.name;
        EXPECT_EQ(date_of(c.wrap(date_time_block("2020:01:02 03:04:05"))), "2020:01:02 03:04:05") << c.name;
    }
}

TEST(ReadExifDate, FollowsEveryHeifItemLayout) {
    // The braces fill HeifLayout in order: iloc version, infe version, in_idat, two_extents. The
    // idat cases use iloc version 1 or 2, since version 0 cannot name a construction method.
    const struct {
        const char* what;
        HeifLayout layout;
    } cases[] = {
        {"iloc v1 in mdat", {1, 2, false, false}},   {"iloc v2, 32-bit item ids", {2, 3, false, false}},
        {"item in idat", {1, 2, true, false}},       {"two extents out of order", {0, 2, false, true}},
        {"two extents in idat", {2, 3, true, true}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(date_of(heif_file(date_original_block("2019:07:14 10:22:05"), c.layout)), "2019:07:14 10:22:05")
            << c.what;
}

// No time limit is set, so a reader that walks the extents shows up as a run that hardly ends, not
// as a failed check.
TEST(ReadExifDate, StepsOverOtherHeifItemsWithoutWalkingTheirExtents) {
    // Extents that take no bytes cost nothing to list: walking the 65.5
    // billion in this 10 MB file one by one kept the reader busy for minutes.
    EXPECT_EQ(date_of(heif_file_with_empty_items(date_original_block("2019:07:14 10:22:05"), 1'000'000)),
              "2019:07:14 10:22:05");
}

TEST(ReadExifDate, TakesTheFieldsValueByTheDateRules) {
    struct Case {
        const char* what;
        TiffSpec spec;
        // No value means that no usable field was found; "unknown" means that one was found but is
        // blank. Callers see different results, so the two must not be merged.
        std::optional<std::string> expected;
    };
    // Each spec lists byte order, IFD0, Exif IFD, then IFD1. In the quoted case the 12 bytes hold
    // five NULs: each ends one part, which gives two texts and three empty ones.
    const Case cases[] = {
        {"original wins over DateTime",
         {true,
          {ascii_field(kDateTime, "2001:01:01 01:01:01")},
          {ascii_field(kDateTimeOriginal, "2019:07:14 10:22:05")}},
         "2019:07:14 10:22:05"},
        {"big-endian structure",
         {false,
          {ascii_field(kDateTime, "2001:01:01 01:01:01")},
          {ascii_field(kDateTimeOriginal, "2019:07:14 10:22:05")}},
         "2019:07:14 10:22:05"},
        {"blank original does not fall back",
         {true, {ascii_field(kDateTime, "2001:01:01 01:01:01")}, {ascii_field(kDateTimeOriginal, kBlank)}},
         "unknown"},
        {"blank with colons", {true, {}, {ascii_field(kDateTimeOriginal, "    :  :     :  :  ")}}, "unknown"},
        {"blank DateTime", {true, {ascii_field(kDateTime, kBlank)}, {}}, "unknown"},
        {"zero date passes",
         {true, {}, {ascii_field(kDateTimeOriginal, "0000:00:00 00:00:00")}},
         "0000:00:00 00:00:00"},
        {"out-of-range numbers pass",
         {true, {}, {ascii_field(kDateTimeOriginal, "2019:13:45 99:99:99")}},
         "2019:13:45 99:99:99"},
        {"text after the date is dropped",
         {true, {}, {ascii_field(kDateTimeOriginal, "2019:07:14 10:22:05+02:00")}},
         "2019:07:14 10:22:05"},
        {"20 blanks are not a blank date",
         {true, {}, {ascii_field(kDateTimeOriginal, std::string(20, ' '))}},
         "\"" + std::string(20, ' ') + "\""},
        {"other text is quoted and escaped",
         {true, {}, {{kDateTimeOriginal, 2, 12, std::string("a\"b\\\0c\x01\xE9", 8) + std::string(4, '\0')}}},
         "\"a\\\"b\\\\\", \"c\\x01\\xe9\", \"\", \"\", \"\""},
        {"an empty text", {true, {}, {ascii_field(kDateTimeOriginal, "")}}, "\"\""},
        {"a number is rendered, never a date", {true, {}, {short_field(kDateTimeOriginal, 2019, true)}}, "2019"},
        {"DateTime only in the thumbnail's IFD",
         {true, {}, {}, {ascii_field(kDateTime, "2019:07:14 10:22:05")}},
         std::nullopt},
        {"original outside the Exif IFD",
         {true, {ascii_field(kDateTimeOriginal, "2019:07:14 10:22:05")}, {}},
         std::nullopt},
        {"no date fields", {true, {short_field(0x0112, 1, true)}, {short_field(0x9209, 0, true)}}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(date_of(jpeg_file(tiff_block(c.spec))), c.expected) << c.what;
}

TEST(ReadExifDate, FindsDataBeyondTheFirstReadBuffer) {
    // A large comment segment pushes the EXIF segment past the first 8 KiB.
    std::string jpeg = jpeg_file(date_original_block("2019:07:14 10:22:05"));
    std::string comment(20000, 'c');
    // Offset 2 is just behind the FF D8 start marker. The segment length counts its own two bytes:
    // 20000 + 2 = 20002, stored high byte first as 4E 22. The braces matter, as parentheses would
    // ask for a repeated character.
    jpeg.insert(2, "\xFF\xFE" +
                       std::string{static_cast<char>((comment.size() + 2) >> 8),
                                   static_cast<char>((comment.size() + 2) & 0xFF)} +
                       comment);
    EXPECT_EQ(date_of(jpeg), "2019:07:14 10:22:05");

    // In a TIFF file the Exif IFD may lie anywhere after a large value.
    TiffSpec spec{
        true, {ascii_field(0x010E, std::string(30000, 'd'))}, {ascii_field(kDateTimeOriginal, "2018:01:01 00:00:00")}};
    // The 30,000 letters belong to IFD0 and come before the Exif IFD, so its pointer leads far
    // into the file.
    EXPECT_EQ(date_of(tiff_file(tiff_block(spec))), "2018:01:01 00:00:00");
}

TEST(ReadExifDate, GivesNothingForMissingUnknownOrDamagedData) {
    const std::string good = date_original_block("2019:07:14 10:22:05");
    std::string bad_pointer = good;
    // The index skips the 8-byte header, the 2-byte entry count and the entry's tag, type and
    // count (8 bytes), then goes to the last of the four value bytes: 21. That byte is the highest
    // in little-endian order.
    bad_pointer[8 + 2 + 8 + 3] = '\x7F';  // the Exif IFD pointer's high byte: far past the end
    std::string truncated = jpeg_file(good);
    truncated.resize(truncated.size() / 2);
    // Texts with NUL bytes are given explicit lengths, or they would end at the first NUL. "ab" is
    // a separate literal because a and b are hex digits and would join the \x04 escape.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty file", ""},
        {"plain text", "2019:07:14 10:22:05 is when it was taken"},
        {"jpeg without exif", std::string("\xFF\xD8\xFF\xE0\x00\x04"
                                          "ab\xFF\xDA\x00\x02\xFF\xD9",
                                          14)},
        {"png without exif", "\x89PNG\r\n\x1a\n" + std::string("\0\0\0\0IEND\0\0\0\0", 12)},
        {"bad byte-order mark", jpeg_file("XX" + good.substr(2))},
        {"exif pointer out of range", jpeg_file(bad_pointer)},
        {"truncated segment", truncated},
        {"tiff header only", std::string("II*\0", 4)},
    };
    for (const auto& c : cases) EXPECT_EQ(date_of(c.bytes), std::nullopt) << c.what;

    TempDir dir;
    EXPECT_EQ(read_exif_date(dir / "missing.jpg"), std::nullopt);
    EXPECT_EQ(read_exif_date(dir.path()), std::nullopt);  // a folder
    // Opening a FIFO to read normally blocks until a writer comes, so a wrong reader hangs here.
    // The ASSERT matters: without the pipe, the next check would pass merely because the file is
    // missing.
    ASSERT_EQ(mkfifo((dir / "pipe.jpg").c_str(), 0600), 0);
    EXPECT_EQ(read_exif_date(dir / "pipe.jpg"), std::nullopt);  // no writer: must not wait for one
}
