#include "lib/command_modules.hpp"

namespace larkhold {

void add_duplicate_commands(CommandList& /*list*/) {}

}  // namespace larkhold
