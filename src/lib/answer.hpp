#pragma once
#include <string>
#include <utility>

namespace larkhold {

// What a command sends back to the page: JSON text that resolves the call,
// or an error text that rejects it.
struct Answer {
    bool ok = true;
    std::string text;  // compact JSON when ok, the error text otherwise

    static Answer json(std::string json_text) { return {true, std::move(json_text)}; }
    static Answer null() { return {true, "null"}; }
    static Answer error(std::string message) { return {false, std::move(message)}; }
};

}  // namespace larkhold
