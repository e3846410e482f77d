/*
 * Stores the icon as a file URI in the folder's GIO metadata with one synchronous call; the GLib
 * objects, the URI string and any error are released before the result is returned.
 */
#include "platform/gio_metadata.hpp"

#include <gio/gio.h>

namespace larkhold::platform {

bool set_custom_folder_icon(const std::string& folder, const std::string& icon_path) {
    GFile* dir = g_file_new_for_path(folder.c_str());
    GFile* icon = g_file_new_for_path(icon_path.c_str());
    char* uri = g_file_get_uri(icon);
    GError* error = nullptr;
    gboolean ok =
        g_file_set_attribute_string(dir, "metadata::custom-icon", uri, G_FILE_QUERY_INFO_NONE, nullptr, &error);
    if (error) g_error_free(error);
    g_free(uri);
    g_object_unref(icon);
    g_object_unref(dir);
    return ok;
}

}  // namespace larkhold::platform
