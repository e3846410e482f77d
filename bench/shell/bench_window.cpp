// The real window plus two commands for timing the bridge:
// `bench_file_list` {"n": count, "build_only": bool} answers `n` made-up file
// entries, every tenth with a name that is not ASCII, as a scan of a user's
// files has (or their JSON's length, to time the JSON apart from its trip to
// the page); `bench_events` {"n": count} emits `n` progress-like events as
// fast as it can and answers null.
#include <string>
#include <vector>

#include "scanner/records.hpp"
#include "shell/run.hpp"

namespace {

larkhold::Answer file_list(larkhold::CommandCall& call) {
    auto n = call.arg<std::uint64_t>("n");
    bool build_only = call.arg<bool>("build_only");
    static const char* const kinds[][2] = {{"jpg", "image"},   {"mp4", "video"}, {"pdf", "document"},
                                           {"zip", "archive"}, {"mp3", "audio"}, {"txt", "other"}};
    std::vector<larkhold::FileEntry> files;
    files.reserve(n);
    for (std::uint64_t i = 0; i < n; ++i) {
        const auto& kind = kinds[i % 6];
        larkhold::FileEntry e;
        e.name =
            std::string(i % 10 == 0 ? "caf\u00e9-\u65e5\u672c " : "") + "file-" + std::to_string(i) + "." + kind[0];
        e.path = "/home/user/Documents/project-" + std::to_string(i / 10000) + "/folder-" +
                 std::to_string(i / 100 % 100) + "/" + e.name;
        e.size = 1000 + (i * 7919) % 50'000'000;
        e.extension = kind[0];
        e.category = kind[1];
        e.modified = 1'600'000'000 + static_cast<std::int64_t>(i % 100'000'000);
        e.created = e.modified - 3600;
        e.is_temp = i % 97 == 0;
        files.push_back(std::move(e));
    }
    std::string json = larkhold::file_entries_json(files);
    return build_only ? larkhold::Answer::json(std::to_string(json.size())) : larkhold::Answer::json(std::move(json));
}

larkhold::Answer events(larkhold::CommandCall& call) {
    auto n = call.arg<std::uint64_t>("n");
    for (std::uint64_t i = 1; i <= n; ++i)
        call.emit("bench_progress", "{\"files_scanned\":" + std::to_string(i * 500) +
                                        ",\"current_path\":\"/home/user/Documents/project/file.txt\"}");
    return larkhold::Answer::null();
}

}  // namespace

int main(int argc, char** argv) {
    return larkhold::shell::run(argc, argv,
                                {{"bench_file_list", larkhold::RunKind::TaskPool, file_list, {}},
                                 {"bench_events", larkhold::RunKind::TaskPool, events, {}}});
}
