// The shell's own commands that the page uses ("plugin:{module}|{command}"),
// rows of the one command table beside the core's. The page's permission
// table is checked before any of them runs; they run on the main thread,
// which delivers them, and read their arguments leniently (a missing text is
// empty). A granted name without a row here answers "Command … not found".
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

CommandList WindowShell::own_commands() {
    // Sync: each runs at once on the thread that delivers it, the main thread.
    auto row = [](std::string name, CommandBody body) {
        return CommandSpec{std::move(name), RunKind::Sync, std::move(body), {}};
    };
    CommandList list;
    list.push_back(row("plugin:event|listen", [this](CommandCall& c) { return listen(c.raw_args()); }));
    list.push_back(row("plugin:event|unlisten", [this](CommandCall& c) { return unlisten(c.raw_args()); }));
    list.push_back(
        row("plugin:path|resolve_directory", [](CommandCall& c) { return resolve_directory(c.raw_args()); }));
    list.push_back(row("plugin:window|start_dragging", [this](CommandCall&) { return start_dragging(); }));
    list.push_back(row("plugin:window|internal_toggle_maximize", [this](CommandCall&) { return toggle_maximize(); }));
    list.push_back(row("plugin:dialog|message", [this](CommandCall& c) {
        message_dialog(c.raw_args(), c.answer_later());
        return Answer::null();
    }));
    list.push_back(row("plugin:opener|open_url", [](CommandCall& c) {
        std::string url = text_arg(c.raw_args(), "url");
        if (!opener_url_allowed(url)) return Answer::error("Not allowed to open url " + url);
        return open_with_system(url);
    }));
    list.push_back(row("plugin:shell|open", [](CommandCall& c) {
        std::string path = text_arg(c.raw_args(), "path");
        if (!shell_open_allowed(path)) return Answer::error("Not allowed to open path " + path);
        return open_with_system(path);
    }));
    return list;
}

Answer WindowShell::listen(const Json& args) {
    std::string event = text_arg(args, "event");
    auto handler = args.is_object() ? args.find("handler") : args.end();
    if (event.empty() || handler == args.end() || !handler->is_number_integer())
        return Answer::error("listen needs an event name and a handler");
    std::vector<Delivery> replay;
    std::uint64_t id = hub_.listen(event, handler->get<std::int64_t>(), EventHub::Clock::now(), replay);
    // The held events go to the page in one evaluation, like live ones, ahead
    // of the answer, which reaches the page from a later main-loop turn.
    std::string script;
    for (const auto& d : replay) script += callback_script(d.callback, delivery_message(d));
    if (!script.empty()) run_script(script);
    return Answer::json(std::to_string(id));
}

Answer WindowShell::unlisten(const Json& args) {
    auto id = args.is_object() ? args.find("eventId") : args.end();
    if (id != args.end() && id->is_number_unsigned()) hub_.unlisten(text_arg(args, "event"), id->get<std::uint64_t>());
    return Answer::null();
}

Answer WindowShell::resolve_directory(const Json& args) {
    std::string directory = text_arg(args, "directory");
    if (directory != "home") return Answer::error("unknown directory " + directory);
    auto home = platform::home_dir();
    if (!home) return Answer::error("the home folder cannot be found");
    return Answer::json(json_text(*home));
}

gboolean WindowShell::on_button_press(GtkWidget*, GdkEventButton* event, gpointer self) {
    // Remembered so that a drag asked for by the page starts from this press.
    auto* shell = static_cast<WindowShell*>(self);
    if (shell->last_press_) gdk_event_free(reinterpret_cast<GdkEvent*>(shell->last_press_));
    shell->last_press_ = reinterpret_cast<GdkEventButton*>(gdk_event_copy(reinterpret_cast<GdkEvent*>(event)));
    return FALSE;
}

Answer WindowShell::start_dragging() {
    if (last_press_)
        gtk_window_begin_move_drag(GTK_WINDOW(window_), static_cast<gint>(last_press_->button),
                                   static_cast<gint>(last_press_->x_root), static_cast<gint>(last_press_->y_root),
                                   last_press_->time);
    return Answer::null();
}

Answer WindowShell::toggle_maximize() {
    if (gtk_window_is_maximized(GTK_WINDOW(window_)))
        gtk_window_unmaximize(GTK_WINDOW(window_));
    else
        gtk_window_maximize(GTK_WINDOW(window_));
    return Answer::null();
}

void WindowShell::message_dialog(const Json& args, Reply reply) {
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
    auto* pending = new Reply(std::move(reply));
    g_signal_connect_data(
        dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint, gpointer data) {
            (*static_cast<Reply*>(data))(Answer::json("true"));
            gtk_widget_destroy(GTK_WIDGET(d));
        }),
        pending, [](gpointer data, GClosure*) { delete static_cast<Reply*>(data); }, GConnectFlags(0));
    gtk_widget_show(dialog);
}

Answer WindowShell::open_with_system(const std::string& uri) {
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
        std::string message = error ? error->message : "cannot open " + uri;
        if (error) g_error_free(error);
        return Answer::error(message);
    }
    return Answer::null();
}

}  // namespace larkhold::shell
