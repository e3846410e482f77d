/*
 * Checks which plugin commands the page may call, the texts for refused and unknown commands, and
 * which addresses may be handed to the system. Commands go by a table of full names together with
 * the window that asks. The two open rules are separate and not equally strict, so a change to one
 * does not carry over to the other.
 */
#include <gtest/gtest.h>

#include "shell/permissions.hpp"

namespace larkhold::shell {
namespace {

TEST(PluginPermissions, GrantsTheTableAndRefusesTheRest) {
    for (const char* name : {"plugin:event|listen", "plugin:event|unlisten", "plugin:path|resolve_directory",
                             "plugin:window|start_dragging", "plugin:window|internal_toggle_maximize",
                             "plugin:dialog|message", "plugin:opener|open_url", "plugin:shell|open",
                             "plugin:app|version", "plugin:menu|set_as_help_menu_for_nsapp", "plugin:resources|close",
                             "plugin:tray|set_show_menu_on_left_click", "plugin:webview|internal_toggle_devtools"})
        EXPECT_TRUE(plugin_command_allowed(name)) << name;
    // Names are compared whole and with case: "Listen", a trailing space or an extra "|x" is
    // enough for a refusal. Being in a known plugin does not help either, as plugin:window|close
    // shows.
    for (const char* name : {"plugin:window|close", "plugin:window|destroy", "plugin:window|set_title",
                             "plugin:shell|execute", "plugin:shell|kill", "plugin:fs|read_file", "plugin:dialog|ask",
                             "plugin:event|Listen", "plugin:event|listen ", "plugin:opener|open_path", "plugin:event",
                             "plugin:|listen", "plugin:event|", "event|listen", "plugin:window|start_dragging|x"})
        EXPECT_FALSE(plugin_command_allowed(name)) << name;
}

TEST(PluginPermissions, OnlyTheMainWindow) {
    // The second argument is the label of the calling window. The calls above leave it out and are
    // still granted.
    EXPECT_TRUE(plugin_command_allowed("plugin:event|listen", "main"));
    EXPECT_FALSE(plugin_command_allowed("plugin:event|listen", "other"));
}

TEST(PluginPermissions, RefusalAndLookupTexts) {
    EXPECT_EQ(acl_refusal_text("plugin:window|close"), "Command plugin:window|close not allowed by ACL");
    EXPECT_EQ(not_found_text("open_recycle_bin"), "Command open_recycle_bin not found");
}

TEST(SystemOpen, SchemesTheOpenerAccepts) {
    for (const char* url : {"https://example.org/x", "http://a", "HTTPS://A", "mailto:me@example.org", "tel:123"})
        EXPECT_TRUE(opener_url_allowed(url)) << url;
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "larkhold://localhost/", "ftp://a", "", "x"})
        EXPECT_FALSE(opener_url_allowed(url)) << url;
}

TEST(SystemOpen, ShellOpenNeedsAWordCharacterAfterThePrefix) {
    for (const char* text : {"https://example.org", "http://a", "mailto:me@example.org", "tel:0123"})
        EXPECT_TRUE(shell_open_allowed(text)) << text;
    for (const char* text : {"https://", "https:///etc", "http:// x", "mailto:", "tel:+1", "/usr/bin/xterm",
                             "file:///tmp", "HTTPS://example.org", "ssh://host"})
        EXPECT_FALSE(shell_open_allowed(text)) << text;
}

}  // namespace
}  // namespace larkhold::shell
