// Writes the EXIF fuzzer's seed files into the folder named: the test
// fixtures' files in every container, both byte orders and each HEIF item
// layout the reader follows.
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "exif/exif_fixtures.hpp"

using namespace larkhold::testing;

// The folder must already exist: opening an output stream creates no directories, so a missing one
// ends the run with 1 at the first seed. A wrong argument count gives 2.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    constexpr std::uint16_t kDateTime = 0x0132, kDateTimeOriginal = 0x9003, kDescription = 0x010E;
    const std::string original = date_original_block("2019:07:14 10:22:05");
    // The flag passed to short_field repeats the block's own first flag, here and in the numeric
    // block below, so that the number and the block around it agree on byte order.
    const std::string both_big_endian = tiff_block({false,
                                                    {ascii_field(kDateTime, "2020:01:02 03:04:05")},
                                                    {ascii_field(kDateTimeOriginal, "2019:07:14 10:22:05")},
                                                    {short_field(kDateTime, 7, false)}});
    // The original date is stored as the number 2019 where the other blocks hold text, so a reader
    // meets a known tag with an unexpected type.
    const std::string numeric =
        tiff_block({true, {ascii_field(kDescription, "x")}, {short_field(kDateTimeOriginal, 2019, true)}});

    // The blank date is 19 spaces, exactly as long as "2019:07:14 10:22:05", so its length alone
    // does not give it away.
    std::vector<std::pair<std::string, std::string>> seeds = {
        {"date_time.tiff", tiff_file(date_time_block("2020:01:02 03:04:05"))},
        {"big_endian.tiff", tiff_file(both_big_endian)},
        {"numeric_date.jpg", jpeg_file(numeric)},
        {"blank_date.png", png_file(date_original_block(std::string(19, ' ')))},
    };
    // Two blocks in four containers give eight files.
    for (const auto& [name, tiff] : {std::pair{"original", original}, std::pair{"big_endian", both_big_endian}}) {
        seeds.emplace_back(std::string(name) + ".jpg", jpeg_file(tiff));
        seeds.emplace_back(std::string(name) + ".png", png_file(tiff));
        seeds.emplace_back(std::string(name) + ".webp", webp_file(tiff));
        seeds.emplace_back(std::string(name) + ".heic", heif_file(tiff));
    }
    // Names must differ from "original" and "big_endian", which also become .heic files: a
    // repeated name would overwrite the earlier seed. The values follow the names, as in
    // iloc2_infe3 with 2 and 3, then one flag for idat and one for two extents.
    const std::pair<const char*, HeifLayout> layouts[] = {
        {"iloc1", {1, 2, false, false}},      {"iloc2_infe3", {2, 3, false, false}},    {"idat", {1, 2, true, false}},
        {"two_extents", {0, 2, false, true}}, {"two_extents_idat", {2, 3, true, true}},
    };
    for (const auto& [name, layout] : layouts)
        seeds.emplace_back(std::string(name) + ".heic", heif_file(original, layout));

    for (const auto& [name, bytes] : seeds) {
        std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
        // Writes the string's full length, so zero bytes inside a seed do not cut it short.
        out << bytes;
        if (!out) {
            std::fprintf(stderr, "cannot write %s/%s\n", folder.c_str(), name.c_str());
            return 1;
        }
    }
    return 0;
}
