/*
 * Checks get_thumbnail, which turns a picture file into a JPEG data URL whose longer side meets a
 * given bound, or answers nothing when it cannot. The tests draw pictures with libvips, save them
 * under chosen names, and decode the returned URL back into pixels to check size, bands and
 * brightness. libvips must be started before a picture is drawn, which the fixture does once for
 * the suite. The last test goes through the command instead, where an unreadable picture becomes
 * null and a bad argument an error.
 */
#include <glib.h>
#include <vips/vips8>

#include <gtest/gtest.h>

#include "support/invoke.hpp"
#include "support/temp_dir.hpp"
#include "undo/thumbnail.hpp"

using namespace larkhold;
using larkhold::testing::Harness;
using larkhold::testing::TempDir;
using larkhold::testing::write_file;
using vips::VImage;

namespace {

// jpeg_of also uses its length to find where the base64 text begins.
constexpr std::string_view kPrefix = "data:image/jpeg;base64,";

class Thumbnails : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(VIPS_INIT("thumbnail_test"), 0); }

    // A w × h picture with a gradient, so that resampling shows.
    static VImage picture(int w, int h, int bands = 3) {
        // xyz gives each pixel its own coordinates, x in band 0 and y in band 1. Both are scaled
        // to 0..255 and averaged, so a 100 × 50 picture runs from 0 at the top left through 127.5
        // at the top right to 255 at the bottom right. The max() keeps a side of one pixel from
        // dividing by zero.
        VImage x = VImage::xyz(w, h);
        VImage g = (x[0] * (255.0 / std::max(w - 1, 1)) + x[1] * (255.0 / std::max(h - 1, 1))) / 2;
        std::vector<VImage> channels(static_cast<std::size_t>(bands), g);
        // With one channel reversed the picture is truly coloured, not three equal bands.
        if (bands >= 3) channels[1] = 255 - g;
        // The arithmetic above yields floating point bands; the savers are to get 8-bit ones.
        VImage out = VImage::bandjoin(channels).cast(VIPS_FORMAT_UCHAR);
        return out.copy(
            VImage::option()->set("interpretation", bands >= 3 ? VIPS_INTERPRETATION_sRGB : VIPS_INTERPRETATION_B_W));
    }

    // Copies the bytes out and gives up the caller's reference, so the blob must not be used
    // afterwards.
    static std::string bytes_of(VipsBlob* blob) {
        std::size_t n = 0;
        const void* data = vips_blob_get(blob, &n);
        std::string out(static_cast<const char*>(data), n);
        vips_area_unref(VIPS_AREA(blob));
        return out;
    }

    // The JPEG bytes inside a data URL.
    static std::string jpeg_of(const std::string& url) {
        EXPECT_EQ(url.substr(0, kPrefix.size()), kPrefix);
        gsize n = 0;
        // The decoded buffer belongs to the caller, hence g_free. The length comes from `n`, since
        // JPEG data contains zero bytes.
        guchar* raw = g_base64_decode(url.c_str() + kPrefix.size(), &n);
        std::string out(reinterpret_cast<char*>(raw), n);
        g_free(raw);
        return out;
    }

    static VImage decode(const std::string& url) {
        std::string jpeg = jpeg_of(url);
        // libvips neither copies the buffer nor decodes it until pixels are asked for. copy_memory
        // decodes it all now, while `jpeg` still exists; without it the returned image would read
        // a destroyed string.
        return VImage::new_from_buffer(jpeg.data(), jpeg.size(), "").copy_memory();
    }

    TempDir dir;
};

}  // namespace

TEST_F(Thumbnails, EachFormatFitsTheBound) {
    const VImage p = picture(100, 50);
    write_file(dir / "a.png", bytes_of(p.pngsave_buffer()));
    // The .apng and .jfif files hold plain PNG and JPEG data, and .JPG is in capitals: these check
    // that the extensions are accepted.
    write_file(dir / "a.apng", bytes_of(p.pngsave_buffer()));
    write_file(dir / "a.JPG", bytes_of(p.jpegsave_buffer()));
    write_file(dir / "a.jfif", bytes_of(p.jpegsave_buffer()));
    write_file(dir / "a.gif", bytes_of(p.gifsave_buffer()));
    write_file(dir / "a.webp", bytes_of(p.webpsave_buffer()));
    // BMP and ICO are written through ImageMagick, as libvips has no saver of its own for them.
    write_file(dir / "a.bmp", bytes_of(p.magicksave_buffer(VImage::option()->set("format", "bmp"))));
    write_file(dir / "a.ico", bytes_of(p.magicksave_buffer(VImage::option()->set("format", "ico"))));
    for (const char* name : {"a.png", "a.apng", "a.JPG", "a.jfif", "a.gif", "a.webp", "a.bmp", "a.ico"}) {
        SCOPED_TRACE(name);
        auto url = get_thumbnail(dir / name, 300);
        ASSERT_TRUE(url.has_value());
        VImage t = decode(*url);
        // The longer side sets the scale: 300 / 100 = 3, so 100 × 50 becomes 300 × 150.
        EXPECT_EQ(t.width(), 300) << "small pictures are enlarged";
        EXPECT_EQ(t.height(), 150);
        EXPECT_EQ(t.bands(), 3);
        // The gradient survives: dark on the left, bright on the right.
        EXPECT_LT(t.getpoint(2, 75)[0] + 80, t.getpoint(297, 75)[0]);
    }
}

TEST_F(Thumbnails, SizesRoundHalfAwayFromZero) {
    struct Case {
        int w, h;
        std::uint32_t bound;
        int out_w, out_h;
    };
    // The longer side becomes the bound and the other follows. 400 × 300 in 30 gives a height of
    // 300 × 30 / 400 = 22.5, so 23, where rounding half to even would give 22. 1000 × 10 in 50
    // gives 0.5, so 1. A bound of 0 still answers one pixel each way.
    const Case cases[] = {
        {400, 300, 300, 300, 225}, {400, 300, 30, 30, 23}, {300, 400, 30, 23, 30},
        {1000, 10, 50, 50, 1},     {100, 50, 0, 1, 1},     {64, 64, 64, 64, 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " in " + std::to_string(c.bound));
        const std::string path = dir / ("p" + std::to_string(c.w) + "x" + std::to_string(c.h) + ".jpg");
        write_file(path, bytes_of(picture(c.w, c.h).jpegsave_buffer()));
        auto url = get_thumbnail(path, c.bound);
        ASSERT_TRUE(url.has_value());
        VImage t = decode(*url);
        EXPECT_EQ(t.width(), c.out_w);
        EXPECT_EQ(t.height(), c.out_h);
    }
}

TEST_F(Thumbnails, ExactBoundIsEncodedWithoutResampling) {
    const VImage p = picture(64, 64);
    write_file(dir / "exact.png", bytes_of(p.pngsave_buffer()));
    auto url = get_thumbnail(dir / "exact.png", 64);
    ASSERT_TRUE(url.has_value());
    // Compared byte for byte, so these options must stay equal to those get_thumbnail saves with.
    // PNG is lossless, so both sides start from the same pixels, and a resampling step or another
    // quality would show as a difference.
    const std::string direct =
        bytes_of(p.jpegsave_buffer(VImage::option()->set("Q", 75)->set("strip", true)->set("optimize_coding", false)));
    EXPECT_EQ(jpeg_of(*url), direct);
}

TEST_F(Thumbnails, AlphaIsDroppedNotBlended) {
    // Fully transparent pixels whose stored colour is dark red.
    VImage rgba = VImage::black(40, 40, VImage::option()->set("bands", 4))
                      .new_from_image({150, 20, 20, 0})
                      .cast(VIPS_FORMAT_UCHAR)
                      .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    write_file(dir / "clear.png", bytes_of(rgba.pngsave_buffer()));
    auto url = get_thumbnail(dir / "clear.png", 40);
    ASSERT_TRUE(url.has_value());
    // Blended over white, these pixels would come out near 255 in each band, and over black near
    // 0. The tolerance of 12 allows for JPEG loss.
    auto px = decode(*url).getpoint(20, 20);
    EXPECT_NEAR(px[0], 150, 12);
    EXPECT_NEAR(px[1], 20, 12);
    EXPECT_NEAR(px[2], 20, 12);

    // Grey with alpha, and 16-bit grey, stay one grey band.
    VImage grey16 = (picture(30, 30, 1).cast(VIPS_FORMAT_USHORT) * 257)
                        .cast(VIPS_FORMAT_USHORT)
                        .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_GREY16));
    // The factor 257 spreads 8-bit values over the whole 16-bit range: 255 × 257 = 65535.
    write_file(dir / "grey16.png", bytes_of(grey16.pngsave_buffer()));
    write_file(dir / "greya.png", bytes_of(picture(30, 30, 2).pngsave_buffer()));
    for (const char* name : {"grey16.png", "greya.png"}) {
        SCOPED_TRACE(name);
        auto grey = get_thumbnail(dir / name, 30);
        ASSERT_TRUE(grey.has_value());
        VImage t = decode(*grey);
        // A grey source gives a JPEG of one band; neither the alpha band nor a spread to RGB may
        // add to it.
        EXPECT_EQ(t.bands(), 1);
        EXPECT_GT(t.getpoint(29, 29)[0], 200) << "16-bit values are scaled, not clipped";
    }
}

TEST_F(Thumbnails, IconAnswersItsLargestPicture) {
    // Two PNG pictures in one icon: 16 × 16 dark, then 48 × 48 bright.
    auto png = [&](int side, double value) {
        // A square of one even grey, so that a single pixel tells which picture was used.
        return bytes_of(VImage::black(side, side, VImage::option()->set("bands", 3))
                            .new_from_image({value, value, value})
                            .cast(VIPS_FORMAT_UCHAR)
                            .pngsave_buffer());
    };
    const std::string small = png(16, 10), large = png(48, 240);
    // The low `n` bytes of `v`, least significant first, as the icon format stores numbers: le(32,
    // 2) is the bytes 32 and 0.
    auto le = [](std::uint32_t v, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
        return s;
    };
    // One directory entry of 1 + 1 + 2 + 2 + 2 + 4 + 4 = 16 bytes. The side must fit in one byte,
    // and `offset` counts from the start of the file.
    auto entry = [&](int side, const std::string& data, std::uint32_t offset) {
        return std::string(1, static_cast<char>(side)) + std::string(1, static_cast<char>(side)) +
               std::string(2, '\0') + le(1, 2) + le(32, 2) + le(static_cast<std::uint32_t>(data.size()), 4) +
               le(offset, 4);
    };
    // The pictures follow the 6-byte header and two 16-byte entries, so the first starts at byte
    // 38 and the second right after it.
    const std::uint32_t first = 6 + 2 * 16;
    std::string ico = le(0, 2) + le(1, 2) + le(2, 2) + entry(16, small, first) +
                      entry(48, large, first + static_cast<std::uint32_t>(small.size())) + small + large;
    write_file(dir / "two.ico", ico);
    auto url = get_thumbnail(dir / "two.ico", 48);
    ASSERT_TRUE(url.has_value());
    VImage t = decode(*url);
    EXPECT_EQ(t.width(), 48);
    // The width proves little, as the 16 × 16 picture would be enlarged to 48 too. The brightness
    // decides: about 10 from the small one, 240 from the large.
    EXPECT_GT(t.getpoint(24, 24)[0], 200);
}

TEST_F(Thumbnails, FailuresAnswerNull) {
    const std::string jpeg = bytes_of(picture(20, 20).jpegsave_buffer());
    const std::string png = bytes_of(picture(20, 20).pngsave_buffer());
    // The content must be of the kind the extension names: a sound JPEG called .png is refused,
    // and so is a bare PNG called .bmp or .ico.
    write_file(dir / "photo.png", jpeg);
    write_file(dir / "photo.bmp", png);
    write_file(dir / "photo.ico", png);
    write_file(dir / "photo.tiff", bytes_of(picture(20, 20).tiffsave_buffer()));
    write_file(dir / "photo", jpeg);
    // std::filesystem takes a name like ".jpg" as having no extension at all, so it fails as
    // "photo" does.
    write_file(dir / ".jpg", jpeg);
    write_file(dir / "cut.jpg", jpeg.substr(0, 40));
    write_file(dir / "empty.gif", "");
    write_file(dir / "empty.webp", "");
    larkhold::testing::make_dirs(dir / "folder.png");
    for (const char* name : {"photo.png", "photo.bmp", "photo.ico", "photo.tiff", "photo", ".jpg", "cut.jpg",
                             "empty.gif", "empty.webp", "folder.png", "missing.jpg"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(get_thumbnail(dir / name, 100).has_value());
    }
}

TEST_F(Thumbnails, TruncatedPicturesAnswerNullNotAPartlyDrawnOne) {
    const VImage p = picture(400, 300);
    const std::pair<const char*, std::string> files[] = {
        {"cut.png", bytes_of(p.pngsave_buffer())},
        {"cut.jpg", bytes_of(p.jpegsave_buffer())},
        {"cut.gif", bytes_of(p.gifsave_buffer())},
        {"cut.webp", bytes_of(p.webpsave_buffer())},
    };
    for (const auto& [name, bytes] : files) {
        write_file(dir / name, bytes.substr(0, bytes.size() * 3 / 5));  // the header and part of the pixels
        // Each bound is tried because libvips can decode at a reduced size by another route than
        // at full size, and a decoder may fill in missing rows instead of failing.
        for (std::uint32_t max_px : {100u, 300u, 400u, 800u}) {         // decoded at a reduced size, as is, enlarged
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(max_px));
            EXPECT_FALSE(get_thumbnail(dir / name, max_px).has_value());
        }
    }
}

TEST_F(Thumbnails, CommandAnswersADataUrlOrNull) {
    write_file(dir / "a.jpg", bytes_of(picture(20, 20).jpegsave_buffer()));
    Harness h;
    Json url = h.invoke_ok("get_thumbnail", Json{{"path", dir / "a.jpg"}, {"maxPx", 10}}.dump());
    ASSERT_TRUE(url.is_string());
    // Searching backwards from position 0 can match only at the very start, so 0 means that the
    // URL begins with the prefix.
    EXPECT_EQ(url.get<std::string>().rfind(kPrefix, 0), 0u);
    EXPECT_EQ(h.invoke("get_thumbnail", Json{{"path", dir / "none.jpg"}, {"maxPx", 10}}.dump()).text, "null");
    // No bound, the name in the wrong spelling, a negative number, a fraction. Each is an error
    // naming `maxPx`, not the null that a missing picture gets.
    for (const char* args : {R"({"path":"/a.jpg"})", R"({"path":"/a.jpg","max_px":10})",
                             R"({"path":"/a.jpg","maxPx":-1})", R"({"path":"/a.jpg","maxPx":1.5})"}) {
        SCOPED_TRACE(args);
        Answer a = h.invoke("get_thumbnail", args);
        EXPECT_FALSE(a.ok);
        EXPECT_NE(a.text.find("invalid args `maxPx` for command `get_thumbnail`"), std::string::npos) << a.text;
    }
}
