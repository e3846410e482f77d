#include "undo/thumbnail.hpp"

#include <stdexcept>

#include <dlfcn.h>

#include "platform/install_layout.hpp"
#include "undo/thumbnail_module.hpp"

namespace larkhold {

namespace {

// Loads the thumbnail module once; a process that cannot find it cannot
// make thumbnails at all, which is an installation fault, not a bad picture.
MakeThumbnailFn thumbnail_entry() {
    static const MakeThumbnailFn entry = [] {
        auto dir = platform::companion_dir({LARKHOLD_BUILD_DIR, LARKHOLD_MODULE_DIR, LARKHOLD_INSTALLED_MODULE_DIR});
        if (!dir) throw std::runtime_error(std::string("cannot find the thumbnail module ") + kThumbnailModuleFile);
        const std::string file = *dir + "/" + kThumbnailModuleFile;
        void* module = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) throw std::runtime_error(std::string("cannot load the thumbnail module: ") + ::dlerror());
        auto fn = reinterpret_cast<MakeThumbnailFn>(::dlsym(module, kThumbnailEntryName));
        if (!fn) throw std::runtime_error("the thumbnail module " + file + " has no " + kThumbnailEntryName);
        return fn;  // the module stays loaded for the life of the process
    }();
    return entry;
}

}  // namespace

std::optional<std::string> get_thumbnail(const std::string& path, std::uint32_t max_px) {
    std::string url;
    if (!thumbnail_entry()(path.c_str(), max_px, &url)) return std::nullopt;
    return url;
}

}  // namespace larkhold
