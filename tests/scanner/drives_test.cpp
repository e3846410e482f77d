/*
 * Checks how the drive list is made from the kernel's mount table. The sample in kMountinfo goes
 * through parse_mountinfo into MountInfo entries; drives_from_mounts then filters and sorts them,
 * asking the callbacks in DriveFacts for device facts, desktop names and space. With fake_facts as
 * those callbacks the result does not depend on the machine. The last test runs the list_drives
 * command on the real system and so checks how fields relate to each other, not fixed values.
 */
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/mounts.hpp"
#include "scanner/drives.hpp"
#include "support/invoke.hpp"

using namespace larkhold;

namespace {

// A desktop's table: system mounts, a bind mount seen twice, an over-mount,
// network shares, removable media, an optical disc, a loop-mounted image,
// snaps, memory file systems and a line that does not read.
constexpr const char* kMountinfo = R"(22 28 0:21 / /proc rw,relatime - proc proc rw
23 28 0:22 / /sys rw shared:7 - sysfs sysfs rw
26 24 0:24 / /dev/shm rw - tmpfs tmpfs rw
27 24 0:25 / /dev/pts rw - devpts devpts rw,mode=600
28 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw
29 28 8:1 / /boot/efi rw - vfat /dev/sda1 rw
30 28 8:3 / /home rw shared:2 master:1 - ext4 /dev/sda3 rw
31 28 8:3 / /srv/home-again rw - ext4 /dev/sda3 rw
32 28 8:3 /alice/music /srv/music rw - ext4 /dev/sda3 rw
33 28 0:40 / /tmp rw - tmpfs tmpfs rw
34 28 0:41 / /mnt/nas rw - nfs4 nas:/export rw
35 28 0:42 / /mnt/share rw - cifs //server/share rw
36 28 0:43 / /mnt/remote rw - fuse.sshfs user@host: rw
37 28 8:17 / /media/alice/BACKUP rw - vfat /dev/sdb1 rw
38 28 8:33 / /mnt/usb\040stick rw - exfat /dev/sdc1 rw
39 28 11:0 / /run/media/alice/DVD ro - iso9660 /dev/sr0 ro
40 28 7:0 / /snap/core/123 ro - squashfs /dev/loop0 ro
41 28 7:1 / /mnt/iso ro - iso9660 /dev/loop1 ro
42 28 0:44 / /run/user/1000 rw - tmpfs tmpfs rw
43 42 0:45 / /run/user/1000/gvfs rw - fuse.gvfsd-fuse gvfsd-fuse rw
44 28 8:4 / /data rw - ext4 /dev/sda4 rw
45 28 8:5 / /data rw - xfs /dev/sda5 rw
46 30 0:46 / /home/alice/ram rw - ramfs ramfs rw
47 28 0:47 / /var/lib/scratch rw - tmpfs tmpfs rw
48 28 0:47 / /var/lib/scratch-again rw - tmpfs tmpfs rw
not a mount line
49 28 0:48 / /mnt/broken rw - 
)";

// Answers from fixed tables what would otherwise be asked of the system. The callbacks capture
// nothing and run after this function has returned, so the tables they search are static.
DriveFacts fake_facts() {
    // Keyed by the major and minor numbers of the mount line. With the first flag alone the stick
    // at 8:33 is listed as removable; with both, the disc at 11:0 is a cdrom.
    static const std::map<std::pair<unsigned, unsigned>, BlockDeviceFacts> devices = {
        {{8, 3}, {false, false, "Home"}},
        {{8, 17}, {false, false, "BACKUP"}},  // under /media: removable without the flag
        {{8, 33}, {true, false, "My Stick"}},
        {{11, 0}, {true, true, "DVD_VIDEO"}},
        {{8, 5},
         {false, false,
          "bad\xff"
          "label"}},
    };
    // Total first, then free.
    static const std::map<std::string, SpaceInfo> spaces = {
        {"/", {100, 40}}, {"/boot/efi", {10, 20}},  // more free than total: nothing used
    };
    DriveFacts f;
    f.device = [](const MountInfo& m) {
        // A device without an entry has no label, so its name has to come from desktop_name.
        auto it = devices.find({m.major, m.minor});
        return it == devices.end() ? BlockDeviceFacts{} : it->second;
    };
    // GIO's guess, except for one mount it does not know.
    f.desktop_name = [](const std::string& mount_point) -> std::string {
        // The gio: prefix below makes the source of a name visible in the expected labels:
        // /boot/efi becomes gio:efi. The empty answer for /mnt/nas forces the fallback to the
        // folder's name.
        if (mount_point == "/") return "Filesystem root";
        if (mount_point == "/mnt/nas") return "";
        return "gio:" + mount_point.substr(mount_point.rfind('/') + 1);
    };
    f.space = [](const std::string& path) {
        auto it = spaces.find(path);
        return it == spaces.end() ? SpaceInfo{} : it->second;
    };
    return f;
}

}  // namespace

TEST(Mountinfo, ReadsFieldsAroundOptionalOnesAndDecodesEscapes) {
    auto mounts = parse_mountinfo(kMountinfo);
    ASSERT_EQ(mounts.size(), 25u);  // the two broken lines are skipped
    // The seventh line, id 30, has two optional fields, shared:2 and master:1, before the dash.
    // Type and source come out right only if the reader looks for the dash instead of counting
    // fields.
    const MountInfo& home = mounts[6];
    EXPECT_EQ(home.major, 8u);
    EXPECT_EQ(home.minor, 3u);
    EXPECT_EQ(home.root, "/");
    EXPECT_EQ(home.mount_point, "/home");
    EXPECT_EQ(home.fs_type, "ext4");
    EXPECT_EQ(home.source, "/dev/sda3");
    EXPECT_EQ(mounts[8].root, "/alice/music");
    EXPECT_EQ(mounts[14].mount_point, "/mnt/usb stick");
    // The table writes special characters as a backslash and three octal digits: \134 is a
    // backslash, \011 a tab, \040 a space. The doubled backslash here is only C++ spelling.
    EXPECT_EQ(parse_mountinfo("1 2 3:4 /a\\134b /m\\011x rw - ext4 /dev/x rw")[0].root, "/a\\b");
    EXPECT_EQ(parse_mountinfo("1 2 3:4 / /m\\011x rw - ext4 /dev/x rw")[0].mount_point, "/m\tx");
    EXPECT_TRUE(parse_mountinfo("").empty());
}

TEST(DriveList, KeepsWhatUsersScanWithTypeLabelAndSpace) {
    std::vector<DriveInfo> drives = drives_from_mounts(parse_mountinfo(kMountinfo), fake_facts());
    // Fifteen of the 25 mounts remain, sorted by path. Left out are /proc, /sys, /dev/shm,
    // /dev/pts, the snap, /run/user/1000 and the gvfs below it, the first /data, and the repeats
    // /srv/home-again and /var/lib/scratch-again. The label of /data shows which mount won, since
    // 8:5 has one in fake_facts and 8:4 does not.
    struct Expected {
        const char* path;
        const char* label;
        const char* type;
    } expected[] = {
        {"/", "Filesystem root (/)", "fixed"},
        {"/boot/efi", "gio:efi (/boot/efi)", "fixed"},
        {"/data", "bad\xEF\xBF\xBDlabel (/data)", "fixed"},  // the later mount hides the first
        {"/home", "Home (/home)", "fixed"},
        {"/home/alice/ram", "gio:ram (/home/alice/ram)", "ramdisk"},
        {"/media/alice/BACKUP", "BACKUP (/media/alice/BACKUP)", "removable"},
        {"/mnt/iso", "gio:iso (/mnt/iso)", "fixed"},  // an image, not an optical drive
        {"/mnt/nas", "nas (/mnt/nas)", "network"},    // the folder's name
        {"/mnt/remote", "gio:remote (/mnt/remote)", "network"},
        {"/mnt/share", "gio:share (/mnt/share)", "network"},
        {"/mnt/usb stick", "My Stick (/mnt/usb stick)", "removable"},
        {"/run/media/alice/DVD", "DVD_VIDEO (/run/media/alice/DVD)", "cdrom"},
        {"/srv/music", "Home (/srv/music)", "fixed"},  // a folder of /home, not all of it
        {"/tmp", "gio:tmp (/tmp)", "ramdisk"},
        {"/var/lib/scratch", "gio:scratch (/var/lib/scratch)", "ramdisk"},
    };
    // Stops here on a wrong count, because the loop uses the position in drives to index expected.
    ASSERT_EQ(drives.size(), std::size(expected));
    for (std::size_t i = 0; i < drives.size(); ++i) {
        EXPECT_EQ(drives[i].path, expected[i].path);
        EXPECT_EQ(drives[i].label, expected[i].label);
        EXPECT_EQ(drives[i].drive_type, expected[i].type) << drives[i].path;
    }
    EXPECT_EQ(drives[0].total_bytes, 100u);
    EXPECT_EQ(drives[0].free_bytes, 40u);
    EXPECT_EQ(drives[0].used_bytes, 60u);
    EXPECT_EQ(drives[1].free_bytes, 20u);
    // 10 total less 20 free would wrap round in unsigned arithmetic, so used stops at 0.
    EXPECT_EQ(drives[1].used_bytes, 0u);
    EXPECT_EQ(drives[7].total_bytes, 0u);  // space unknown: all zero
    // The raw string needs its own delimiter: the label ends in )", which would close a plain R"(
    // literal.
    EXPECT_EQ(
        drives_json({drives[0]}),
        R"json([{"path":"/","label":"Filesystem root (/)","drive_type":"fixed","total_bytes":100,"free_bytes":40,"used_bytes":60}])json");
}

TEST(DriveList, NamedAsTheLinuxDesktopNamesThem) {
    // The first name that is not empty wins: label, desktop name, then the last folder of the
    // mount point, with a slash at its end ignored. For / there is no folder name, hence File
    // System. Bytes that are not UTF-8 come out as U+FFFD.
    struct Case {
        const char* label;
        const char* desktop_name;
        const char* mount_point;
        const char* name;
    } cases[] = {
        {"BACKUP", "BACKUP1", "/media/me/BACKUP1", "BACKUP"},  // the label first
        {"", "Filesystem root", "/", "Filesystem root"},
        {"", "data", "/data", "data"},
        // GIO does not know the mount: the mount point's folder name.
        {"", "", "/", "File System"},
        {"", "", "/mnt/usb stick", "usb stick"},
        {"", "", "/mnt/odd\xff/", "odd\xEF\xBF\xBD"},
        {"bad\xff", "", "/x", "bad\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) EXPECT_EQ(drive_name(c.label, c.desktop_name, c.mount_point), c.name) << c.mount_point;
}

TEST(DriveList, CommandAnswersThisSystemsDrivesInOrder) {
    larkhold::testing::Harness h;
    Json drives = h.invoke_ok("list_drives");
    ASSERT_TRUE(drives.is_array());
    // An empty list passes as well, since a machine may have nothing to show.
    for (std::size_t i = 0; i < drives.size(); ++i) {
        const Json& d = drives[i];
        if (i > 0) {
            // Strictly less, so this checks the order and also that no path comes twice.
            EXPECT_LT(drives[i - 1]["path"].get<std::string>(), d["path"].get<std::string>());
        }
        auto total = d["total_bytes"].get<std::uint64_t>(), free = d["free_bytes"].get<std::uint64_t>();
        // The comparison comes first because both numbers are unsigned and the difference must not
        // wrap.
        EXPECT_EQ(d["used_bytes"].get<std::uint64_t>(), total > free ? total - free : 0);
        EXPECT_TRUE(d["label"].get<std::string>().ends_with(" (" + d["path"].get<std::string>() + ")"));
        EXPECT_FALSE(d["label"].get<std::string>().starts_with("Local Disk"));
    }
}
