#pragma once
#include "lib/dispatcher.hpp"

namespace larkhold::shell {

// Builds the window and runs the event loop; the process ends when the
// window closes. Returns only on a fatal start-up failure, after printing
// the reason on standard error. `--automation` lets WebKitWebDriver drive
// the window.
int run(int argc, char** argv, CommandList extra_commands = {});

}  // namespace larkhold::shell
