#include "lib/command_modules.hpp"

namespace larkhold {

void add_profile_commands(CommandList& /*list*/) {}

}  // namespace larkhold
