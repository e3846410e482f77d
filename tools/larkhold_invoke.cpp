// larkhold-invoke: runs commands through the real dispatcher, in one process,
// so that later commands see the scan cache of earlier ones.
//
//   larkhold-invoke CMD1 'JSON1' [CMD2 'JSON2' ...]
//
// Each answer is printed as one JSON line on standard output, a rejection as
// "error TEXT" (a line feed or carriage return in TEXT written as \n or \r,
// a byte that is not valid UTF-8 as \xHH); each event as
// "event NAME PAYLOAD" on standard error. The exit status is 1 when any
// command was rejected, 2 on bad usage.
#include <malloc.h>
#include <cstdio>
#include <cstring>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include <unistd.h>

#include "lib/dispatcher.hpp"
#include "lib/headless_app.hpp"
#include "lib/utf8.hpp"
#include "scanner/records.hpp"

namespace {

void usage() {
    std::fputs(
        "usage: larkhold-invoke COMMAND 'JSON-ARGS' [COMMAND 'JSON-ARGS' ...]\n"
        "Runs the commands in order through the dispatcher and prints each answer\n"
        "as one JSON line (or \"error TEXT\", line breaks in TEXT written as \\n\n"
        "and \\r, bytes that are not valid UTF-8 as \\xHH); events go to standard\n"
        "error.\n",
        stderr);
}

void write_text(std::FILE* f, std::string_view text) {
    // An empty view may hold a null pointer, which fwrite must never get.
    if (!text.empty()) std::fwrite(text.data(), 1, text.size(), f);
}

void write_line(std::FILE* f, std::string_view a, std::string_view b = {}) {
    write_text(f, a);
    write_text(f, b);
    std::fputc('\n', f);
}

// A rejection's text as one line of UTF-8, as every answer is: a line feed
// or carriage return as \n or \r, a byte that is not part of valid UTF-8 (a
// bad argument's bytes, quoted back) as \xHH. Everything else, a backslash
// included, is written as it is: callers read these texts as they were.
std::string one_line(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        char32_t cp;
        if (c == '\n' || c == '\r') {
            out += c == '\n' ? "\\n" : "\\r";
            ++i;
        } else if (int length = larkhold::decode_utf8_at(text, i, cp)) {
            out += text.substr(i, static_cast<std::size_t>(length));
            i += static_cast<std::size_t>(length);
        } else {
            const auto byte = static_cast<unsigned char>(c);
            out += "\\x";
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0xf]);
            ++i;
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        usage();
        return argc < 2 ? 2 : 0;
    }
    // A scan allocates its records on the pool's threads; without padding
    // every thread's heap grows a page at a time, one mprotect call each.
    mallopt(M_TOP_PAD, 16 << 20);
    std::mutex err_mutex;
    larkhold::HeadlessApp app([&](std::string_view event, std::string_view payload) {
        std::lock_guard lock(err_mutex);
        // One write per event: standard error is unbuffered.
        std::string line = "event " + std::string(event) + " " + std::string(payload) + "\n";
        write_text(stderr, line);
    });
    larkhold::ScanCache cache;
    larkhold::CommandDispatcher dispatcher(app, cache);

    bool any_rejected = false;
    for (int i = 1; i < argc; i += 2) {
        larkhold::Request request;
        request.command = argv[i];
        request.args_json = i + 1 < argc ? argv[i + 1] : "{}";
        // A long answer (a scan's records) goes out as it is written.
        request.takes_streamed_answer = true;
        std::promise<larkhold::Answer> answered;
        auto future = answered.get_future();
        bool handled =
            dispatcher.dispatch_command(request, [&answered](larkhold::Answer a) { answered.set_value(std::move(a)); });
        larkhold::Answer answer =
            handled ? future.get() : larkhold::Answer::error("Command " + request.command + " not found");
        if (answer.write_text) {
            answer.write_text([](std::string_view piece) { write_text(stdout, piece); });
            std::fputc('\n', stdout);
        } else if (answer.ok) {
            write_line(stdout, answer.text);
        } else {
            any_rejected = true;
            write_line(stdout, "error ", one_line(answer.text));
        }
        std::fflush(stdout);
    }
    dispatcher.wait_idle();
    // Everything is answered and nothing is left to save: leave without
    // freeing the scan cache record by record (tens of milliseconds for a
    // large scan) and let the process end take it whole.
    std::fflush(nullptr);
    ::_exit(any_rejected ? 1 : 0);
}
