// scan-modes DIR MODE: one scan of DIR with folders read ahead through
// io_uring (read-ahead, the application's way) or without (synchronous),
// its answer written as scan_directory writes it; prints the number of
// files. For measuring what the read-ahead brings.
#include <malloc.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "lib/headless_app.hpp"
#include "scanner/scanner.hpp"

int main(int argc, char** argv) {
    using Metadata = larkhold::ScanTuning::Metadata;
    std::string mode = argc == 3 ? argv[2] : "";
    if (mode != "synchronous" && mode != "read-ahead") {
        std::fputs("usage: scan-modes DIR synchronous|read-ahead\n", stderr);
        return 2;
    }
    larkhold::ScanTuning tuning;
    tuning.metadata = mode == "synchronous" ? Metadata::synchronous : Metadata::read_ahead;
    mallopt(M_TOP_PAD, 16 << 20);  // as larkhold-invoke
    larkhold::HeadlessApp app;
    std::atomic<bool> cancel{false};
    larkhold::ScanOptions opts{false, false, false, {}};
    larkhold::ScanOutcome outcome = larkhold::scan_tree(argv[1], opts, cancel, app, tuning);
    std::string json = outcome.json();
    std::printf("%llu files, %zu bytes of answer\n", static_cast<unsigned long long>(outcome.total_files()),
                json.size());
    std::fflush(stdout);
    std::_Exit(0);  // as larkhold-invoke: the records are not freed one by one
}
