// find-duplicates-in-tree DIR: lists the regular files under DIR into the
// scan cache (a plain walk, no filters) and runs find_duplicates through the
// dispatcher. Prints the answer as one JSON line, and on standard error the
// seconds that the walk and the search took.
#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <vector>

#include <ftw.h>

#include "lib/dispatcher.hpp"
#include "lib/headless_app.hpp"
#include "scanner/records.hpp"

namespace {

std::vector<larkhold::FileEntry>* g_files = nullptr;

int add_file(const char* path, const struct stat* st, int type, struct FTW* at) {
    if (type != FTW_F || !S_ISREG(st->st_mode)) return 0;
    larkhold::FileEntry e;
    e.path = path;
    e.name = path + at->base;
    e.size = static_cast<std::uint64_t>(st->st_size);
    e.category = "other";
    g_files->push_back(std::move(e));
    return 0;
}

double seconds_since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: find-duplicates-in-tree DIR\n", stderr);
        return 2;
    }
    larkhold::HeadlessApp app;
    larkhold::ScanCache cache;
    larkhold::CommandDispatcher dispatcher(app, cache);

    auto start = std::chrono::steady_clock::now();
    std::vector<larkhold::FileEntry> files;
    g_files = &files;
    if (::nftw(argv[1], add_file, 64, FTW_PHYS) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    cache.replace(std::move(files));
    double walk = seconds_since(start);

    start = std::chrono::steady_clock::now();
    std::promise<larkhold::Answer> answered;
    dispatcher.dispatch_command({"find_duplicates", "{}", false},
                                [&](larkhold::Answer a) { answered.set_value(std::move(a)); });
    larkhold::Answer answer = answered.get_future().get();
    double search = seconds_since(start);

    std::fwrite(answer.text.data(), 1, answer.text.size(), stdout);
    std::fputc('\n', stdout);
    std::fprintf(stderr, "walk %.3f s, search %.3f s\n", walk, search);
    return answer.ok ? 0 : 1;
}
