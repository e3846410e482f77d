/*
 * Turns the dispatcher's callback answers into plain return values: invoke blocks on a future
 * until the command answers, and invoke_ok parses that answer for the test.
 */
#include "support/invoke.hpp"

#include <future>

#include <gtest/gtest.h>

namespace larkhold::testing {

Harness::Harness() : dispatcher(app, cache) {}
Harness::Harness(CommandList extra) : dispatcher(app, cache, std::move(extra)) {}
Harness::Harness(HeadlessApp::EventSink sink) : app(std::move(sink)), dispatcher(app, cache) {}

Answer Harness::invoke(const std::string& command, const std::string& args_json, bool takes_streamed_answer) {
    std::promise<Answer> answered;
    auto future = answered.get_future();
    Request request{command, args_json, false, takes_streamed_answer};
    // The callback refers to the promise on this stack, which stays alive because get() waits for
    // it. It may answer once; a second set_value would throw.
    if (!dispatcher.dispatch_command(request, [&answered](Answer a) { answered.set_value(std::move(a)); }))
        return Answer::error("Command " + command + " not found");
    return future.get();
}

Json Harness::invoke_ok(const std::string& command, const std::string& args_json) {
    Answer a = invoke(command, args_json);
    EXPECT_TRUE(a.ok) << command << " rejected: " << a.text;
    if (!a.ok) return Json();
    return Json::parse(a.text);
}

}  // namespace larkhold::testing
