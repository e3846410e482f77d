#include "lib/command_modules.hpp"

namespace larkhold {

void add_organiser_commands(CommandList& /*list*/) {}

}  // namespace larkhold
