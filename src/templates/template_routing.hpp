#pragma once
// Folder templates: a tree of named folders, each with an icon and the file
// extensions that belong in it. Applying one creates the tree under a base
// folder and can route every file below a source folder into it.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lib/json_read.hpp"

namespace larkhold {

class AppHandle;
class UndoBatchRecorder;

struct TemplateFolder {
    std::string id;
    std::string name;
    std::string emoji;
    std::string color;
    std::optional<std::string> style;  // absent: "emoji"
    std::vector<std::string> extensions;
    std::vector<TemplateFolder> subfolders;
    std::optional<std::uint64_t> file_count;
    std::optional<std::uint64_t> total_size;

    static TemplateFolder read_json(const Json& v);
};

// One extension (normalised) and the template folder it is routed into.
struct RouteEntry {
    std::string extension;
    std::string folder;
};
using RouteTable = std::vector<RouteEntry>;

struct RoutedFile {
    std::string src;
    std::string dst;
    std::string name;
    std::uint64_t size = 0;
    std::string extension;
};

struct TemplateApplyResult {
    std::vector<std::string> folders_created;
    std::vector<std::string> folder_errors;
    std::vector<RoutedFile> routed;
    std::uint64_t skipped = 0;
    std::vector<std::string> route_errors;

    std::string to_json() const;
};

// The answer of a routing task that ended abnormally.
TemplateApplyResult template_task_panicked();

// Creates the tree under `base` in pre-order and gives each folder its drawn
// icon; a failed folder is reported and its subfolders are still tried. A
// folder whose name is not one plain name ("", ".", "..", holding "/") is
// reported and neither it nor anything below it is created.
void create_template_folders(const std::string& base, const std::vector<TemplateFolder>& folders,
                             std::vector<std::string>& created, std::vector<std::string>& errors);

// " .PDF" and "..pdf" become "pdf"; nullopt when nothing is left.
std::optional<std::string> normalise_route_extension(const std::string& entry);

// Appends the tree's route entries in pre-order, a folder's own before its
// subfolders'.
void build_route_table(const std::string& base, const std::vector<TemplateFolder>& folders, RouteTable& table);

// Deepest folder first, pre-order kept among equal depths: the first entry
// for an extension is where it goes.
void sort_route_table(RouteTable& table);

// The core: creates the tree, then plans (dry run), moves or copies every
// file below `source` into it. An empty `source` routes nothing. Each move
// goes to `recorder` as it is made. A file whose path is not valid Unicode
// is reported and left where it is.
TemplateApplyResult apply_template(const std::string& base, const std::string& source,
                                   const std::vector<TemplateFolder>& folders, bool move_files, bool dry_run,
                                   UndoBatchRecorder* recorder = nullptr);

// apply_template, recording a real move run as one undo operation.
TemplateApplyResult apply_template_task(const std::string& data_dir, const std::string& base, const std::string& source,
                                        const std::vector<TemplateFolder>& folders, bool move_files, bool dry_run,
                                        AppHandle& app);

}  // namespace larkhold
