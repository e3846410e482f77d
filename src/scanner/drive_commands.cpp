#include "lib/command_modules.hpp"

namespace larkhold {

void add_drive_commands(CommandList& /*list*/) {}

}  // namespace larkhold
