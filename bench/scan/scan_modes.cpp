// scan-modes DIR MODE: one scan of DIR with the metadata requests made one
// way (synchronous, read-ahead, batched or adaptive, the default), its
// answer written as scan_directory writes it; prints the number of files.
// For measuring which way wins; the application always uses the default.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <string>

#include "lib/headless_app.hpp"
#include "scanner/scanner.hpp"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: scan-modes DIR synchronous|read-ahead|batched|adaptive\n", stderr);
        return 2;
    }
    using Metadata = larkhold::ScanTuning::Metadata;
    larkhold::ScanTuning tuning;
    std::string mode = argv[2];
    if (mode == "synchronous")
        tuning.metadata = Metadata::synchronous;
    else if (mode == "read-ahead")
        tuning.metadata = Metadata::read_ahead_only;
    else if (mode == "batched")
        tuning.metadata = Metadata::batched;
    else if (mode != "adaptive") {
        std::fprintf(stderr, "unknown mode %s\n", argv[2]);
        return 2;
    }
    mallopt(M_TOP_PAD, 16 << 20);  // as larkhold-invoke
    larkhold::HeadlessApp app;
    std::atomic<bool> cancel{false};
    larkhold::ScanOptions opts{false, false, false, {}};
    larkhold::ScanOutcome outcome = larkhold::scan_tree(argv[1], opts, cancel, app, tuning);
    std::string json = outcome.json();
    std::printf("%llu files, %zu bytes of answer\n", static_cast<unsigned long long>(outcome.total_files()), json.size());
    std::fflush(stdout);
    std::_Exit(0);  // as larkhold-invoke: the records are not freed one by one
}
