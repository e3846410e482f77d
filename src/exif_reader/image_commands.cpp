#include "lib/command_modules.hpp"

namespace larkhold {

void add_image_commands(CommandList& /*list*/) {}

}  // namespace larkhold
