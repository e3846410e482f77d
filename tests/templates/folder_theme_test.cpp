/*
 * Tests folder themes from the bytes of the icon file up to the command that writes it into a
 * folder. The drawing tests decode the icon with Picture and compare single pixels or count
 * coloured ones. The command tests send JSON through a Harness, then look at the folder's files,
 * attributes and error texts. Those that need a special file system mount one inside a TempDir and
 * skip when the mount is refused.
 */
#include <fcntl.h>
#include <linux/msdos_fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <cairo.h>
#include <gtest/gtest.h>

#include "platform/fat_attributes.hpp"
#include "platform/windows_volumes.hpp"
#include "support/invoke.hpp"
#include "support/loop_mount.hpp"
#include "support/temp_dir.hpp"
#include "support/tmpfs_mount.hpp"
#include "templates/folder_theme.hpp"

using namespace larkhold;
using larkhold::testing::Harness;
using larkhold::testing::read_file;
using larkhold::testing::TempDir;
using larkhold::testing::TmpfsMount;
using larkhold::testing::write_file;

namespace {

// Folder themes also set GIO metadata; keep it away from the user's desktop.
const bool local_vfs_only = setenv("GIO_USE_VFS", "local", 1) == 0;

Bytes file_bytes(const std::string& path) {
    std::string text = read_file(path);
    return Bytes(text.begin(), text.end());
}

// The drawn icon's picture, decoded from the PNG inside the ICO bytes.
class Picture {
public:
    // The PNG starts after 22 bytes: a 6-byte header and one 16-byte image entry. The ICO must be
    // at least that long, or the range is invalid.
    explicit Picture(const Bytes& ico) : png_(ico.begin() + 22, ico.end()) {
        // Cairo calls read_chunk during this call. It uses png_ and pos_, which are already set up
        // because members are initialised before the constructor's body runs.
        surface_ = cairo_image_surface_create_from_png_stream(read_chunk, this);
    }
    ~Picture() { cairo_surface_destroy(surface_); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // Cairo reports a failed decode through the surface's status and not with a null pointer, so
    // check this before reading pixels.
    bool ok() const { return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS; }
    int width() const { return cairo_image_surface_get_width(surface_); }
    int height() const { return cairo_image_surface_get_height(surface_); }

    // The stride is in bytes, so the row is found before the cast to 32-bit pixels. Red lies in
    // bits 16 to 23, green and blue below it: 0xff1a73e8 gives {26, 115, 232}. Colours are stored
    // multiplied by alpha, so they read true for opaque pixels. The coordinates are not checked.
    Rgb at(int x, int y) const {
        const auto* row = cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
        std::uint32_t px = reinterpret_cast<const std::uint32_t*>(row)[x];
        return {static_cast<std::uint8_t>(px >> 16), static_cast<std::uint8_t>(px >> 8), static_cast<std::uint8_t>(px)};
    }
    std::uint8_t alpha(int x, int y) const {
        const auto* row = cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
        return static_cast<std::uint8_t>(reinterpret_cast<const std::uint32_t*>(row)[x] >> 24);
    }

private:
    static cairo_status_t read_chunk(void* self, unsigned char* data, unsigned int length) {
        auto* p = static_cast<Picture*>(self);
        // Cairo wants exactly `length` bytes, so a PNG that is cut short ends in an error and not
        // in a partly filled buffer.
        if (p->pos_ + length > p->png_.size()) return CAIRO_STATUS_READ_ERROR;
        std::copy_n(p->png_.begin() + static_cast<std::ptrdiff_t>(p->pos_), length, data);
        p->pos_ += length;
        return CAIRO_STATUS_SUCCESS;
    }

    Bytes png_;
    std::size_t pos_ = 0;
    cairo_surface_t* surface_ = nullptr;
};

// Pixels of strong colour (not a shade of grey) inside the emoji's area.
int coloured_pixels(const Picture& p) {
    int count = 0;
    // The area covers x 25 to 230 and y 113 to 235, which leaves out the tab and most of the
    // background.
    for (int y = 113; y < 236; ++y)
        for (int x = 25; x < 231; ++x) {
            Rgb c = p.at(x, y);
            int hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
            // The spread between the strongest and weakest channel is 0 for a pure grey and 206
            // for #1a73e8 (232 - 26). The margin of 40 keeps faintly tinted edge pixels out of the
            // count.
            if (hi - lo > 40) ++count;
        }
    return count;
}

// The colour expected wherever the folder shape does not cover the picture.
constexpr Rgb grey{16, 16, 16};

// The empty pngBytes make the command draw the icon itself.
std::string theme_args(const std::string& path) {
    return Json{{"path", path}, {"emoji", "x"}, {"color", "#1a73e8"}, {"pngBytes", Json::array()}}.dump();
}

// The bytes need not be a real PNG, since they are wrapped without being decoded.
std::string png_theme_args(const std::string& path, const Bytes& png) {
    return Json{{"path", path}, {"emoji", ""}, {"color", "#1a73e8"}, {"pngBytes", png}}.dump();
}

std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    // A directory is read in no fixed order, so the names are sorted to be comparable with a
    // literal list. Dot files are included, which is how a leftover temporary file would show up.
    std::sort(names.begin(), names.end());
    return names;
}

// The process id of a process that has ended.
pid_t ended_process() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    // The child has been waited for by now, so its id belongs to no process, not even a zombie,
    // until the system hands it out again.
    return child;
}

// Fills the file system that holds `folder` until no block is left.
void fill_up(const std::string& folder) {
    const std::string filler = folder + "/filler";
    int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    // Blocks of 64 KiB fill the disk in few calls. A write that finds less room stores what fits,
    // and the loop goes on until a write stores nothing.
    const std::string block(1 << 16, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    ::close(fd);
    struct statvfs fs {};
    // The loop would also stop on some other write error, so the free block count is checked as
    // well. A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_EQ(::statvfs(folder.c_str(), &fs), 0);
    ASSERT_EQ(fs.f_bavail, 0u) << "the file system is not full";
}

// The read-only, hidden and system bits of an item on a FAT mount (the
// folder and archive bits are the kernel's); all ones when unreadable.
std::uint32_t fat_attributes_of(const std::string& path) {
    std::uint32_t bits = 0xffffffff;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        // The value is reset because a failed call gives no usable bits. After the mask below, a
        // failure reads as all three bits set, a combination that no test here expects.
        if (::ioctl(fd, FAT_IOCTL_GET_ATTRIBUTES, &bits) != 0) bits = 0xffffffff;
        ::close(fd);
    }
    return bits & (ATTR_RO | ATTR_HIDDEN | ATTR_SYS);
}

}  // namespace

TEST(FolderTheme, IcoWrapsThePngUnchanged) {
    // Six bytes that are not a complete PNG will do, as the wrapper copies them without parsing.
    // They give the length 6 below, and the offset 22 is the 6-byte header plus the 16-byte entry.
    const Bytes png = {0x89, 'P', 'N', 'G', 0x00, 0xff};
    const Bytes expected = {0,    0,   1,   0,   1,    0,  // reserved, icon, one image
                            0,    0,   0,   0,             // 256 x 256, no palette, reserved
                            1,    0,   32,  0,             // planes, bits per pixel
                            6,    0,   0,   0,             // length
                            22,   0,   0,   0,             // offset
                            0x89, 'P', 'N', 'G', 0x00, 0xff};
    EXPECT_EQ(wrap_png_as_ico(png), expected);
    // The second argument goes into the colour planes field, bytes 10 and 11, which holds 1 when
    // the argument is left out.
    Bytes drawn_header = wrap_png_as_ico(png, 0);
    EXPECT_EQ(drawn_header[10], 0);
    EXPECT_EQ(drawn_header[11], 0);
}

TEST(FolderTheme, ColourTextsAndShades) {
    struct Case {
        const char* text;
        Rgb colour;
    };
    // There are two fallbacks. Text that is not six bytes long after its leading # signs gives
    // {100, 149, 237} as a whole; six bytes with an unreadable pair give 128 in that channel and
    // leave the others alone.
    const Case cases[] = {
        {"#1a73e8", {26, 115, 232}},
        {"1A73E8", {26, 115, 232}},
        {"###1a73e8", {26, 115, 232}},
        {"#abc", {100, 149, 237}},  // short forms are not expanded
        {"", {100, 149, 237}},
        {"#1a7xe8", {26, 128, 232}},                     // one bad pair spoils only its channel
        {"#+a+b+c", {10, 11, 12}},                       // a sign and one digit still reads
        {"#\xc3\xa9\xc3\xa9\xc3\xa9", {128, 128, 128}},  // six bytes, no digits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_folder_color(c.text), c.colour);
    }
    const Rgb base{100, 149, 237};
    // Each channel is multiplied by 0.52 and cut off, not rounded: 149 gives 77.48, so 77, and 255
    // gives 132.6, so 132.
    EXPECT_EQ(dark_shade(base), (Rgb{52, 77, 123}));
    // The values fit a step of 28 % towards 255, cut off in the same way: 100 + 0.28 x 155 = 143.4
    // gives 143, and 149 + 0.28 x 106 = 178.68 gives 178.
    EXPECT_EQ(light_shade(base), (Rgb{143, 178, 242}));
    EXPECT_EQ(dark_shade(Rgb{225, 0, 255}), (Rgb{116, 0, 132}));  // 225 x 0.52 falls just short of 117
}

TEST(FolderTheme, DrawnIconHasTheFolderShape) {
    Bytes ico = draw_folder_icon(std::nullopt, "#1a73e8");
    ASSERT_GT(ico.size(), 22u);
    EXPECT_EQ(ico[10], 0) << "drawn icons carry 0 colour planes";
    // The length is stored lowest byte first. The top byte is cast before the shift because a
    // value of 128 or more would not fit a signed int.
    std::uint32_t length = ico[14] | ico[15] << 8 | ico[16] << 16 | static_cast<std::uint32_t>(ico[17]) << 24;
    EXPECT_EQ(length, ico.size() - 22);
    // The entry says 32 bits per pixel: the PNG's header must say 8-bit RGBA.
    ASSERT_GT(ico.size(), 22u + 26u);
    // A PNG opens with an 8-byte signature and a 4-byte chunk length, so the chunk's name is at
    // 12. Its data starts at 16 with width and height, four bytes each, which puts the bit depth
    // at 24 and the colour type at 25.
    EXPECT_EQ(std::string(ico.begin() + 22 + 12, ico.begin() + 22 + 16), "IHDR");
    EXPECT_EQ(ico[22 + 24], 8) << "bit depth";
    EXPECT_EQ(ico[22 + 25], 6) << "colour type RGBA";
    Picture p(ico);
    // These checks stop the test on failure, since the pixel reads below have no bounds check of
    // their own.
    ASSERT_TRUE(p.ok());
    ASSERT_EQ(p.width(), 256);
    ASSERT_EQ(p.height(), 256);

    const Rgb front{26, 115, 232};
    const Rgb dark = dark_shade(front), light = light_shade(front);
    struct Point {
        int x, y;
        Rgb colour;
        const char* what;
    };
    // Many points sit in pairs on both sides of an edge, so a shape that is off by one pixel
    // fails. The front still has its colour at x = 230 and is gone at 231; the highlight starts at
    // x = 27, not 26.
    const Point points[] = {
        {0, 0, grey, "background corner"},
        {255, 255, grey, "background corner"},
        {25, 230, grey, "outside the front's rounded corner"},
        {25, 25, grey, "outside the tab's rounded corner"},
        {60, 40, dark, "tab"},
        {131, 61, dark, "tab's lower part squares its corner"},
        {132, 50, grey, "right of the tab"},
        {150, 70, dark, "back, above the front"},
        {128, 200, front, "front"},
        {25, 150, front, "front's left edge is included"},
        {230, 150, front, "front's last column"},
        {231, 150, grey, "front's right edge is excluded"},
        {128, 231, grey, "front's bottom edge is excluded"},
        {128, 100, light, "highlight band"},
        {27, 80, light, "highlight's top left"},
        {26, 100, front, "left of the highlight"},
        {229, 100, front, "right of the highlight"},
        {128, 129, front, "below the highlight"},
    };
    for (const auto& pt : points) {
        SCOPED_TRACE(pt.what);
        EXPECT_EQ(p.at(pt.x, pt.y), pt.colour) << pt.x << "," << pt.y;
        // The background is opaque too; the icon has no transparent part at any of these points.
        EXPECT_EQ(p.alpha(pt.x, pt.y), 255);
    }
}

TEST(FolderTheme, EmojiAddsColouredPixelsCentredOnTheFront) {
    // A grey folder, so any strong colour comes from the emoji.
    Picture plain(draw_folder_icon(std::nullopt, "#808080"));
    Picture with_emoji(draw_folder_icon("\xf0\x9f\x8d\x8e", "#808080"));  // red apple
    ASSERT_TRUE(plain.ok() && with_emoji.ok());
    // The plain folder has to count zero, or the pixels counted in the other picture could not be
    // put down to the emoji.
    EXPECT_EQ(coloured_pixels(plain), 0);
    EXPECT_GT(coloured_pixels(with_emoji), 1000);

    // The bounds start inside out, so the first pixel that differs sets all four. They end up as
    // the smallest box around what the emoji changed.
    int left = 256, right = -1, top = 256, bottom = -1;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            if (!(plain.at(x, y) == with_emoji.at(x, y))) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    // The expected centre is the middle of the area coloured_pixels() scans: (25 + 231) / 2 = 128
    // across and (113 + 236) / 2 = 174.5 down. The tolerance of 4 pixels allows for a glyph that
    // does not fill its box evenly.
    EXPECT_NEAR((left + right) / 2.0, 128, 4);
    EXPECT_NEAR((top + bottom) / 2.0, 174.5, 4);
    EXPECT_EQ(with_emoji.at(0, 0), grey);
}

TEST(FolderTheme, StyleDecidesWhetherTheEmojiIsDrawn) {
    struct Case {
        const char* style;
        bool emoji_drawn;
    };
    // The style is compared exactly: "Emoji" with a capital draws none, just like the other
    // styles.
    const Case cases[] = {{"emoji", true}, {"Emoji", false}, {"icon-only", false}, {"color", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        // A new folder for each case, so an icon left by the case before cannot pass for this
        // one's.
        TempDir dir;
        apply_drawn_folder_theme(dir.path(), c.style, "\xf0\x9f\x8d\x8e", "#808080");
        Picture p(file_bytes(dir / ".folder_icon.ico"));
        ASSERT_TRUE(p.ok());
        EXPECT_EQ(coloured_pixels(p) > 0, c.emoji_drawn);
    }
}

TEST(FolderTheme, CommandWritesTheIconAndNoWindowsFileOnALinuxFileSystem) {
    TempDir dir;
    // The mode is kept from before the first theme, to be compared after the second.
    struct stat before {};
    ASSERT_EQ(::stat(dir.path().c_str(), &before), 0);
    Harness h;
    EXPECT_EQ(h.invoke_ok("apply_folder_theme",
                          R"({"path":")" + dir.path() + R"(","emoji":"","color":"#1a73e8","pngBytes":[1,2,3]})"),
              Json(nullptr));
    // The three bytes are no PNG, yet they arrive unchanged behind the header: given bytes are not
    // decoded or drawn again.
    EXPECT_EQ(file_bytes(dir / ".folder_icon.ico"), wrap_png_as_ico({1, 2, 3}));
    EXPECT_FALSE(larkhold::testing::exists(dir / "desktop.ini"));  // nothing here reads it

    // A second theme replaces the icon; empty bytes draw it. What a crashed
    // write left beside the icon goes with it.
    const std::string left_by_a_crash = dir / ("..folder_icon.ico.tmp-" + std::to_string(ended_process()) + "-0");
    write_file(left_by_a_crash, "part of an icon");
    h.invoke_ok("apply_folder_theme", R"({"path":")" + dir.path() + R"(","emoji":"","color":"#1a73e8","pngBytes":[]})");
    // An empty emoji must give the same bytes as no emoji at all. The comparison also relies on
    // drawing being repeatable.
    EXPECT_EQ(file_bytes(dir / ".folder_icon.ico"), draw_folder_icon(std::nullopt, "#1a73e8"));
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{".folder_icon.ico"});
    struct stat icon {};
    ASSERT_EQ(::stat((dir / ".folder_icon.ico").c_str(), &icon), 0);
    // umask can be read only by setting it, so it is set to 0 and put back at once. With the
    // common 022 the expected mode below is 0644.
    const mode_t umask_now = ::umask(0);
    ::umask(umask_now);
    EXPECT_EQ(icon.st_mode & 07777, 0666 & ~umask_now) << "made as any new file is";

    // Never made read-only on Linux: the user can still add files.
    struct stat after {};
    ASSERT_EQ(::stat(dir.path().c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
}

TEST(FolderTheme, WindowsFilesOnlyOnFileSystemsWindowsReads) {
    struct Case {
        const char* type;
        bool windows_reads;
    };
    // Names must match in full and in case, so "VFAT" and "vfat2" are refused, and an unknown or
    // empty type counts as one Windows does not read.
    const Case cases[] = {
        {"vfat", true},    {"msdos", true},       {"exfat", true}, {"ntfs", true},   {"ntfs3", true},
        {"fuseblk", true},  // ntfs-3g, exfat-fuse
        {"ext4", false},   {"btrfs", false},      {"xfs", false},  {"tmpfs", false}, {"overlay", false},
        {"nfs4", false},   {"fuse.sshfs", false}, {"VFAT", false}, {"vfat2", false}, {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::windows_reads_file_system(c.type), c.windows_reads) << c.type;
    TempDir dir;
    // This looks up a real folder, so it expects the system's temporary folder not to be on FAT,
    // exFAT or NTFS.
    EXPECT_FALSE(platform::on_windows_file_system(dir.path()));
    EXPECT_FALSE(platform::on_windows_file_system(dir / "missing"));
}

TEST(FolderTheme, SettingsFileNamesTheIconWithWindowsLineEnds) {
    // The folder's path goes in as it was given, and every line, the last included, ends in \r\n.
    EXPECT_EQ(desktop_ini_text("/media/me/STICK/Photos"),
              "[.ShellClassInfo]\r\nIconResource=/media/me/STICK/Photos/.folder_icon.ico,0\r\nConfirmFileOp=0\r\n");
}

TEST(FolderTheme, UsbStickGetsTheSettingsFileAndAttributes) {
    TempDir dir;
    // Declared after `dir` and so destroyed before it: the mount object goes while its folder
    // still exists.
    larkhold::testing::LoopMount stick(dir / "stick", "vfat");
    if (!stick.mounted()) GTEST_SKIP() << stick.reason();
    const std::string folder = dir / "stick/Photos";
    larkhold::testing::make_dirs(folder);
    Harness h;
    EXPECT_EQ(h.invoke_ok("apply_folder_theme", theme_args(folder)), Json(nullptr));
    EXPECT_EQ(read_file(folder + "/desktop.ini"), desktop_ini_text(folder));
    EXPECT_EQ(fat_attributes_of(folder + "/desktop.ini"), platform::fat_hidden | platform::fat_system);
    EXPECT_EQ(fat_attributes_of(folder + "/.folder_icon.ico"), platform::fat_hidden);
    // The folder is marked as well as its files, but with read-only and system and not with
    // hidden.
    EXPECT_EQ(fat_attributes_of(folder), platform::fat_read_only | platform::fat_system);

    // A second theme replaces both files in the folder the first one marked
    // read-only, and sets their attributes again.
    write_file(folder + "/desktop.ini", "[.ShellClassInfo]\r\nIconResource=elsewhere.ico,0\r\n");
    // The settings file was given other text just above, and this icon differs from the drawn one,
    // so the checks below fail if either old file survives.
    EXPECT_EQ(h.invoke_ok("apply_folder_theme", png_theme_args(folder, {1, 2, 3})), Json(nullptr));
    EXPECT_EQ(file_bytes(folder + "/.folder_icon.ico"), wrap_png_as_ico({1, 2, 3}));
    EXPECT_EQ(read_file(folder + "/desktop.ini"), desktop_ini_text(folder));
    EXPECT_EQ(names_in(folder), (std::vector<std::string>{".folder_icon.ico", "desktop.ini"}));
    EXPECT_EQ(fat_attributes_of(folder + "/desktop.ini"), platform::fat_hidden | platform::fat_system);
    EXPECT_EQ(fat_attributes_of(folder + "/.folder_icon.ico"), platform::fat_hidden);
    EXPECT_EQ(fat_attributes_of(folder), platform::fat_read_only | platform::fat_system);

    // There the settings file is part of the theme: one that cannot be
    // written fails it. The icon written before it is hidden all the same.
    larkhold::testing::make_dirs(dir / "stick/half/desktop.ini");
    // A folder stands where desktop.ini should go, which blocks that write but not the icon's.
    Answer a = h.invoke("apply_folder_theme", theme_args(dir / "stick/half"));
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.text, dir / "stick/half/desktop.ini: Is a directory (os error 21)");
    EXPECT_EQ(fat_attributes_of(dir / "stick/half/.folder_icon.ico"), platform::fat_hidden);
}

TEST(FolderTheme, ThemeThatCannotBeWrittenRejectsWithTheReason) {
    TempDir dir;
    Harness h;
    write_file(dir / "file", "a file, not a folder");
    larkhold::testing::make_dirs(dir / "half/.folder_icon.ico");
    // Each path fails at the icon file for its own reason, and the answer must name that file and
    // the system's error: 2 for a missing folder, 20 for a file used as a folder, 21 for a folder
    // in the icon's place.
    const struct {
        const char* what;
        std::string path;
        std::string error;
    } cases[] = {
        {"vanished folder", dir / "missing", dir / "missing/.folder_icon.ico: No such file or directory (os error 2)"},
        {"not a folder", dir / "file", dir / "file/.folder_icon.ico: Not a directory (os error 20)"},
        {"icon file blocked", dir / "half", dir / "half/.folder_icon.ico: Is a directory (os error 21)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Answer a = h.invoke("apply_folder_theme", theme_args(c.path));
        EXPECT_FALSE(a.ok);
        EXPECT_EQ(a.text, c.error);
    }
    // The failed theme must not have created the missing folder on the way.
    EXPECT_FALSE(larkhold::testing::exists(dir / "missing"));
    // The same harness still themes a good folder after three failures.
    EXPECT_EQ(h.invoke_ok("apply_folder_theme", theme_args(dir.path())), Json(nullptr));
}

TEST(FolderTheme, ReadOnlyFolderRejectsEvenForRoot) {
    TempDir dir;
    // A read-only mount refuses root as well, where permission bits would not. Being declared
    // after `dir`, it is unmounted before the temporary folder is removed.
    TmpfsMount read_only(dir / "ro", TmpfsMount::Access::read_only);
    if (!read_only.mounted()) GTEST_SKIP() << read_only.reason();
    Harness h;
    Answer a = h.invoke("apply_folder_theme", theme_args(dir / "ro"));
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.text, dir / "ro/.folder_icon.ico: Read-only file system (os error 30)");
}

// A larger icon on a full disk fails without taking the old one with it.
TEST(FolderTheme, FullDiskLeavesTheOldIconWhole) {
    TempDir dir;
    // One megabyte keeps the filling quick and confines the full disk to this mount.
    TmpfsMount small(dir / "small", TmpfsMount::Access::read_write, "1m");
    if (!small.mounted()) GTEST_SKIP() << small.reason();
    const std::string folder = small.path() + "/Photos";
    larkhold::testing::make_dirs(folder);
    Harness h;
    EXPECT_EQ(h.invoke_ok("apply_folder_theme", png_theme_args(folder, Bytes(100, 1))), Json(nullptr));
    // Read before the disk is filled, as the copy to compare with after the failed write.
    const Bytes old_icon = file_bytes(folder + "/.folder_icon.ico");
    fill_up(small.path());

    // With its header the new icon takes 10270 bytes against 122 for the old one. Writing straight
    // over the old file would cut it off before the lack of space shows, which the comparison
    // below would catch.
    Answer a = h.invoke("apply_folder_theme", png_theme_args(folder, Bytes(10248, 7)));
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.text, folder + "/.folder_icon.ico: No space left on device (os error 28)");
    EXPECT_EQ(file_bytes(folder + "/.folder_icon.ico"), old_icon);
    EXPECT_EQ(names_in(folder), std::vector<std::string>{".folder_icon.ico"}) << "no temporary file is left";
}

TEST(FolderTheme, ArgumentsAreChecked) {
    Harness h;
    // 256 is one more than a byte can hold. The test looks for the argument's name in the error
    // and leaves the rest of the wording free.
    Answer bad = h.invoke("apply_folder_theme", R"({"path":"/x","emoji":"","color":"","pngBytes":[256]})");
    EXPECT_FALSE(bad.ok);
    EXPECT_NE(bad.text.find("pngBytes"), std::string::npos);
    // Here "color" is absent altogether, whereas above it was present but empty.
    Answer missing = h.invoke("apply_folder_theme", R"({"path":"/x","emoji":"","pngBytes":[]})");
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.text.find("color"), std::string::npos);
}

TEST(FolderTheme, FatBitsNeverLockTheFolderOnLinux) {
    using namespace larkhold::platform;
    // Both bits go in each time, so the result shows which of them the mount options took away.
    const std::uint32_t folder_bits = fat_read_only | fat_system;
    struct Case {
        const char* options;
        bool is_folder;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"rw,relatime,fmask=0022,dmask=0022,codepage=437", true, folder_bits},
        {"rw,relatime,rodir", true, fat_system},             // read-only would stop new files
        {"rw,relatime,rodir", false, folder_bits},           // files keep it; not a folder
        {"rw,sys_immutable,relatime", true, fat_read_only},  // system would make it immutable
        {"rw,rodir,sys_immutable", true, 0},
        {"rw,nosys_immutable,xrodir", true, folder_bits},  // whole option names only
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        // With rodir a folder loses read-only and keeps system; with sys_immutable it is the other
        // way round; with both, nothing is left to set.
        EXPECT_EQ(fat_bits_safe_for_mount(folder_bits, c.is_folder, c.options), c.expected);
    }
}
