#pragma once
// Which of the shell's own commands ("plugin:{module}|{command}") the page
// may call. Every other shell command is refused before it runs.
#include <optional>
#include <string>
#include <string_view>

namespace larkhold::shell {

struct PluginCommand {
    std::string_view module;
    std::string_view command;
};

inline constexpr std::string_view kPluginPrefix = "plugin:";

// Splits "plugin:event|listen" into {"event", "listen"}; nullopt when the
// name is not of that form.
std::optional<PluginCommand> parse_plugin_command(std::string_view name);

// True when the page may call the named shell command from `window`.
bool plugin_command_allowed(std::string_view name, std::string_view window = "main");

std::string acl_refusal_text(std::string_view name);  // "Command {} not allowed by ACL"
std::string not_found_text(std::string_view name);    // "Command {} not found"

// URL checks of the commands that hand an address to the system.
bool opener_url_allowed(std::string_view url);   // schemes http, https, mailto, tel
bool shell_open_allowed(std::string_view text);  // "mailto:", "tel:", "http://", "https://" then a word character

}  // namespace larkhold::shell
