#include "platform/mounts.hpp"

#include <cstdlib>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <system_error>
#include <thread>

#include <atomic>
#include <cerrno>

#include <blkid.h>
#include <dirent.h>
#include <fcntl.h>
#include <gio/gunixmounts.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace larkhold {

namespace {

// The kernel writes space, tab, newline and backslash in paths as \ooo.
std::string decode_octal_escapes(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        auto octal = [](char c) { return c >= '0' && c <= '7'; };
        if (s[i] == '\\' && i + 3 < s.size() && octal(s[i + 1]) && octal(s[i + 2]) && octal(s[i + 3])) {
            out.push_back(static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0')));
            i += 3;
            continue;
        }
        out.push_back(s[i]);
    }
    return out;
}

// udev names /dev/disk/by-label links with unsafe bytes as \xHH.
std::string decode_hex_escapes(std::string_view s) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x' && hex(s[i + 2]) >= 0 && hex(s[i + 3]) >= 0) {
            out.push_back(static_cast<char>(hex(s[i + 2]) * 16 + hex(s[i + 3])));
            i += 3;
            continue;
        }
        out.push_back(s[i]);
    }
    return out;
}

std::vector<std::string_view> split_spaces(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ') ++i;
        if (i > start) fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

template <typename Number>
bool parse_unsigned(std::string_view s, Number& out) {
    if (s.empty() || s.size() > 9) return false;
    Number v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = static_cast<Number>(v * 10 + static_cast<Number>(c - '0'));
    }
    out = v;
    return true;
}

std::string read_small_file(const std::string& path) {
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    return text;
}

// The block device behind the mount: its device number and a path to it.
bool mount_device(const MountInfo& mount, dev_t& dev, std::string& path) {
    struct stat st {};
    if (mount.source.starts_with("/dev/") && ::stat(mount.source.c_str(), &st) == 0 && S_ISBLK(st.st_mode)) {
        dev = st.st_rdev;
        path = mount.source;
        return true;
    }
    if (mount.major == 0) return false;  // no device: tmpfs, network, FUSE, ...
    dev = makedev(mount.major, mount.minor);
    path = "/dev/block/" + std::to_string(mount.major) + ":" + std::to_string(mount.minor);
    return true;
}

std::string label_from_links(dev_t dev) {
    const char* dir_path = "/dev/disk/by-label";
    DIR* dir = ::opendir(dir_path);
    if (dir == nullptr) return "";
    std::string label;
    while (dirent* e = ::readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        struct stat st {};
        std::string link = std::string(dir_path) + "/" + e->d_name;
        if (::stat(link.c_str(), &st) == 0 && S_ISBLK(st.st_mode) && st.st_rdev == dev) {
            label = decode_hex_escapes(e->d_name);
            break;
        }
    }
    ::closedir(dir);
    return label;
}

std::string label_from_superblock(const std::string& device_path) {
    blkid_probe probe = blkid_new_probe_from_filename(device_path.c_str());
    if (probe == nullptr) return "";  // typically no read access to the device
    std::string label;
    blkid_probe_enable_superblocks(probe, 1);
    blkid_probe_set_superblocks_flags(probe, BLKID_SUBLKS_LABEL);
    const char* value = nullptr;
    if (blkid_do_safeprobe(probe) == 0 && blkid_probe_lookup_value(probe, "LABEL", &value, nullptr) == 0 && value)
        label = value;
    blkid_free_probe(probe);
    return label;
}

}  // namespace

std::vector<MountInfo> parse_mountinfo(std::string_view text) {
    std::vector<MountInfo> mounts;
    while (!text.empty()) {
        std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);

        // id parent major:minor root mount-point options [optional...] - type source super-options
        std::vector<std::string_view> f = split_spaces(line);
        std::size_t dash = 6;
        while (dash < f.size() && f[dash] != "-") ++dash;
        if (f.size() < 6 || dash + 2 >= f.size()) continue;
        std::size_t colon = f[2].find(':');
        MountInfo m;
        if (!parse_unsigned(f[0], m.id)) continue;
        if (colon == std::string_view::npos || !parse_unsigned(f[2].substr(0, colon), m.major) ||
            !parse_unsigned(f[2].substr(colon + 1), m.minor))
            continue;
        m.root = decode_octal_escapes(f[3]);
        m.mount_point = decode_octal_escapes(f[4]);
        m.fs_type = decode_octal_escapes(f[dash + 1]);
        m.source = decode_octal_escapes(f[dash + 2]);
        m.options = std::string(f[5]) + "," + std::string(dash + 3 < f.size() ? f[dash + 3] : std::string_view{});
        mounts.push_back(std::move(m));
    }
    return mounts;
}

std::string read_mountinfo() {
    std::ifstream in("/proc/self/mountinfo");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

BlockDeviceFacts block_device_facts(const MountInfo& mount) {
    BlockDeviceFacts facts;
    dev_t dev{};
    std::string device_path;
    if (!mount_device(mount, dev, device_path)) return facts;

    // /sys/dev/block/M:m is the partition or the whole disk; the removable
    // flag sits on the whole disk, the partition's parent folder.
    std::string sys = "/sys/dev/block/" + std::to_string(major(dev)) + ":" + std::to_string(minor(dev));
    if (char* real = ::realpath(sys.c_str(), nullptr)) {
        std::string disk = real;
        std::free(real);
        if (::access((disk + "/partition").c_str(), F_OK) == 0) disk = disk.substr(0, disk.rfind('/'));
        facts.removable = read_small_file(disk + "/removable") == "1";
        std::string name = disk.substr(disk.rfind('/') + 1);
        facts.optical = name.starts_with("sr") || read_small_file(disk + "/device/type") == "5";
    }
    facts.label = label_from_links(dev);
    if (facts.label.empty()) facts.label = label_from_superblock(device_path);
    return facts;
}

std::string desktop_mount_name(const std::string& mount_point) {
    GUnixMountEntry* entry = g_unix_mount_at(mount_point.c_str(), nullptr);
    if (!entry) return "";
    char* name = g_unix_mount_guess_name(entry);
    std::string out = name ? name : "";
    g_free(name);
    g_unix_mount_free(entry);
    return out;
}

SpaceInfo query_space(const std::string& path) {
    // The query runs on a thread of its own so that the caller can stop
    // waiting; a thread stuck on a dead mount is left to finish on its own.
    auto answer = std::make_shared<std::promise<SpaceInfo>>();
    std::future<SpaceInfo> space = answer->get_future();
    try {
        std::thread([answer, path] {
            struct statvfs st {};
            if (::statvfs(path.c_str(), &st) != 0) {
                answer->set_value({});
                return;
            }
            answer->set_value({static_cast<std::uint64_t>(st.f_blocks) * st.f_frsize,
                               static_cast<std::uint64_t>(st.f_bfree) * st.f_frsize});
        }).detach();
    } catch (const std::system_error&) {
        return {};  // no thread to be had: the space stays unknown
    }
    if (space.wait_for(std::chrono::seconds(2)) != std::future_status::ready) return {};
    return space.get();
}

std::optional<std::uint64_t> mount_id_of(int fd) {
    struct statx sx {};
    if (::statx(fd, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_MNT_ID, &sx) != 0) return std::nullopt;
    if (sx.stx_mask & STATX_MNT_ID) return sx.stx_mnt_id;
    // Kernels before 5.8: the device, marked so it never equals a mount id.
    return (std::uint64_t{1} << 63) | (std::uint64_t{sx.stx_dev_major} << 32) | sx.stx_dev_minor;
}

std::optional<MountInfo> mount_of(int fd) {
    struct statx sx {};
    if (::statx(fd, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_MNT_ID, &sx) != 0) return std::nullopt;
    const bool by_id = sx.stx_mask & STATX_MNT_ID;
    std::optional<MountInfo> found;
    for (auto& m : parse_mountinfo(read_mountinfo())) {
        if (by_id ? m.id == sx.stx_mnt_id : (m.major == sx.stx_dev_major && m.minor == sx.stx_dev_minor))
            found = std::move(m);
    }
    return found;
}

int open_on_same_mount(int parent_fd, const char* name, int flags) {
    // openat2 refuses to cross a mount point on its own, at no extra cost.
    // It would also refuse a link whose absolute target passes through "/"
    // on the way back to this mount, so links are followed by openat, and
    // the mounts compared after. So are kernels before 5.6, and sandboxes
    // that filter the call.
    static std::atomic<bool> have_openat2{true};
    if ((flags & O_NOFOLLOW) && have_openat2.load(std::memory_order_relaxed)) {
        struct open_how how {};
        how.flags = static_cast<std::uint64_t>(flags);
        how.resolve = RESOLVE_NO_XDEV;
        long fd = ::syscall(SYS_openat2, parent_fd, name, &how, sizeof how);
        if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) return static_cast<int>(fd);
        if (errno == ENOSYS) have_openat2.store(false, std::memory_order_relaxed);
    }
    int fd = ::openat(parent_fd, name, flags);
    if (fd < 0) return fd;
    auto parent = mount_id_of(parent_fd);
    if (!parent || mount_id_of(fd) != parent) {
        ::close(fd);
        errno = EXDEV;
        return -1;
    }
    return fd;
}

}  // namespace larkhold
