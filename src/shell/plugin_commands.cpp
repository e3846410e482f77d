// The shell's own commands that the page uses ("plugin:{module}|{command}").
// They run on the main thread; the permission table was checked before.
#include "lib/json_read.hpp"
#include "platform/data_dirs.hpp"
#include "shell/dialog_text.hpp"
#include "shell/permissions.hpp"
#include "shell/window_shell.hpp"

namespace larkhold::shell {

namespace {

std::string text_arg(const Json& args, const char* key) {
    if (args.is_object()) {
        auto it = args.find(key);
        if (it != args.end() && it->is_string()) return it->get<std::string>();
    }
    return {};
}

std::string json_text(const std::string& text) {
    return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

void WindowShell::run_plugin_command(const PageCall& call, Reply reply) {
    if (call.args_json.size() > kMaxPluginArgumentBytes)
        return reply(Answer::error("the arguments of " + call.command + " are too long: " +
                                   std::to_string(call.args_json.size()) + " bytes, at most " +
                                   std::to_string(kMaxPluginArgumentBytes)));
    Json args = Json::parse(call.args_json, nullptr, /*allow_exceptions=*/false);
    if (args.is_discarded()) args = Json::object();
    auto cmd = parse_plugin_command(call.command);
    std::string name = std::string(cmd->module) + "|" + std::string(cmd->command);

    if (name == "event|listen") return listen(args, reply);
    if (name == "event|unlisten") return unlisten(args, reply);
    if (name == "path|resolve_directory") return resolve_directory(args, reply);
    if (name == "window|start_dragging") return start_dragging(reply);
    if (name == "window|internal_toggle_maximize") return toggle_maximize(reply);
    if (name == "dialog|message") return message_dialog(args, reply);
    if (name == "opener|open_url") {
        std::string url = text_arg(args, "url");
        if (!opener_url_allowed(url)) return reply(Answer::error("Not allowed to open url " + url));
        return open_with_system(url, reply);
    }
    if (name == "shell|open") {
        std::string path = text_arg(args, "path");
        if (!shell_open_allowed(path)) return reply(Answer::error("Not allowed to open path " + path));
        return open_with_system(path, reply);
    }
    // Granted to the page but not provided by this shell.
    reply(Answer::error(not_found_text(call.command)));
}

void WindowShell::listen(const Json& args, const Reply& reply) {
    std::string event = text_arg(args, "event");
    auto handler = args.is_object() ? args.find("handler") : args.end();
    if (event.empty() || handler == args.end() || !handler->is_number_integer())
        return reply(Answer::error("listen needs an event name and a handler"));
    std::vector<Delivery> replay;
    std::uint64_t id = hub_.listen(event, handler->get<std::int64_t>(), EventHub::Clock::now(), replay);
    reply(Answer::json(std::to_string(id)));
    std::string script;  // the held events go to the page in one evaluation, like live ones
    for (const auto& d : replay) script += callback_script(d.callback, delivery_message(d));
    if (!script.empty()) run_script(script);
}

void WindowShell::unlisten(const Json& args, const Reply& reply) {
    auto id = args.is_object() ? args.find("eventId") : args.end();
    if (id != args.end() && id->is_number_unsigned()) hub_.unlisten(text_arg(args, "event"), id->get<std::uint64_t>());
    reply(Answer::null());
}

void WindowShell::resolve_directory(const Json& args, const Reply& reply) {
    std::string directory = text_arg(args, "directory");
    if (directory != "home") return reply(Answer::error("unknown directory " + directory));
    auto home = platform::home_dir();
    if (!home) return reply(Answer::error("the home folder cannot be found"));
    reply(Answer::json(json_text(*home)));
}

gboolean WindowShell::on_button_press(GtkWidget*, GdkEventButton* event, gpointer self) {
    // Remembered so that a drag asked for by the page starts from this press.
    auto* shell = static_cast<WindowShell*>(self);
    if (shell->last_press_) gdk_event_free(reinterpret_cast<GdkEvent*>(shell->last_press_));
    shell->last_press_ = reinterpret_cast<GdkEventButton*>(gdk_event_copy(reinterpret_cast<GdkEvent*>(event)));
    return FALSE;
}

void WindowShell::start_dragging(const Reply& reply) {
    if (last_press_)
        gtk_window_begin_move_drag(GTK_WINDOW(window_), static_cast<gint>(last_press_->button),
                                   static_cast<gint>(last_press_->x_root), static_cast<gint>(last_press_->y_root),
                                   last_press_->time);
    reply(Answer::null());
}

void WindowShell::toggle_maximize(const Reply& reply) {
    if (gtk_window_is_maximized(GTK_WINDOW(window_)))
        gtk_window_unmaximize(GTK_WINDOW(window_));
    else
        gtk_window_maximize(GTK_WINDOW(window_));
    reply(Answer::null());
}

void WindowShell::message_dialog(const Json& args, const Reply& reply) {
    std::string kind = text_arg(args, "kind");
    GtkMessageType type = kind == "warning" ? GTK_MESSAGE_WARNING
                          : kind == "error" ? GTK_MESSAGE_ERROR
                                            : GTK_MESSAGE_INFO;
    std::string message = dialog_text(text_arg(args, "message"), kMaxMessageChars, kMaxMessageLines);
    GtkWidget* dialog = gtk_message_dialog_new(GTK_WINDOW(window_), GTK_DIALOG_DESTROY_WITH_PARENT, type,
                                               GTK_BUTTONS_OK, "%s", message.c_str());
    std::string title = dialog_text(text_arg(args, "title"), kMaxTitleChars, kMaxTitleLines);
    gtk_window_set_title(GTK_WINDOW(dialog), title.empty() ? std::string(kProductName).c_str() : title.c_str());
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    // The call answers when the dialog closes; the page does not wait for it.
    auto* pending = new Reply(reply);
    g_signal_connect_data(dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint, gpointer data) {
                              (*static_cast<Reply*>(data))(Answer::json("true"));
                              gtk_widget_destroy(GTK_WIDGET(d));
                          }),
                          pending, [](gpointer data, GClosure*) { delete static_cast<Reply*>(data); },
                          GConnectFlags(0));
    gtk_widget_show(dialog);
}

void WindowShell::open_with_system(const std::string& uri, const Reply& reply) {
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
        std::string message = error ? error->message : "cannot open " + uri;
        if (error) g_error_free(error);
        return reply(Answer::error(message));
    }
    reply(Answer::null());
}

}  // namespace larkhold::shell
