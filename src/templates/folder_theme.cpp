#include "templates/folder_theme.hpp"

#include <fstream>

#include "platform/fat_attributes.hpp"
#include "platform/gio_metadata.hpp"
#include "templates/free_names.hpp"

namespace larkhold {

namespace {

// Creates the file or replaces its whole content. Opening an existing file
// for writing works whatever its DOS attributes say on Linux.
bool write_whole_file(const std::string& path, const char* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(data, static_cast<std::streamsize>(size));
    out.close();
    return !out.fail();
}

}  // namespace

std::string desktop_ini_text(const std::string& folder) {
    return "[.ShellClassInfo]\r\nIconResource=" + join_os_path(folder, folder_icon_file_name) +
           ",0\r\nConfirmFileOp=0\r\n";
}

void write_folder_theme_files(const std::string& folder, const Bytes& ico) {
    using namespace platform;
    const std::string icon_path = join_os_path(folder, folder_icon_file_name);
    const std::string ini_path = join_os_path(folder, folder_settings_file_name);
    if (!write_whole_file(icon_path, reinterpret_cast<const char*>(ico.data()), ico.size())) return;
    const std::string ini = desktop_ini_text(folder);
    if (!write_whole_file(ini_path, ini.data(), ini.size())) return;
    set_fat_attributes(ini_path, fat_hidden | fat_system);
    set_fat_attributes(icon_path, fat_hidden);
    set_fat_attributes(folder, fat_read_only | fat_system);
    set_custom_folder_icon(folder, icon_path);
}

void apply_png_folder_theme(const std::string& folder, const Bytes& png) {
    write_folder_theme_files(folder, wrap_png_as_ico(png));
}

void apply_drawn_folder_theme(const std::string& folder, const std::string& style, const std::string& emoji,
                              const std::string& color) {
    Bytes ico;
    if (style == "emoji") ico = draw_folder_icon(emoji, color);
    if (ico.empty()) ico = draw_folder_icon(std::nullopt, color);
    if (ico.empty()) return;
    write_folder_theme_files(folder, ico);
}

void apply_folder_theme_task(const std::string& folder, const std::string& emoji, const std::string& color,
                             const Bytes& png) {
    if (!png.empty())
        apply_png_folder_theme(folder, png);
    else
        apply_drawn_folder_theme(folder, "emoji", emoji, color);
}

}  // namespace larkhold
