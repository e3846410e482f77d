#include "exif_reader/image_dates.hpp"
#include "lib/command_modules.hpp"

namespace larkhold {

void add_image_commands(CommandList& list) {
    list.push_back({"get_image_dates", RunKind::TaskPool,
                    [](CommandCall& call) {
                        return Answer::json(image_date_infos_json(get_image_dates_task(call.cache(), call.app())));
                    },
                    {}});
}

}  // namespace larkhold
