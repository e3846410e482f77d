#pragma once
#include "lib/dispatcher.hpp"

namespace larkhold::shell {

// Builds the window and runs the event loop until it closes. Returns 0 then;
// on a fatal start-up failure prints the reason on standard error and
// returns non-zero. `--automation` lets WebKitWebDriver drive the window.
int run(int argc, char** argv, CommandList extra_commands = {});

}  // namespace larkhold::shell
