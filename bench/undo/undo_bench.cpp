// Times the undo log's commands, through the dispatcher, next to one batch
// of ENTRIES entries (default 1,000,000), and the speed of batches that
// record as they go. Prints one line per figure: the median of RUNS runs
// (default 3) with the smallest and largest.
//
//   undo-bench DIR [ENTRIES] [RUNS] [BATCH]
//
// DIR is emptied and filled with the data (the log, and ENTRIES empty files
// for the revert of the big batch; BATCH files, default 100,000, for the
// batches). Only commands are used, so the same driver times any build.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lib/dispatcher.hpp"
#include "lib/headless_app.hpp"
#include "scanner/records.hpp"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Runner {
    larkhold::HeadlessApp app;
    larkhold::ScanCache cache;
    larkhold::CommandDispatcher dispatcher{app, cache};

    explicit Runner(const std::string& data_dir) { app.set_data_dir(data_dir); }

    larkhold::Answer run(const std::string& command, const std::string& args = "{}") {
        std::promise<larkhold::Answer> answered;
        auto future = answered.get_future();
        larkhold::Request request{command, args, false, false};
        if (!dispatcher.dispatch_command(request, [&](larkhold::Answer a) { answered.set_value(std::move(a)); })) {
            std::fprintf(stderr, "no command %s\n", command.c_str());
            std::exit(1);
        }
        larkhold::Answer answer = future.get();
        if (!answer.ok) {
            std::fprintf(stderr, "%s rejected: %s\n", command.c_str(), answer.text.c_str());
            std::exit(1);
        }
        return answer;
    }
};

std::string quoted(const std::string& s) { return "\"" + s + "\""; }  // bench paths need no escapes

// A record line as the log holds it.
std::string record_line(const std::string& id, const std::string& kind, const std::string& label,
                        const std::vector<std::pair<std::string, std::string>>& entries, const char* category) {
    std::string line = "{\"id\":" + quoted(id) + ",\"kind\":" + quoted(kind) + ",\"label\":" + quoted(label) +
                       ",\"timestamp\":1704067200,\"entries\":[";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i) line += ',';
        line += "{\"src\":" + quoted(entries[i].first) + ",\"dst\":" + quoted(entries[i].second);
        if (category) line += ",\"category\":" + quoted(category);
        line += '}';
    }
    return line + "]}\n";
}

std::string small_line(int n) {
    char id[32];
    std::snprintf(id, sizeof id, "20240101T000000-%05x", n);
    return record_line(id, "rename", "Rename \xE2\x80\x94 1 files", {{"/x/a" + std::to_string(n), "/x/b"}}, nullptr);
}

std::string file_name(std::size_t i) {
    char name[64];
    std::snprintf(name, sizeof name, "d%04zu/file_%07zu.pdf", i % 1000, i);
    return name;
}

void write_text(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Empty files at `root`/name(i), folders first.
void make_files(const std::string& root, std::size_t count) {
    for (std::size_t d = 0; d < std::min<std::size_t>(count, 1000); ++d) {
        char folder[16];
        std::snprintf(folder, sizeof folder, "/d%04zu", d);
        fs::create_directories(root + folder);
    }
    for (std::size_t i = 0; i < count; ++i) {
        int fd = ::open((root + "/" + file_name(i)).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) ::close(fd);
    }
}

struct Figure {
    std::string what;
    std::vector<double> ms;
};

void report(const Figure& f, const std::string& extra = "") {
    auto ms = f.ms;
    std::sort(ms.begin(), ms.end());
    std::printf("%-58s median %9.1f ms  (min %9.1f, max %9.1f)%s\n", f.what.c_str(), ms[ms.size() / 2], ms.front(),
                ms.back(), extra.c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: undo-bench DIR [ENTRIES] [RUNS] [BATCH]\n", stderr);
        return 2;
    }
    const std::string dir = fs::absolute(argv[1]).string();
    const std::size_t entries = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1'000'000;
    const int runs = argc > 3 ? std::atoi(argv[3]) : 3;
    const std::size_t batch = argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 100'000;

    fs::remove_all(dir);
    const std::string data = dir + "/data", log = data + "/undo.jsonl";
    const std::string moved = dir + "/moved", orig = dir + "/orig", work = dir + "/work";
    fs::create_directories(data);
    fs::create_directories(work);

    // The big batch: ENTRIES files moved from orig/ to moved/.
    std::vector<std::pair<std::string, std::string>> pairs;
    pairs.reserve(entries);
    for (std::size_t i = 0; i < entries; ++i) pairs.emplace_back(orig + "/" + file_name(i), moved + "/" + file_name(i));
    const std::string big =
        record_line("20240101T000000-b1b1b", "move", "Smart move \xE2\x80\x94 " + std::to_string(entries) + " files",
                    pairs, "document");
    pairs.clear();
    pairs.shrink_to_fit();
    // Two small batches before it, two after: the log a user has after a big move.
    const std::string beside = small_line(1) + small_line(2) + big + small_line(3) + small_line(4);
    std::string full;  // 100 records: the next recording drops the oldest
    for (int i = 0; i < 49; ++i) full += small_line(100 + i);
    full += big;
    for (int i = 0; i < 50; ++i) full += small_line(200 + i);
    std::printf("log: one batch of %zu entries (%.1f MB) and four small ones; %d runs each\n", entries,
                static_cast<double>(beside.size()) / 1e6, runs);

    Runner r(data);
    write_text(work + "/a", "");
    Figure list{"list_undo_history", {}}, record{"rename_files of one file (recorded next to it)", {}},
        last{"undo_last (the newest, a small batch)", {}}, middle{"undo_by_id of a small batch older than it", {}},
        capped{"rename_files of one file, log full (oldest dropped)", {}};
    std::size_t answer_bytes = 0;
    for (int run = 0; run < runs; ++run) {
        write_text(log, beside);
        auto t = Clock::now();
        answer_bytes = r.run("list_undo_history").text.size();
        list.ms.push_back(ms_since(t));

        t = Clock::now();
        r.run("rename_files", "{\"renames\":[{\"src\":\"" + work + "/a\",\"dst\":\"" + work + "/b\"}]}");
        record.ms.push_back(ms_since(t));

        t = Clock::now();
        r.run("undo_last");
        last.ms.push_back(ms_since(t));

        t = Clock::now();
        r.run("undo_by_id", "{\"id\":\"20240101T000000-00001\"}");
        middle.ms.push_back(ms_since(t));

        write_text(log, full);
        t = Clock::now();
        r.run("rename_files", "{\"renames\":[{\"src\":\"" + work + "/a\",\"dst\":\"" + work + "/b\"}]}");
        capped.ms.push_back(ms_since(t));
        ::rename((work + "/b").c_str(), (work + "/a").c_str());
    }
    report(list, "  answer " + std::to_string(answer_bytes / 1'000'000) + " MB");
    report(record);
    report(last);
    report(middle);
    report(capped);

    // Reverting the big batch itself, with its files at their places, and
    // the floor: the same moves by a plain loop (a look at the file and one
    // rename each), no log.
    std::printf("making %zu files for the revert...\n", entries);
    std::fflush(stdout);
    make_files(moved, entries);
    for (std::size_t d = 0; d < std::min<std::size_t>(entries, 1000); ++d) {
        char folder[16];
        std::snprintf(folder, sizeof folder, "/d%04zu", d);
        fs::create_directories(orig + folder);
    }
    Figure revert{"undo_by_id of the big batch (files moved back)", {}}, floor{"  floor: stat + rename per file", {}};
    for (int run = 0; run < runs; ++run) {
        write_text(log, beside);
        auto t = Clock::now();
        auto answer = r.run("undo_by_id", "{\"id\":\"20240101T000000-b1b1b\"}");
        revert.ms.push_back(ms_since(t));
        if (answer.text.find("\"errors\":[]") == std::string::npos) {
            std::fprintf(stderr, "revert failed: %.200s\n", answer.text.c_str());
            return 1;
        }
        // Back again by the plain loop, timed.
        t = Clock::now();
        for (std::size_t i = 0; i < entries; ++i) {
            const std::string from = orig + "/" + file_name(i), to = moved + "/" + file_name(i);
            struct stat st;
            if (::stat(from.c_str(), &st) != 0 || ::rename(from.c_str(), to.c_str()) != 0) {
                std::perror(from.c_str());
                return 1;
            }
        }
        floor.ms.push_back(ms_since(t));
    }
    report(revert);
    report(floor);
    fs::remove_all(moved);
    fs::remove_all(orig);

    // Batches that record as they go: a smart move of BATCH files (scanned
    // first) and a batch rename of as many, each on an empty log.
    std::printf("batches of %zu files:\n", batch);
    std::fflush(stdout);
    const std::string tree = dir + "/tree";
    Figure smart{"smart_move (rename within one file system)", {}}, renames{"apply_batch_rename", {}};
    for (int run = 0; run < runs; ++run) {
        fs::remove_all(tree);
        make_files(tree + "/src", batch);
        fs::remove(log);
        r.run("scan_directory", "{\"path\":\"" + tree +
                                    "/src\",\"opts\":{\"skip_system\":true,\"skip_hidden\":true,"
                                    "\"skip_temp\":true,\"extra_exclude\":[]}}");
        auto t = Clock::now();
        r.run("smart_move", "{\"rules\":[{\"category\":\"document\",\"extensions\":[],\"destination\":\"" + tree +
                                "/sorted\",\"preserve_structure\":\"leaf\"}],\"dryRun\":false}");
        smart.ms.push_back(ms_since(t));

        std::string previews = "{\"previews\":[";
        for (std::size_t i = 0; i < batch; ++i) {
            std::string name = file_name(i).substr(6);
            std::string folder = tree + "/sorted/" + file_name(i).substr(0, 5);
            if (i) previews += ',';
            previews += "{\"path\":\"" + folder + "/" + name + "\",\"old_name\":\"" + name + "\",\"new_name\":\"r_" +
                        name + "\",\"new_path\":\"" + folder + "/r_" + name + "\"}";
        }
        previews += "]}";
        fs::remove(log);
        t = Clock::now();
        r.run("apply_batch_rename", previews);
        renames.ms.push_back(ms_since(t));
        if (read_text(log).size() < batch * 20) std::fprintf(stderr, "warning: the batch rename was not recorded\n");
    }
    report(smart);
    report(renames);
    fs::remove_all(dir);
    return 0;
}
