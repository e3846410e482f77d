#pragma once
// Runs commands through the real dispatcher, headless, and waits for answers.
#include <string>

#include "lib/dispatcher.hpp"
#include "lib/headless_app.hpp"
#include "scanner/records.hpp"

namespace larkhold::testing {

class Harness {
public:
    Harness();
    explicit Harness(CommandList extra);
    // Events also go to `sink`, on the thread that sends them.
    explicit Harness(HeadlessApp::EventSink sink);

    // Runs one command and waits for its answer. A name with no command
    // answers the shell's "Command {} not found" rejection.
    Answer invoke(const std::string& command, const std::string& args_json = "{}", bool takes_streamed_answer = false);
    // The answer parsed; fails the test when the command rejected.
    Json invoke_ok(const std::string& command, const std::string& args_json = "{}");

    HeadlessApp app;
    ScanCache cache;
    CommandDispatcher dispatcher;
};

}  // namespace larkhold::testing
