// Fuzzes the JSON reader: each input is a text the native side reads from
// outside, taken both ways it arrives: as a stored file's record (strict
// parse, then each record type) and as a command's argument object (through
// the dispatcher, read as typed arguments).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "exif_reader/image_dates.hpp"
#include "exif_reader/organize_images.hpp"
#include "lib/dispatcher.hpp"
#include "lib/headless_app.hpp"
#include "lib/json_read.hpp"
#include "lib/profiles.hpp"
#include "scanner/records.hpp"
#include "templates/smart_move.hpp"
#include "templates/template_routing.hpp"
#include "undo/batch_rename.hpp"
#include "undo/file_ops.hpp"
#include "undo/undo_log.hpp"

using namespace larkhold;

namespace {

template <class T>
void try_read(const Json& value) {
    try {
        (void)read_json<T>(value);
    } catch (const JsonError&) {
    }
}

void read_as_records(const Json& value) {
    (void)describe_json_value(value);
    try_read<ProfileStore>(value);
    try_read<UndoOp>(value);
    try_read<ScanOptions>(value);
    try_read<FileEntry>(value);
    try_read<std::vector<RenameEntry>>(value);
    try_read<RenameRule>(value);
    try_read<std::vector<RenamePreviewItem>>(value);
    try_read<std::vector<TemplateFolder>>(value);
    try_read<std::vector<MoveRule>>(value);
    try_read<OrganizeOptions>(value);
    try_read<std::vector<ImageDateInfo>>(value);
    try_read<std::vector<std::uint8_t>>(value);
    try_read<std::int64_t>(value);
}

template <class T>
void try_arg(const CommandCall& call, const char* key) {
    try {
        (void)call.arg<T>(key);
    } catch (const ArgError&) {
    }
}

// A command that reads arguments of each kind and never touches the disk.
CommandList probe_command() {
    CommandList list;
    list.push_back({"fuzz_read_arguments", RunKind::Sync, [](CommandCall& c) {
                        try_arg<PathText>(c, "path");
                        try_arg<ScanOptions>(c, "opts");
                        try_arg<std::vector<MoveRule>>(c, "rules");
                        try_arg<std::vector<TemplateFolder>>(c, "folders");
                        try_arg<std::uint64_t>(c, "n");
                        try_arg<std::int64_t>(c, "days");
                        try_arg<std::vector<std::uint8_t>>(c, "pngBytes");
                        return Answer::null();
                    }});
    return list;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        read_as_records(parse_json_strict(text));
    } catch (const JsonError&) {
    }

    static HeadlessApp app;
    static ScanCache cache;
    static CommandDispatcher dispatcher(app, cache, probe_command());
    dispatcher.dispatch_command({"fuzz_read_arguments", text}, [](Answer) {});
    return 0;
}
