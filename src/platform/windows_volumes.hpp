#pragma once
// File systems that Windows reads too (FAT, exFAT, NTFS: a USB stick, a
// partition shared with Windows). Only there do Windows' own folder files
// (desktop.ini) mean anything; elsewhere no program reads them.
#include <string>
#include <string_view>

namespace larkhold::platform {

// By the type the mount table gives ("vfat", "ntfs3", "fuseblk", ...).
bool windows_reads_file_system(std::string_view fs_type);

// Whether `path` lies on such a file system: by its mount's type, or by the
// kernel's magic number when the mount table has no line for it. False
// when neither can be read.
bool on_windows_file_system(const std::string& path);

}  // namespace larkhold::platform
