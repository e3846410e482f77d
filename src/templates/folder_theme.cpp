#include "templates/folder_theme.hpp"

#include "platform/fat_attributes.hpp"
#include "platform/fs_ops.hpp"
#include "platform/gio_metadata.hpp"
#include "platform/windows_volumes.hpp"
#include "templates/free_names.hpp"

namespace larkhold {

namespace {

// Creates the file or replaces its whole content (an existing one is
// written whatever its DOS attributes say on Linux); the error text names
// the file.
std::optional<std::string> write_theme_file(const std::string& path, std::string_view data) {
    if (int err = platform::write_whole_file(path, data)) return path + ": " + platform::os_error_text(err);
    return std::nullopt;
}

constexpr const char* kNotDrawnText = "the folder icon could not be drawn";

}  // namespace

std::string desktop_ini_text(const std::string& folder) {
    return "[.ShellClassInfo]\r\nIconResource=" + join_os_path(folder, folder_icon_file_name) +
           ",0\r\nConfirmFileOp=0\r\n";
}

std::optional<std::string> write_folder_theme_files(const std::string& folder, const Bytes& ico) {
    using namespace platform;
    const std::string icon_path = join_os_path(folder, folder_icon_file_name);
    const std::string ini_path = join_os_path(folder, folder_settings_file_name);
    if (auto error = write_theme_file(icon_path, {reinterpret_cast<const char*>(ico.data()), ico.size()})) return error;
    // The settings file only tells Windows about the icon: on a file system
    // Windows never reads it would be a stray file in the folder.
    if (on_windows_file_system(folder)) {
        if (auto error = write_theme_file(ini_path, desktop_ini_text(folder))) return error;
        set_fat_attributes(ini_path, fat_hidden | fat_system);
        set_fat_attributes(icon_path, fat_hidden);
        set_fat_attributes(folder, fat_read_only | fat_system);
    }
    // The Linux desktop's own icon; best effort, not kept everywhere.
    set_custom_folder_icon(folder, icon_path);
    return std::nullopt;
}

std::optional<std::string> apply_png_folder_theme(const std::string& folder, const Bytes& png) {
    return write_folder_theme_files(folder, wrap_png_as_ico(png));
}

std::optional<std::string> apply_drawn_folder_theme(const std::string& folder, const std::string& style,
                                                    const std::string& emoji, const std::string& color) {
    Bytes ico;
    if (style == "emoji") ico = draw_folder_icon(emoji, color);
    if (ico.empty()) ico = draw_folder_icon(std::nullopt, color);
    if (ico.empty()) return kNotDrawnText;
    return write_folder_theme_files(folder, ico);
}

std::optional<std::string> apply_folder_theme_task(const std::string& folder, const std::string& emoji,
                                                   const std::string& color, const Bytes& png) {
    if (!png.empty()) return apply_png_folder_theme(folder, png);
    return apply_drawn_folder_theme(folder, "emoji", emoji, color);
}

}  // namespace larkhold
