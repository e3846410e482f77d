#include "templates/folder_theme.hpp"

#include <mutex>

#include "platform/fat_attributes.hpp"
#include "platform/fs_ops.hpp"
#include "platform/gio_metadata.hpp"
#include "platform/windows_volumes.hpp"
#include "templates/free_names.hpp"

namespace larkhold {

namespace {

// Creates the file or replaces it whole: the new content goes to a
// temporary file beside it that is then renamed over it, so a full disk or
// a crash leaves the old file as it was. The error text names the file.
std::optional<std::string> write_theme_file(const std::string& path, std::string_view data) {
    // One theme file at a time in this process: clearing what a crashed
    // write left must not take the temporary of a write still running.
    static std::mutex writing;
    const std::lock_guard lock(writing);
    platform::remove_stale_temporaries(path);
    if (int err = platform::replace_file_contents(path, data, 0666)) return path + ": " + platform::os_error_text(err);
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
        // The replaced icon starts without attributes: hidden at once, so a
        // settings file that cannot be written leaves no visible icon file.
        set_fat_attributes(icon_path, fat_hidden);
        if (auto error = write_theme_file(ini_path, desktop_ini_text(folder))) return error;
        set_fat_attributes(ini_path, fat_hidden | fat_system);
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
