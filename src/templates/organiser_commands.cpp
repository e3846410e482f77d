#include "lib/command_modules.hpp"
#include "templates/folder_theme.hpp"

namespace larkhold {

namespace {

Answer apply_folder_theme_command(CommandCall& call) {
    auto path = call.arg<std::string>("path");
    auto emoji = call.arg<std::string>("emoji");
    auto color = call.arg<std::string>("color");
    auto png = call.arg<std::vector<std::uint8_t>>("pngBytes");
    apply_folder_theme_task(path, emoji, color, png);
    return Answer::null();
}

}  // namespace

void add_organiser_commands(CommandList& list) {
    // Theme failures are silent: even an abnormal end answers null.
    list.push_back({"apply_folder_theme", RunKind::TaskPool, apply_folder_theme_command,
                    [](CommandCall&, const std::string&) { return Answer::null(); }});
}

}  // namespace larkhold
