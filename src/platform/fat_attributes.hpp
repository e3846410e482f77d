#pragma once
// The DOS attribute bits of items on FAT file systems (a USB stick themed
// here shows its folder icons on Windows). Elsewhere Linux keeps no such
// bits, and nothing is done.
#include <cstdint>
#include <string>
#include <string_view>

namespace larkhold::platform {

enum FatAttribute : std::uint32_t {
    fat_read_only = 0x01,
    fat_hidden = 0x02,
    fat_system = 0x04,
};

// The bits that are safe to set on a FAT mount with these options (the
// mount's and the file system's, comma-separated): under "sys_immutable"
// the system bit would make the item immutable, under "rodir" the read-only
// bit would take write access from a folder. Both are dropped there.
std::uint32_t fat_bits_safe_for_mount(std::uint32_t attributes, bool is_folder, std::string_view mount_options);

// Sets the item's attributes to exactly `attributes` (other bits cleared,
// the folder bit kept, unsafe bits dropped) when it lies on a FAT file
// system. Answers true when the bits were set; best effort otherwise.
bool set_fat_attributes(const std::string& path, std::uint32_t attributes);

}  // namespace larkhold::platform
