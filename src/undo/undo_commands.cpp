#include "lib/command_modules.hpp"

namespace larkhold {

void add_undo_commands(CommandList& /*list*/) {}

}  // namespace larkhold
