#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace larkhold {

// Where a long text goes piece by piece, in order.
using TextSink = std::function<void(std::string_view piece)>;
// Gives a long text to a sink, piece by piece, instead of holding it whole.
using TextWriter = std::function<void(const TextSink& sink)>;

// What a command sends back to the page: JSON text that resolves the call,
// or an error text that rejects it.
struct Answer {
    bool ok = true;
    std::string text;  // compact JSON when ok, the error text otherwise
    // Set instead of `text` (which is then empty) only for a caller whose
    // request takes streamed answers; it writes the whole JSON text.
    TextWriter write_text;

    static Answer json(std::string json_text) { return {true, std::move(json_text), {}}; }
    static Answer streamed(TextWriter writer) { return {true, {}, std::move(writer)}; }
    static Answer null() { return {true, "null", {}}; }
    static Answer error(std::string message) { return {false, std::move(message), {}}; }
};

}  // namespace larkhold
