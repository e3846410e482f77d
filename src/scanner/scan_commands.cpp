#include <ctime>
#include <memory>

#include "lib/command_modules.hpp"
#include "scanner/folder_walks.hpp"
#include "scanner/insights.hpp"
#include "scanner/scanner.hpp"

namespace larkhold {

namespace {

Answer scan_directory(CommandCall& call) {
    auto path = call.path_arg("path");
    auto opts = call.arg<ScanOptions>("opts");
    auto& cancel = scan_cancel_flag();
    cancel.store(false);
    auto outcome = std::make_shared<ScanOutcome>(scan_tree(path, opts, cancel, call.app()));
    // Everything that may fail happens here; writing the text only reads.
    outcome->measure_json();
    Answer answer = call.takes_streamed_answer()
                        ? Answer::streamed([outcome](const TextSink& sink) { outcome->write_json(sink); })
                        : Answer::json(outcome->json());
    // The cache's flat list is assembled when something first reads it, so
    // the answer does not wait for it. The records stay until both that and
    // the answer are done with them.
    call.cache().replace_later(
        [outcome] { return outcome->file_entries(); },
        {[outcome] { return outcome->sizes_and_times(); },
         [outcome](const std::vector<std::size_t>& positions) { return outcome->file_entries_at(positions); }});
    return answer;
}

// A scan whose work failed answers an empty, cancelled result and leaves
// the cache empty.
Answer scan_directory_failed(CommandCall& call, const std::string&) {
    call.cache().replace({});
    ScanResult empty;
    empty.cancelled = true;
    return Answer::json(scan_result_json(empty));
}

Answer cancel_scan(CommandCall&) {
    scan_cancel_flag().store(true);
    return Answer::null();
}

Answer get_folder_stats(CommandCall& call) {
    FolderStats s = folder_stats(call.path_arg("path"));
    std::string out;
    JsonWriter w(out);
    w.begin_array();
    w.value(s.file_count);
    w.value(s.total_bytes);
    w.end_array();
    return Answer::json(std::move(out));
}

Answer list_folder_files(CommandCall& call) {
    return Answer::json(file_entries_json(read_folder_files(call.path_arg("folder"))));
}

Answer find_empty_folders(CommandCall& call) {
    auto path = call.path_arg("path");
    auto opts = call.arg<ScanOptions>("opts");
    std::string out;
    JsonWriter w(out);
    w.begin_array();
    for (const auto& folder : collect_empty_folders(path, opts)) w.value(folder);
    w.end_array();
    return Answer::json(std::move(out));
}

Answer find_large_files(CommandCall& call) {
    auto n = call.arg<std::uint64_t>("n");
    // Sizes first, whole records only for the n kept: the cached list is not assembled for fifty files.
    // Both from one snapshot: the positions mean nothing in another scan's list.
    const ScanCache::Snapshot scan = call.cache().snapshot();
    return Answer::json(file_entries_json(scan.entries_at(largest_files_order(scan.sizes_and_times(), n))));
}

std::int64_t now_seconds() { return static_cast<std::int64_t>(std::time(nullptr)); }

Answer get_recent_files(CommandCall& call) {
    auto cutoff = cutoff_seconds(now_seconds(), call.arg<std::int64_t>("days"));
    const ScanCache::FileList files = call.cache().files();
    return Answer::json(file_entries_json(*files, recent_files_order(*files, cutoff)));
}

Answer get_stale_files(CommandCall& call) {
    auto cutoff = cutoff_seconds(now_seconds(), call.arg<std::int64_t>("days"));
    const ScanCache::FileList files = call.cache().files();
    return Answer::json(file_entries_json(*files, stale_files_order(*files, cutoff)));
}

Answer get_storage_timeline(CommandCall& call) {
    return Answer::json(timeline_json(storage_timeline(call.cache().snapshot().sizes_and_times())));
}

}  // namespace

void add_scan_commands(CommandList& list) {
    list.push_back({"scan_directory", RunKind::TaskPool, scan_directory, scan_directory_failed});
    list.push_back({"cancel_scan", RunKind::Sync, cancel_scan});
    list.push_back({"get_folder_stats", RunKind::Sync, get_folder_stats});
    list.push_back({"list_folder_files", RunKind::Sync, list_folder_files});
    list.push_back({"find_empty_folders", RunKind::Sync, find_empty_folders});
    list.push_back({"find_large_files", RunKind::Sync, find_large_files});
    list.push_back({"get_recent_files", RunKind::Sync, get_recent_files});
    list.push_back({"get_stale_files", RunKind::Sync, get_stale_files});
    list.push_back({"get_storage_timeline", RunKind::Sync, get_storage_timeline});
}

}  // namespace larkhold
