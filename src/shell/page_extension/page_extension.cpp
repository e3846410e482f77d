// The page extension, loaded by WebKit into the window's web process. It
// receives big answers (a scan of a million files is some 200 MB of JSON) as
// a sealed memory file and builds the JSON value straight in the page's
// JavaScript context, then settles the page's call with it: no copy of the
// text through the window process and no JavaScript string of that size
// left behind. Everything here runs on the web process's main thread, which
// is the page's JavaScript thread.
#include <fcntl.h>
#include <gio/gunixfdlist.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <webkit2/webkit-web-extension.h>

#include <cstdint>

#include "shell/page_messages.hpp"
#include "shell/page_rules.hpp"

namespace {

using larkhold::shell::is_app_url;
using larkhold::shell::kAnswerDelivered;
using larkhold::shell::kAnswerMessage;

constexpr char kContextKey[] = "larkhold-js-context";

// A new document in the main frame: its context, when it is one of the
// application's pages (only those hold the bridge).
void on_window_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
    if (!webkit_frame_is_main_frame(frame)) return;
    const char* uri = webkit_frame_get_uri(frame);
    JSCContext* context =
        uri && is_app_url(uri) ? webkit_frame_get_js_context_for_script_world(frame, world) : nullptr;
    g_object_set_data_full(G_OBJECT(page), kContextKey, context, context ? g_object_unref : nullptr);
}

// Calls the bridge's window.__LARKHOLD__._settle(id, ok, value); nothing
// when the page that asked is gone.
void settle(JSCContext* context, std::uint64_t id, bool ok, JSCValue* value) {
    JSCValue* bridge = jsc_context_get_value(context, "__LARKHOLD__");
    JSCValue* fn = jsc_value_is_object(bridge) ? jsc_value_object_get_property(bridge, "_settle") : nullptr;
    if (fn && jsc_value_is_function(fn)) {
        JSCValue* result = jsc_value_function_call(fn, G_TYPE_DOUBLE, static_cast<double>(id), G_TYPE_BOOLEAN,
                                                   ok ? TRUE : FALSE, JSC_TYPE_VALUE, value, G_TYPE_NONE);
        if (result) g_object_unref(result);
    }
    if (fn) g_object_unref(fn);
    g_object_unref(bridge);
}

// The memory file's text, mapped; nullptr unless it holds exactly `length`
// bytes and a closing NUL.
const char* map_answer(WebKitUserMessage* message, std::uint64_t length) {
    GUnixFDList* fds = webkit_user_message_get_fd_list(message);
    int fd = fds && g_unix_fd_list_get_length(fds) == 1 ? g_unix_fd_list_get(fds, 0, nullptr) : -1;
    if (fd < 0) return nullptr;
    struct stat st;
    void* text = MAP_FAILED;
    // Sealed by the window, so the size cannot change under the mapping.
    if (::fstat(fd, &st) == 0 && static_cast<std::uint64_t>(st.st_size) == length + 1 &&
        (::fcntl(fd, F_GET_SEALS) & F_SEAL_SHRINK))
        text = ::mmap(nullptr, length + 1, PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (text == MAP_FAILED) return nullptr;
    if (static_cast<const char*>(text)[length] != '\0') {
        ::munmap(text, length + 1);
        return nullptr;
    }
    return static_cast<const char*>(text);
}

void deliver(WebKitWebPage* page, WebKitUserMessage* message) {
    GVariant* parameters = webkit_user_message_get_parameters(message);
    if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(tt)"))) return;
    guint64 id = 0, length = 0;
    g_variant_get(parameters, "(tt)", &id, &length);
    auto* context = static_cast<JSCContext*>(g_object_get_data(G_OBJECT(page), kContextKey));
    if (!context) return;  // no page of the application is showing

    const char* text = map_answer(message, length);
    jsc_context_clear_exception(context);
    JSCValue* value = text ? jsc_value_new_from_json(context, text) : nullptr;
    if (text) ::munmap(const_cast<char*>(text), length + 1);  // the parser made its own copy
    JSCException* exception = jsc_context_get_exception(context);
    if (value && !exception) {
        settle(context, id, true, value);
    } else {
        const char* why = exception ? jsc_exception_get_message(exception) : "the answer could not be read";
        JSCValue* reason = jsc_value_new_string(context, why);
        settle(context, id, false, reason);
        g_object_unref(reason);
    }
    if (exception) jsc_context_clear_exception(context);
    if (value) g_object_unref(value);
}

gboolean on_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
    if (g_strcmp0(webkit_user_message_get_name(message), kAnswerMessage) != 0) return FALSE;
    deliver(page, message);
    // Answered even when dropped: the window must not fall back to another route.
    webkit_user_message_send_reply(message, webkit_user_message_new(kAnswerDelivered, nullptr));
    return TRUE;
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
    g_signal_connect(page, "user-message-received", G_CALLBACK(on_message), nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(on_window_cleared),
                     nullptr);
    g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
}
