#include "lib/command_modules.hpp"

namespace larkhold {

void add_scan_commands(CommandList& /*list*/) {}

}  // namespace larkhold
