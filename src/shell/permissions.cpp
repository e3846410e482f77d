/*
 * Decides from fixed lists whether the page may run a shell command and whether an address may be
 * handed to the system. A command name is split at its first bar; the module picks a row of the
 * table and the command must stand in that row, and whatever finds no match is refused. A grant
 * says nothing about whether the command exists: the window shell asks here first and dispatches
 * afterwards.
 */
#include "shell/permissions.hpp"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace larkhold::shell {

namespace {

struct ModuleGrant {
    std::string_view module;
    std::initializer_list<std::string_view> commands;
};

// The page's grants: the shell's built-in defaults, window dragging, and the
// dialog, opener and shell plugins.
const std::array<ModuleGrant, 12>& grants() {
    // The array size is part of the type: a thirteenth row does not compile until both twelves are
    // raised.
    static const std::array<ModuleGrant, 12> table{{
        {"app",
         {"version", "name", "shell_version", "identifier", "bundle_type", "register_listener", "remove_listener"}},
        {"event", {"emit", "emit_to", "listen", "unlisten"}},
        {"path",
         {"resolve_directory", "resolve", "normalize", "join", "dirname", "extname", "basename", "is_absolute"}},
        {"window", {"get_all_windows",    "scale_factor",
                    "inner_position",     "outer_position",
                    "inner_size",         "outer_size",
                    "is_fullscreen",      "is_minimized",
                    "is_maximized",       "is_focused",
                    "is_decorated",       "is_resizable",
                    "is_maximizable",     "is_minimizable",
                    "is_closable",        "is_visible",
                    "is_enabled",         "title",
                    "current_monitor",    "primary_monitor",
                    "monitor_from_point", "available_monitors",
                    "cursor_position",    "theme",
                    "is_always_on_top",   "internal_toggle_maximize",
                    "start_dragging"}},
        {"webview", {"get_all_webviews", "webview_position", "webview_size", "internal_toggle_devtools"}},
        {"image", {"new", "from_bytes", "from_path", "rgba", "size"}},
        {"resources", {"close"}},
        {"menu",
         {"new",
          "append",
          "prepend",
          "insert",
          "remove",
          "remove_at",
          "items",
          "get",
          "popup",
          "create_default",
          "set_as_app_menu",
          "set_as_window_menu",
          "text",
          "set_text",
          "is_enabled",
          "set_enabled",
          "set_accelerator",
          "set_as_windows_menu_for_nsapp",
          "set_as_help_menu_for_nsapp",
          "is_checked",
          "set_checked",
          "set_icon"}},
        {"tray",
         {"new", "get_by_id", "remove_by_id", "set_icon", "set_menu", "set_tooltip", "set_title", "set_visible",
          "set_temp_dir_path", "set_icon_as_template", "set_show_menu_on_left_click"}},
        {"dialog", {"message", "open", "save"}},
        {"opener", {"open_url", "reveal_item_in_dir"}},
        {"shell", {"open"}},
    }};
    return table;
}

// Bytes from 0x80 up belong to multi-byte UTF-8 characters and count as letters. The cast matters
// where char is signed, since such a byte would compare as negative.
bool is_word_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

}  // namespace

// Both views of the result point into `name`'s text and are valid no longer than it is.
std::optional<PluginCommand> parse_plugin_command(std::string_view name) {
    if (!name.starts_with(kPluginPrefix)) return std::nullopt;
    name.remove_prefix(kPluginPrefix.size());
    auto bar = name.find('|');
    // "event" without a bar, "|listen" and "event|" are all refused. A second bar stays in the
    // command: "a|b|c" splits into "a" and "b|c".
    if (bar == std::string_view::npos || bar == 0 || bar + 1 == name.size()) return std::nullopt;
    return PluginCommand{name.substr(0, bar), name.substr(bar + 1)};
}

bool plugin_command_allowed(std::string_view name, std::string_view window) {
    if (window != "main") return false;
    auto cmd = parse_plugin_command(name);
    if (!cmd) return false;
    for (const auto& grant : grants()) {
        if (grant.module != cmd->module) continue;
        // The first row with the module's name decides, so all of a module's commands must stand
        // in one row.
        return std::find(grant.commands.begin(), grant.commands.end(), cmd->command) != grant.commands.end();
    }
    return false;
}

std::string acl_refusal_text(std::string_view name) { return "Command " + std::string(name) + " not allowed by ACL"; }

std::string not_found_text(std::string_view name) { return "Command " + std::string(name) + " not found"; }

bool opener_url_allowed(std::string_view url) {
    auto colon = url.find(':');
    if (colon == std::string_view::npos) return false;
    std::string scheme(url.substr(0, colon));
    // Lowered by hand for ASCII letters alone, so "HTTPS:" passes whatever the locale.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "tel";
}

bool shell_open_allowed(std::string_view text) {
    for (std::string_view prefix : {"mailto:", "tel:", "http://", "https://"}) {
        if (text.starts_with(prefix)) return text.size() > prefix.size() && is_word_char(text[prefix.size()]);
    }
    return false;
}

}  // namespace larkhold::shell
