// Times writing the JSON answer of a scan of ENTRIES files (default
// 1,000,000) with made-up but realistic records; prints the median of RUNS.
//
//   write-scan-json [ENTRIES] [RUNS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "scanner/classify.hpp"
#include "scanner/records.hpp"

int main(int argc, char** argv) {
    std::size_t entries = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1'000'000;
    int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    // Names with spaces, a double extension, upper case, a non-ASCII dash and temporary-looking
    // forms, so that classifying and writing them meets varied input.
    const char* names[] = {"IMG_2041.JPG",  "report final (2).docx", "backup.tar.gz", "notes.txt",
                           "~$budget.xlsx", "song – live.flac",      "Thumbs.db",     "clip.mp4"};
    larkhold::ScanResult result;
    result.files.reserve(entries);
    for (std::size_t i = 0; i < entries; ++i) {
        std::string name = names[i % 8];
        // The differing moduli vary the folders: entry 100 becomes area3/folder100/~$budget.xlsx.
        std::string path = "/home/user/Documents/Projects/area" + std::to_string(i % 97) + "/folder" +
                           std::to_string(i % 1013) + "/" + name;
        // Sizes are scattered but the same on every run: entry 2 gets 15,838 and entry 2,000 gets
        // 15,838,000 % 10,000,000 = 5,838,000.
        larkhold::ListedData data{i * 7919 % 10'000'000, 1'600'000'000 + static_cast<std::int64_t>(i),
                                  1'500'000'000 + static_cast<std::int64_t>(i)};
        result.files.push_back(larkhold::make_file_entry(std::move(path), name, data));
        result.totals.add(result.files.back());
    }
    result.total_files = result.files.size();

    std::vector<double> ms;
    std::size_t bytes = 0;
    for (int r = 0; r < runs; ++r) {
        auto start = std::chrono::steady_clock::now();
        // The string lives until the end of the loop body, past the second clock reading, so
        // freeing it is not part of the time.
        std::string json = larkhold::scan_result_json(result);
        auto end = std::chrono::steady_clock::now();
        bytes = json.size();
        ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(ms.begin(), ms.end());
    // After sorting, the middle element is the median: index 2 of 5 runs. With an even number of
    // runs it is the upper of the two middle ones.
    std::printf("ScanResult JSON of %zu entries: %.1f MB, median %.1f ms (min %.1f, max %.1f) over %d runs\n", entries,
                static_cast<double>(bytes) / 1e6, ms[ms.size() / 2], ms.front(), ms.back(), runs);
    return 0;
}
