/*
 * Runs the window and its web view, and carries calls, answers and events between the page and the
 * commands. A page message is checked on the main thread, then runs there if it is a shell command
 * or on a thread pool otherwise; its answer is posted back to the main loop and dropped if another
 * page has loaded meanwhile. Events gather in a locked queue that one main-loop turn empties, and
 * a folder pick blocks its calling thread until the main loop answers it. The window is built
 * first, then shown, and close_down comes after the main loop has ended.
 */
#include "shell/window_shell.hpp"

#include <fcntl.h>
#include <gio/gunixfdlist.h>
#include <sys/mman.h>
#include <unistd.h>

#include <utility>

#include "lib/utf8.hpp"
#include "shell/assets.hpp"
#include "shell/dialog_text.hpp"
#include "shell/page_messages.hpp"
#include "shell/page_rules.hpp"
#include "shell/permissions.hpp"

namespace larkhold::shell {

namespace {

// Used both in the signal's detail and in the handler's registration; the two must agree or no
// message arrives.
constexpr char kMessageHandler[] = "larkhold";
constexpr int kWidth = 1280, kHeight = 800, kMinWidth = 1024, kMinHeight = 600;
// Enough workers that a few long synchronous commands never hold up the rest.
constexpr int kWorkers = 16;

gboolean run_posted(gpointer data) {
    // GLib keeps ownership of the function: after G_SOURCE_REMOVE it calls delete_posted, which
    // frees it together with what it captured.
    auto* fn = static_cast<std::function<void()>*>(data);
    (*fn)();
    return G_SOURCE_REMOVE;
}

void delete_posted(gpointer data) { delete static_cast<std::function<void()>*>(data); }

// A missing property reads as JavaScript's undefined, which is no string, so it gives an empty
// text just as a number would.
std::string js_string(JSCValue* object, const char* property) {
    JSCValue* value = jsc_value_object_get_property(object, property);
    std::string out;
    if (jsc_value_is_string(value)) {
        char* text = jsc_value_to_string(value);
        out = text;
        g_free(text);
    }
    g_object_unref(value);
    return out;
}

// Serves `bytes` (taken over) with the given type, headers and status.
void finish_with(WebKitURISchemeRequest* request, std::string bytes, const char* mime_type, bool html, int status = 200,
                 const char* reason = "OK") {
    // The bytes move to the heap so that the GBytes can point at them without a copy. They are
    // freed with its last reference, which the stream may hold long after this function has
    // returned.
    auto* owned = new std::string(std::move(bytes));
    GBytes* gbytes = g_bytes_new_with_free_func(
        owned->data(), owned->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, owned);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(gbytes);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(gbytes)));
    webkit_uri_scheme_response_set_content_type(response, mime_type);
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), reason);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    if (html)
        soup_message_headers_append(headers, "Content-Security-Policy", std::string(kContentSecurityPolicy).c_str());
    soup_message_headers_append(headers, "Cache-Control", "no-store");
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response);
    // These drop our own references; the request keeps the response, and through it the stream and
    // the bytes, for as long as it needs them.
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(gbytes);
}

// An HTTP status the page can read (response.status), not a failed load.
void finish_not_found(WebKitURISchemeRequest* request) {
    finish_with(request, "Not Found", "text/plain; charset=utf-8", false, 404, "Not Found");
}

void finish_damaged(WebKitURISchemeRequest* request) {
    finish_with(request, "Internal Server Error", "text/plain; charset=utf-8", false, 500, "Internal Server Error");
}

// {"id": call_id, "text": ...} for kSettleTextFunction (floating ref sunk);
// `text` holds the answer's ASCII JSON and a closing NUL, handed to GLib
// without a copy. Compact JSON never holds a raw NUL.
GVariant* settle_text_arguments(std::uint64_t call_id, GBytes* text_bytes) {
    // TRUE makes GLib skip its check of the string, so the bytes must be valid UTF-8 with a single
    // NUL at the very end. The variant takes its own reference on `text_bytes`; the caller still
    // has to release its own.
    GVariant* text = g_variant_new_from_bytes(G_VARIANT_TYPE_STRING, text_bytes, TRUE);
    GVariantDict dict;
    g_variant_dict_init(&dict, nullptr);
    g_variant_dict_insert_value(&dict, "id", g_variant_new_uint64(call_id));
    g_variant_dict_insert_value(&dict, "text", text);
    return g_variant_ref_sink(g_variant_dict_end(&dict));
}

// The string's bytes with the NUL it always ends in (takes the string).
GBytes* bytes_of(std::string text) {
    auto* owned = new std::string(std::move(text));
    // The pointer is taken from the heap string, not from the argument: a short string keeps its
    // characters inside the object itself, so they move with it. "null" is passed on as 5 bytes.
    return g_bytes_new_with_free_func(
        owned->c_str(), owned->size() + 1, [](gpointer p) { delete static_cast<std::string*>(p); }, owned);
}

// The answer file's bytes (`length` and its NUL), mapped; nullptr on failure.
// Closes `fd`.
GBytes* bytes_of_file(int fd, std::uint64_t length) {
    // One byte more than the JSON, for the closing NUL. The mapping keeps the file alive by
    // itself, so the descriptor can be closed at once, whether mapping worked or not.
    void* text = ::mmap(nullptr, length + 1, PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (text == MAP_FAILED) return nullptr;
    struct Mapping {
        void* at;
        std::size_t size;
    };
    // munmap needs the size as well as the address, but the free function gets a single pointer,
    // so both travel in a small struct.
    auto* mapping = new Mapping{text, length + 1};
    return g_bytes_new_with_free_func(
        text, length + 1,
        [](gpointer p) {
            auto* m = static_cast<Mapping*>(p);
            ::munmap(m->at, m->size);
            delete m;
        },
        mapping);
}

// kAnswerParameters for a big answer (floating).
GVariant* answer_parameters(std::uint64_t call_id, std::uint64_t length, const AnswerSlices& slices) {
    // The fixed array is read as raw 64-bit words, so the offsets are first copied into exactly
    // that type. GLib copies them again, and `cuts` may go when this returns.
    std::vector<guint64> cuts(slices.cuts.begin(), slices.cuts.end());
    GVariant* fields[] = {
        g_variant_new_uint64(call_id),
        g_variant_new_uint64(length),
        g_variant_new_uint64(slices.open),
        g_variant_new_uint64(slices.close),
        g_variant_new_fixed_array(G_VARIANT_TYPE_UINT64, cuts.data(), cuts.size(), sizeof(guint64)),
        g_variant_new_string(slices.path.c_str()),
    };
    // The order of the fields must match kAnswerParameters, "(ttttats)": four numbers, the array
    // of cuts, the path. The tuple takes over their floating references.
    return g_variant_new_tuple(fields, G_N_ELEMENTS(fields));
}

// A big answer on its way to the page extension; `kept` is a second handle
// on its file, for the text route should the page have no extension.
struct SentAnswer {
    WindowShell* shell;
    // Checked again in settle_text, because another page may load while the message is under way.
    std::uint64_t generation;
    std::uint64_t call_id;
    // -1 when the handle could not be duplicated; otherwise on_answer_sent closes it or hands it
    // to bytes_of_file, which does.
    int kept;
    std::uint64_t length;
};

}  // namespace

// May be called from any thread; `fn` runs once on the thread that iterates the default main
// context. High idle priority puts it ahead of GTK's redraws and of ordinary idle work.
void post_to_main(std::function<void()> fn) {
    g_idle_add_full(G_PRIORITY_HIGH_IDLE, run_posted, new std::function<void()>(std::move(fn)), delete_posted);
}

WindowShell::WindowShell(ShellContext context) : context_(std::move(context)) {
    // The dispatcher must exist before the pool, whose jobs call it, and the pool before the view,
    // whose messages fill it. The specs in context_.extra_commands are moved out here and must not
    // be used afterwards.
    CommandList extra = own_commands();
    for (auto& spec : context_.extra_commands) extra.push_back(std::move(spec));
    dispatcher_ = std::make_unique<CommandDispatcher>(*this, cache_, std::move(extra));
    // Not exclusive, so threads are started when needed. With 16 calls running, a further one
    // waits in the pool's queue.
    pool_ = g_thread_pool_new(on_pool_job, this, kWorkers, FALSE, nullptr);
    build_window();
    build_web_view();
}

WindowShell::~WindowShell() {
    // run() never deletes the shell: an ordinary close goes through close_down and then ends the
    // process.
    if (pool_) g_thread_pool_free(pool_, TRUE, FALSE);
    if (last_press_) gdk_event_free(reinterpret_cast<GdkEvent*>(last_press_));
}

void WindowShell::build_window() {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window_), std::string(kProductName).c_str());
    gtk_window_set_default_size(GTK_WINDOW(window_), kWidth, kHeight);
    GdkGeometry geometry{};
    geometry.min_width = kMinWidth;
    geometry.min_height = kMinHeight;
    gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &geometry, GDK_HINT_MIN_SIZE);

    GList* icons = nullptr;
    for (const auto& png : context_.icon_pngs) {
        // An icon that cannot be decoded is left out and the others are still used. The loader
        // must be closed before its image is complete, and the image belongs to the loader, hence
        // the extra reference for the list.
        GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
        if (loader &&
            gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png.data()), png.size(), nullptr) &&
            gdk_pixbuf_loader_close(loader, nullptr)) {
            if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader))
                icons = g_list_append(icons, g_object_ref(pixbuf));
        }
        if (loader) g_object_unref(loader);
    }
    if (icons) {
        gtk_window_set_default_icon_list(icons);
        gtk_window_set_icon_list(GTK_WINDOW(window_), icons);
        g_list_free_full(icons, g_object_unref);
    }
    // Closing the only window ends the program.
    g_signal_connect(window_, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
}

void WindowShell::build_web_view() {
    // The context is fully set up before a view is made from it: the scheme handler and the
    // extension folder have to be in place when the first web process starts and the first page
    // loads.
    web_context_ = webkit_web_context_new();
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context_);
    webkit_security_manager_register_uri_scheme_as_secure(security, kAppScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kAppScheme);
    webkit_web_context_register_uri_scheme(web_context_, kAppScheme, on_scheme_request, this, nullptr);
    // Only a first guess from the folder being found; on_answer_sent turns it off when no
    // extension picks up a message.
    use_extension_ = context_.web_extensions_dir.has_value();
    if (use_extension_)
        g_signal_connect(
            web_context_, "initialize-web-extensions", G_CALLBACK(+[](WebKitWebContext* web_context, gpointer dir) {
                // `dir` points into context_.web_extensions_dir, and the signal can come again for
                // a later web process, so that string must stay unchanged while the web context
                // lives.
                webkit_web_context_set_web_extensions_directory(web_context, static_cast<const char*>(dir));
            }),
            const_cast<char*>(context_.web_extensions_dir->c_str()));
    if (context_.automation) {
        webkit_web_context_set_automation_allowed(web_context_, TRUE);
        g_signal_connect(web_context_, "automation-started", G_CALLBACK(on_automation_started), this);
    }

    content_ = webkit_user_content_manager_new();
    // The bridge goes into the application's own pages only.
    const char* const app_pages[] = {kAppUrlPattern, nullptr};
    // Injected at document start, so the page's own scripts already find the bridge, and into the
    // top frame alone, so an embedded frame does not get it.
    WebKitUserScript* bridge =
        webkit_user_script_new(context_.bridge_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, app_pages, nullptr);
    webkit_user_content_manager_add_script(content_, bridge);
    webkit_user_script_unref(bridge);
    g_signal_connect(content_, (std::string("script-message-received::") + kMessageHandler).c_str(),
                     G_CALLBACK(on_script_message), this);
    // Registered after the signal is connected, so that no message can arrive without a receiver.
    webkit_user_content_manager_register_script_message_handler(content_, kMessageHandler);

    // Built with g_object_new because these three properties can be set only at construction.
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_, "user-content-manager",
                                         content_, "is-controlled-by-automation", context_.automation ? TRUE : FALSE,
                                         nullptr));
    WebKitSettings* settings = webkit_web_view_get_settings(view_);
    // Accelerated compositing costs the web process about half a second of
    // start-up and a hundred megabytes, and the page draws nothing that needs it.
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
    downloads_ = std::make_unique<DownloadSaver>(GTK_WINDOW(window_), view_, dialogs_);
    downloads_->watch(web_context_);
    // The page (or a WebDriver session ending) asked to close: close the window.
    g_signal_connect_swapped(view_, "close", G_CALLBACK(gtk_widget_destroy), window_);
    // The handler just keeps a copy of the press for start_dragging and returns FALSE, so the page
    // still gets the click.
    g_signal_connect(view_, "button-press-event", G_CALLBACK(on_button_press), this);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
}

void WindowShell::show() {
    webkit_web_view_load_uri(view_, kStartUrl);
    gtk_widget_show_all(window_);
    gtk_window_present(GTK_WINDOW(window_));
    // Gives the page the keyboard without a click first.
    gtk_widget_grab_focus(GTK_WIDGET(view_));
}

// ---- page → native -------------------------------------------------------

void WindowShell::on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self) {
    static_cast<WindowShell*>(self)->on_page_message(webkit_javascript_result_get_js_value(result));
}

void WindowShell::on_page_message(JSCValue* message) {
    // Only the application's own page may call; the view never shows another
    // (see on_decide_policy), so anything else is ignored unanswered.
    const char* showing = webkit_web_view_get_uri(view_);
    // is_app_url is stricter than navigation_allowed: a data: or blob: page may be shown but
    // cannot call.
    if (!showing || !is_app_url(showing)) return;
    if (!jsc_value_is_object(message)) return;
    JSCValue* id_value = jsc_value_object_get_property(message, "id");
    // A missing or non-numeric id becomes -1 and is dropped by the test below. JavaScript numbers
    // are doubles, so ids are exact up to 2^53.
    double id = jsc_value_is_number(id_value) ? jsc_value_to_double(id_value) : -1;
    g_object_unref(id_value);
    if (id < 1) return;  // not one of the bridge's calls: nobody to answer
    JSCValue* bytes_value = jsc_value_object_get_property(message, "bytes");
    bool bytes = jsc_value_to_boolean(bytes_value);
    g_object_unref(bytes_value);
    // All that the command needs is copied into plain values here, so no JSCValue leaves the main
    // thread. The generation is stamped now, at arrival: it names the page that is waiting for the
    // answer.
    PageCall call{static_cast<std::uint64_t>(id), js_string(message, "cmd"), js_string(message, "args"), bytes,
                  page_generation_};
    if (call.args_json.empty()) call.args_json = "{}";

    if (call.command.starts_with(kPluginPrefix)) {
        if (!plugin_command_allowed(call.command)) {
            reply_for(call)(Answer::error(acl_refusal_text(call.command)));
            return;
        }
        // Arguments of exactly the limit still pass. Refusals take the same reply path as answers,
        // so the page's call is settled with an error instead of hanging.
        if (call.args_json.size() > kMaxPluginArgumentBytes) {
            reply_for(call)(Answer::error("the arguments of " + call.command +
                                          " are too long: " + std::to_string(call.args_json.size()) +
                                          " bytes, at most " + std::to_string(kMaxPluginArgumentBytes)));
            return;
        }
        run_command(std::move(call));  // the shell's own commands run here, on the main thread
        return;
    }
    // The page's own commands run off the main thread, so a long synchronous
    // command never freezes the window.
    {
        // Counted before the push: a quick worker could otherwise lower the count before it was
        // raised, and close_down could see zero while a call still waits in the queue.
        std::lock_guard lock(jobs_mutex_);
        ++jobs_running_;
    }
    auto* job = new PageCall(std::move(call));
    g_thread_pool_push(pool_, job, nullptr);
}

void WindowShell::on_pool_job(gpointer job, gpointer self) {
    // Takes over the PageCall allocated in on_page_message.
    std::unique_ptr<PageCall> call(static_cast<PageCall*>(job));
    auto* shell = static_cast<WindowShell*>(self);
    shell->run_command(std::move(*call));
    std::lock_guard lock(shell->jobs_mutex_);
    // Lowered only after run_command has returned, and under the lock that close_down waits with,
    // so the wake-up cannot be missed.
    if (--shell->jobs_running_ == 0) shell->jobs_idle_.notify_all();
}

void WindowShell::run_command(PageCall call) {
    Reply reply = reply_for(call);
    // The name is copied while the arguments are moved, because the not-found text still needs it.
    // `reply` is passed on as a copy for the same reason: it must still work when dispatch_command
    // returns false.
    Request request{call.command, std::move(call.args_json), call.bytes_payload};
    if (!dispatcher_->dispatch_command(std::move(request), reply)) reply(Answer::error(not_found_text(call.command)));
}

// The returned function may be called on any thread, after `call` is gone, so it holds just the
// two numbers. It picks one of three routes: a small answer inline, a big one as a file for the
// extension, or as text when there is no extension or the file cannot be made.
WindowShell::Reply WindowShell::reply_for(const PageCall& call) {
    std::uint64_t generation = call.page_generation, call_id = call.id;
    return [this, generation, call_id](Answer answer) {
        if (answer_fits_inline(answer)) {
            post_to_main([this, generation, call_id, answer = std::move(answer)]() mutable {
                settle(generation, call_id, std::move(answer));
            });
            return;
        }
        // Made here, off the main loop, and our copy of the text freed at once.
        if (use_extension_) {
            AnswerFile file = answer_file(answer.text);
            if (file.fd >= 0) {
                // Freed only once the file exists; until then the text route below may still need
                // it.
                answer.text = std::string();
                post_to_main([this, generation, call_id, file = std::move(file)] {
                    send_answer_file(generation, call_id, file);
                });
                return;
            }
        }
        // The posted function holds a bare pointer; settle_text releases that reference on both of
        // its paths.
        GBytes* text = bytes_of(ascii_json(std::move(answer.text)));
        post_to_main([this, generation, call_id, text] { settle_text(generation, call_id, text); });
    };
}

void WindowShell::send_answer_file(std::uint64_t generation, std::uint64_t call_id, const AnswerFile& file) {
    int fd = file.fd;
    if (generation != page_generation_) {  // the page that asked is gone
        ::close(fd);
        return;
    }
    // Duplicated before the next call, since the list takes over `fd` and closes it when it is
    // freed.
    int kept = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    GUnixFDList* fds = g_unix_fd_list_new_from_array(&fd, 1);  // takes fd
    WebKitUserMessage* message =
        webkit_user_message_new_with_fd_list(kAnswerMessage, answer_parameters(call_id, file.length, file.slices), fds);
    g_object_unref(fds);
    auto* sent = new SentAnswer{this, generation, call_id, kept, file.length};
    // The send consumes the floating message. `sent` belongs to on_answer_sent from here on, which
    // frees it whatever the outcome.
    webkit_web_view_send_message_to_page(view_, message, nullptr, on_answer_sent, sent);
}

void WindowShell::on_answer_sent(GObject* view, GAsyncResult* result, gpointer data) {
    std::unique_ptr<SentAnswer> sent(static_cast<SentAnswer*>(data));
    GError* error = nullptr;
    WebKitUserMessage* reply = webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(view), result, &error);
    if (reply) g_object_unref(reply);
    bool unhandled = error && g_error_matches(error, WEBKIT_USER_MESSAGE_ERROR, WEBKIT_USER_MESSAGE_UNHANDLED_MESSAGE);
    if (error) g_error_free(error);
    // Only "unhandled" proves that nobody took the message. After any other error the page may
    // already have the value, so sending the text as well could settle the call twice.
    if (!unhandled || sent->kept < 0) {
        if (sent->kept >= 0) ::close(sent->kept);
        return;
    }
    // The web process runs without the extension: this answer and every
    // later one go as text.
    sent->shell->use_extension_ = false;
    // bytes_of_file closes the kept handle even when mapping fails.
    if (GBytes* text = bytes_of_file(sent->kept, sent->length))
        sent->shell->settle_text(sent->generation, sent->call_id, text);
}

void WindowShell::settle_text(std::uint64_t generation, std::uint64_t call_id, GBytes* text) {
    if (generation == page_generation_) {
        GVariant* args = settle_text_arguments(call_id, text);
        webkit_web_view_call_async_javascript_function(view_, kSettleTextFunction, -1, args, nullptr, nullptr, nullptr,
                                                       nullptr, nullptr);
        g_variant_unref(args);
    }
    // Released also when the page has gone; the arguments held a reference of their own.
    g_bytes_unref(text);
}

void WindowShell::settle(std::uint64_t page_generation, std::uint64_t call_id, Answer answer) {
    if (page_generation != page_generation_) return;  // the page that asked is gone
    run_script(settle_script(call_id, answer));
}

void WindowShell::run_script(const std::string& script) {
    webkit_web_view_evaluate_javascript(view_, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
}

// ---- native → page -------------------------------------------------------

void WindowShell::emit(std::string_view event, std::string_view payload_json) noexcept {
    // emit is noexcept, so an exception leaving it, such as one for lack of memory, would end the
    // whole process.
    try {
        // Events wait in one queue that a single main-loop turn hands to the
        // page in one script, so a burst of progress events costs one
        // round trip instead of one each.
        std::lock_guard lock(events_mutex_);
        pending_events_.emplace_back(std::string(event), std::string(payload_json));
        // A turn is already due and will take this event too: a hundred events emitted before it
        // runs post one function, not a hundred.
        if (events_posted_) return;
        events_posted_ = true;
        post_to_main([this] { deliver_pending_events(); });
    } catch (...) {
    }
}

void WindowShell::deliver_pending_events() {
    std::vector<std::pair<std::string, std::string>> events;
    {
        std::lock_guard lock(events_mutex_);
        // The queue is emptied and the flag cleared under one lock. An event added right after
        // finds the flag false and posts a new turn; with the flag cleared later, it could be left
        // waiting in the queue. The scripts are built outside the lock, so emitting threads wait
        // just for the swap.
        events.swap(pending_events_);
        events_posted_ = false;
    }
    std::string script;
    auto now = EventHub::Clock::now();
    // Queue order is kept within the one script. An event can lead to several deliveries or to
    // none; those the hub holds back are replayed by listen().
    for (auto& [event, payload] : events)
        for (const auto& d : hub_.deliver(event, std::move(payload), now))
            script += callback_script(d.callback, delivery_message(d));
    if (!script.empty()) run_script(script);
}

void WindowShell::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    // Committed is the moment the new page replaces the old one; a reload counts too. A call
    // stamped 3 finds generation 4 afterwards and its answer is dropped. The hub is reset because
    // its callback numbers belonged to the old page's script.
    if (event != WEBKIT_LOAD_COMMITTED) return;
    auto* shell = static_cast<WindowShell*>(self);
    ++shell->page_generation_;
    shell->hub_.reset();
}

// TRUE tells WebKit that the decision was made here, FALSE leaves it to WebKit's default.
gboolean WindowShell::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                       gpointer) {
    switch (type) {
        case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
            WebKitNavigationAction* action =
                webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
            WebKitURIRequest* request = action ? webkit_navigation_action_get_request(action) : nullptr;
            const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
            // A request without an address is refused like a foreign one.
            if (uri && navigation_allowed(uri)) return FALSE;  // WebKit's own decision
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
            // The program has one window; links meant for a new one go to the system.
            webkit_policy_decision_ignore(decision);
            return TRUE;
        default: return FALSE;
    }
}

// ---- the app's scheme ----------------------------------------------------

void WindowShell::on_scheme_request(WebKitURISchemeRequest* request, gpointer self) {
    static_cast<WindowShell*>(self)->serve(request);
}

void WindowShell::serve(WebKitURISchemeRequest* request) {
    // The view points into the request's own string, so it must not outlive the request.
    std::string_view path = webkit_uri_scheme_request_get_path(request);
    const PackedAsset* asset = find_asset(packed_ui_assets(), path);
    if (!asset) return finish_not_found(request);
    auto bytes = unpack(*asset);
    if (!bytes) return finish_damaged(request);
    finish_with(request, std::move(*bytes), std::string(asset->mime_type).c_str(), is_html(*asset));
}

// ---- automation ----------------------------------------------------------

void WindowShell::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, std::string(kProductName).c_str());
    webkit_application_info_set_version(info, 0, 6, 0);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    // WebKit asks for the session's view through this signal; the existing one qualifies because
    // it was built with "is-controlled-by-automation" set.
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), self);
}

WebKitWebView* WindowShell::on_create_web_view(WebKitAutomationSession*, gpointer self) {
    // The program has one window; the driver gets its view.
    return static_cast<WindowShell*>(self)->view_;
}

// ---- folder picker -------------------------------------------------------

// One pick_folder call: its task waits here until the dialog, or the window
// closing, gives the answer.
struct WindowShell::FolderPick {
    // Guards `done` and `folder`.
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;
    // Empty when the user cancelled or the window is closing.
    std::optional<std::string> folder;

    void answer(std::optional<std::string> chosen) {
        {
            std::lock_guard lock(mutex);
            // The first answer wins. While closing, close_down answers with no folder and the
            // dismissed dialog then answers again; the second is ignored.
            if (done) return;
            done = true;
            folder = std::move(chosen);
        }
        answered.notify_all();
    }
    std::optional<std::string> wait() {
        std::unique_lock lock(mutex);
        // The condition covers an answer given before the wait began as well as wake-ups without
        // one.
        answered.wait(lock, [this] { return done; });
        return folder;
    }
};

// The dialog showing for one pick (main thread).
struct WindowShell::FolderDialog {
    WindowShell* shell;
    // Shared, because the waiting task may return and drop its own pointer while the dialog still
    // has to give its answer.
    std::shared_ptr<FolderPick> pick;
    GtkFileChooserNative* chooser;
    std::uint64_t id = 0;  // in dialogs_
};

// Must not be called on the main thread: it would wait for a dialog that only that thread can
// show.
std::optional<std::string> WindowShell::pick_folder() {
    auto pick = std::make_shared<FolderPick>();
    {
        std::lock_guard lock(picks_mutex_);
        // Test and insertion share the lock with close_down, so a pick either sees `closing_` or
        // is in the set that close_down answers. Without that, a pick started during closing could
        // wait forever.
        if (closing_) return std::nullopt;
        picks_.insert(pick);
    }
    post_to_main([this, pick] { show_folder_dialog(pick); });
    auto folder = pick->wait();
    std::lock_guard lock(picks_mutex_);
    picks_.erase(pick);
    return folder;
}

void WindowShell::show_folder_dialog(std::shared_ptr<FolderPick> pick) {
    GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
        nullptr, GTK_WINDOW(window_), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, nullptr, nullptr);
    auto* dialog = new FolderDialog{this, std::move(pick), chooser};
    // Lets dismiss_all close this dialog as if cancelled. The function holds a bare pointer, so
    // the entry must be removed before the dialog is deleted.
    dialog->id = dialogs_.add([this, dialog] { close_folder_dialog(dialog, std::nullopt); });
    g_signal_connect(chooser, "response", G_CALLBACK(+[](GtkNativeDialog* native, gint response, gpointer data) {
                         std::optional<std::string> chosen;
                         // Any other response, and a chosen folder without a local path, leaves
                         // `chosen` empty.
                         if (response == GTK_RESPONSE_ACCEPT) {
                             if (char* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(native))) {
                                 chosen = name;
                                 g_free(name);
                             }
                         }
                         auto* d = static_cast<FolderDialog*>(data);
                         d->shell->close_folder_dialog(d, std::move(chosen));
                     }),
                     dialog);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

// The one way out for a dialog, whether answered or dismissed. It leaves dialogs_ first, so it
// cannot be dismissed again, and its handler is disconnected before the chooser is destroyed, so
// no late response reaches a deleted object. The chooser was created with a reference of our own,
// dropped here.
void WindowShell::close_folder_dialog(FolderDialog* dialog, std::optional<std::string> folder) {
    dialogs_.remove(dialog->id);
    dialog->pick->answer(std::move(folder));
    g_signal_handlers_disconnect_by_data(dialog->chooser, dialog);
    gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(dialog->chooser));
    g_object_unref(dialog->chooser);
    delete dialog;
}

// ---- closing ---------------------------------------------------------------

void WindowShell::close_down(std::chrono::steady_clock::duration limit) {
    // One deadline for all the waits below, not one each: if downloads use two of three seconds,
    // the commands have one left.
    auto deadline = std::chrono::steady_clock::now() + limit;
    {
        std::lock_guard lock(picks_mutex_);
        closing_ = true;
        // answer() takes the pick's lock inside picks_mutex_. That cannot deadlock, because
        // pick_folder waits without holding picks_mutex_.
        for (const auto& pick : picks_) pick->answer(std::nullopt);  // also those whose dialog never showed
    }
    // Comes after the picks are answered, which has already freed the tasks waiting on them to
    // finish within the deadline.
    dialogs_.dismiss_all();
    // A scan stops at its next check and answers what it has; the answer
    // goes nowhere, but nothing of it is written anywhere either.
    scan_cancel_flag().store(true);
    downloads_->shutdown(deadline);
    dispatcher_->wait_idle_until(deadline);
    std::unique_lock lock(jobs_mutex_);
    // The wait gives up jobs_mutex_ while sleeping, so that on_pool_job can lower the count. It
    // returns at the deadline even with jobs still running, and run() then ends the process.
    jobs_idle_.wait_until(lock, deadline, [this] { return jobs_running_ == 0; });
}

}  // namespace larkhold::shell
