/*
 * Hands both jobs to GIO and turns its GError into the returned text, where nullopt means success.
 */
#include "platform/trash.hpp"

#include <gio/gio.h>

namespace larkhold::platform {

std::optional<std::string> move_to_trash(const std::string& path) {
    GFile* file = g_file_new_for_path(path.c_str());
    GError* error = nullptr;
    std::optional<std::string> failure;
    if (!g_file_trash(file, nullptr, &error)) {
        // The message is copied into the string here, before the error that owns it is freed; the
        // fixed text covers a failure without a message.
        failure = error && error->message ? error->message : "Cannot move to the trash";
        if (error) g_error_free(error);
    }
    g_object_unref(file);
    return failure;
}

std::optional<std::string> open_trash_window() {
    GError* error = nullptr;
    if (g_app_info_launch_default_for_uri("trash:///", nullptr, &error)) return std::nullopt;
    // GIO's own text alone ("Operation not supported") would not say what failed.
    std::string text = "Cannot open the Trash";
    // An empty message is left out, so the text never ends in a bare colon.
    if (error && error->message && *error->message) text += std::string(": ") + error->message;
    if (error) g_error_free(error);
    return text;
}

}  // namespace larkhold::platform
