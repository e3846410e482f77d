/*
 * Registers the two image commands, one that dates the images of the cached file list and one that
 * files images into dated folders. Both run on the task pool and answer with JSON. The second
 * takes its image records from the caller, in the same shape as the first one's answer, and does
 * not look at the cache.
 */
#include "exif_reader/image_dates.hpp"
#include "exif_reader/organize_images.hpp"
#include "lib/command_modules.hpp"
#include "lib/data_dir.hpp"

namespace larkhold {

void add_image_commands(CommandList& list) {
    list.push_back({"get_image_dates",
                    RunKind::TaskPool,
                    [](CommandCall& call) {
                        return Answer::json(image_date_infos_json(get_image_dates_task(call.cache(), call.app())));
                    },
                    {}});
    list.push_back({"organize_images", RunKind::TaskPool,
                    [](CommandCall& call) {
                        const auto images = call.arg<std::vector<ImageDateInfo>>("images");
                        const auto opts = call.arg<OrganizeOptions>("opts");
                        const std::string data_dir = resolve_data_dir(call.app());
                        return Answer::json(
                            organize_result_json(organize_images_task(data_dir, images, opts, call.app())));
                    },
                    // Work that ended abnormally still answers a result; what it did stays done.
                    [](CommandCall&, const std::string&) {
                        // This handler has no access to the counts of the interrupted run, so the
                        // answer carries only the error text.
                        OrganizeResult panicked;
                        panicked.errors.push_back("Task panicked");
                        return Answer::json(organize_result_json(panicked));
                    }});
}

}  // namespace larkhold
