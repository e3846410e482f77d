#include "scanner/drives.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <string_view>
#include <tuple>

#include "lib/json_write.hpp"
#include "lib/utf8.hpp"

namespace larkhold {

namespace {

// Kernel and service file systems: nothing a user keeps files in.
bool is_pseudo_fs(std::string_view type) {
    static const std::set<std::string_view> pseudo = {
        "autofs",
        "binfmt_misc",
        "bpf",
        "cgroup",
        "cgroup2",
        "configfs",
        "debugfs",
        "devpts",
        "devtmpfs",
        "efivarfs",
        "fusectl",
        "hugetlbfs",
        "mqueue",
        "nfsd",
        "nsfs",
        "proc",
        "pstore",
        "rpc_pipefs",
        "securityfs",
        "selinuxfs",
        "sysfs",
        "tracefs",
        "fuse.gvfsd-fuse",
        "fuse.portal",
        "fuse.lxcfs",
        // read-only package images (snaps and the like)
        "squashfs",
        "fuse.squashfuse",
        "fuse.snapfuse",
    };
    return pseudo.contains(type);
}

bool is_network_fs(std::string_view type) {
    static const std::set<std::string_view> network = {
        "nfs", "nfs4",  "cifs",  "smb3",       "smbfs",       "ncpfs",          "afs",       "ceph",        "glusterfs",
        "9p",  "davfs", "sshfs", "fuse.sshfs", "fuse.rclone", "fuse.glusterfs", "fuse.s3fs", "fuse.davfs2",
    };
    return network.contains(type);
}

bool is_under(std::string_view path, std::string_view folder) {
    return path == folder || (path.starts_with(folder) && path.size() > folder.size() && path[folder.size()] == '/');
}

// The kernel's and the session's own folders, and snap images: the mounts
// there are runtime state, not storage (removable media under /run/media
// stay).
bool is_system_mount_point(std::string_view mp) {
    if (is_under(mp, "/run/media")) return false;
    for (std::string_view folder : {"/proc", "/sys", "/dev", "/run", "/snap", "/var/lib/snapd"})
        if (is_under(mp, folder)) return true;
    return false;
}

std::string drive_type(const MountInfo& m, const BlockDeviceFacts& device) {
    if (is_network_fs(m.fs_type)) return "network";
    if (m.fs_type == "tmpfs" || m.fs_type == "ramfs") return "ramdisk";
    if ((m.fs_type == "iso9660" || m.fs_type == "udf") && device.optical) return "cdrom";
    if (device.removable || is_under(m.mount_point, "/media") || is_under(m.mount_point, "/run/media"))
        return "removable";
    return "fixed";
}

}  // namespace

std::string drives_json(const std::vector<DriveInfo>& drives) {
    std::string out;
    JsonWriter w(out);
    w.begin_array();
    for (const DriveInfo& d : drives) {
        w.begin_object();
        w.key("path"), w.value(d.path);
        w.key("label"), w.value(d.label);
        w.key("drive_type"), w.value(d.drive_type);
        w.key("total_bytes"), w.value(d.total_bytes);
        w.key("free_bytes"), w.value(d.free_bytes);
        w.key("used_bytes"), w.value(d.used_bytes);
        w.end_object();
    }
    w.end_array();
    return out;
}

std::string drive_name(const std::string& label, const std::string& desktop_name, const std::string& mount_point) {
    if (!label.empty()) return utf8_lossy(label);
    if (!desktop_name.empty()) return utf8_lossy(desktop_name);
    std::string_view folder = mount_point;
    while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
    folder.remove_prefix(folder.rfind('/') + 1);
    return folder.empty() ? "File System" : utf8_lossy(folder);
}

std::vector<DriveInfo> drives_from_mounts(const std::vector<MountInfo>& mounts, const DriveFacts& facts) {
    // A later mount on the same mount point hides the earlier one; a source
    // folder mounted a second time (a bind mount) is the same storage again.
    std::map<std::string, const MountInfo*> visible;
    for (const MountInfo& m : mounts) {
        if (is_pseudo_fs(m.fs_type) || is_system_mount_point(m.mount_point)) continue;
        visible[m.mount_point] = &m;
    }
    std::set<std::tuple<unsigned, unsigned, std::string>> sources_seen;
    std::vector<const MountInfo*> kept;
    for (const MountInfo& m : mounts) {
        auto it = visible.find(m.mount_point);
        if (it == visible.end() || it->second != &m) continue;
        // Bind mounts share their source's device number, even the anonymous
        // numbers of memory and network file systems.
        if (!sources_seen.insert({m.major, m.minor, m.root}).second) continue;
        kept.push_back(&m);
    }

    std::vector<DriveInfo> drives;
    for (const MountInfo* m : kept) {
        BlockDeviceFacts device = facts.device(*m);
        SpaceInfo space = facts.space(m->mount_point);
        DriveInfo d;
        d.path = utf8_lossy(m->mount_point);
        // GIO is asked only when the file system has no label.
        d.label =
            drive_name(device.label, device.label.empty() ? facts.desktop_name(m->mount_point) : "", m->mount_point) +
            " (" + d.path + ")";
        d.drive_type = drive_type(*m, device);
        d.total_bytes = space.total_bytes;
        d.free_bytes = space.free_bytes;
        d.used_bytes = space.total_bytes > space.free_bytes ? space.total_bytes - space.free_bytes : 0;
        drives.push_back(std::move(d));
    }
    std::sort(drives.begin(), drives.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
    return drives;
}

std::vector<DriveInfo> list_drives() {
    try {
        return drives_from_mounts(parse_mountinfo(read_mountinfo()), DriveFacts{});
    } catch (...) {
        return {};  // the list never fails; out of memory is the only way here
    }
}

}  // namespace larkhold
