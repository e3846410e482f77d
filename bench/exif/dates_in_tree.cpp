// dates-in-tree FOLDER: every file below FOLDER goes into the scan cache as an
// image, then get_image_dates runs through the dispatcher. Prints the answer
// on standard output and the seconds the command took on standard error, so
// the benchmark can time the command apart from any walk of the tree.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>

#include "lib/dispatcher.hpp"
#include "lib/headless_app.hpp"
#include "scanner/records.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: dates-in-tree FOLDER\n", stderr);
        return 2;
    }
    std::vector<larkhold::FileEntry> files;
    for (const auto& item : std::filesystem::recursive_directory_iterator(argv[1])) {
        if (!item.is_regular_file()) continue;
        larkhold::FileEntry e;
        e.path = item.path().string();
        e.name = item.path().filename().string();
        e.size = item.file_size();
        e.category = "image";
        files.push_back(std::move(e));
    }
    larkhold::HeadlessApp app;
    larkhold::ScanCache cache;
    cache.replace(std::move(files));
    larkhold::CommandDispatcher dispatcher(app, cache);

    std::promise<larkhold::Answer> answered;
    const auto start = std::chrono::steady_clock::now();
    dispatcher.dispatch_command({"get_image_dates", "{}", false},
                                [&answered](larkhold::Answer a) { answered.set_value(std::move(a)); });
    larkhold::Answer answer = answered.get_future().get();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::fwrite(answer.text.data(), 1, answer.text.size(), stdout);
    std::fputc('\n', stdout);
    std::fprintf(stderr, "%.6f\n", took.count());
    return answer.ok ? 0 : 1;
}
