#pragma once
// Folder themes: an icon file written into the folder and set as its icon
// in the desktop's metadata; on file systems Windows reads too, also a
// folder-settings file and the attributes that make Windows use them. A
// theme whose files could not be written answers the error text (the file
// and the system's reason); the attributes and metadata are best effort.
#include <optional>
#include <string>

#include "templates/folder_icon.hpp"

namespace larkhold {

inline constexpr const char* folder_icon_file_name = ".folder_icon.ico";
inline constexpr const char* folder_settings_file_name = "desktop.ini";

// The folder-settings text pointing at the icon file in `folder`, CRLF lines.
std::string desktop_ini_text(const std::string& folder);

// Writes the icon (and, where Windows reads it, the settings file) into
// `folder`, replacing earlier ones; a file that cannot be written whole is
// left as it was.
std::optional<std::string> write_folder_theme_files(const std::string& folder, const Bytes& ico);

// Wraps a rendered PNG (unexamined) into the icon file.
std::optional<std::string> apply_png_folder_theme(const std::string& folder, const Bytes& png);

// Draws the icon: with the emoji when `style` is exactly "emoji", without it
// for any other style (or when the emoji cannot be drawn).
std::optional<std::string> apply_drawn_folder_theme(const std::string& folder, const std::string& style,
                                                    const std::string& emoji, const std::string& color);

// The work of apply_folder_theme: the PNG when there is one, else drawn.
std::optional<std::string> apply_folder_theme_task(const std::string& folder, const std::string& emoji,
                                                   const std::string& color, const Bytes& png);

}  // namespace larkhold
