#pragma once
// The DOS attribute bits of items on FAT file systems (a USB stick themed
// here shows its folder icons on Windows). Elsewhere Linux keeps no such
// bits, and nothing is done.
#include <cstdint>
#include <string>

namespace larkhold::platform {

enum FatAttribute : std::uint32_t {
    fat_read_only = 0x01,
    fat_hidden = 0x02,
    fat_system = 0x04,
};

// Sets the item's attributes to exactly `attributes` (other bits cleared,
// the folder bit kept) when it lies on a FAT file system. A read-only bit
// that would take away write access on Linux (a "rodir" mount) is dropped
// again. Answers true when the bits were set; best effort otherwise.
bool set_fat_attributes(const std::string& path, std::uint32_t attributes);

}  // namespace larkhold::platform
