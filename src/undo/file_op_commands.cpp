#include "lib/command_modules.hpp"

namespace larkhold {

void add_file_op_commands(CommandList& /*list*/) {}

}  // namespace larkhold
