#pragma once
// The window: one GTK window holding the web view that shows the packed
// front end, and the bridge between that page and the command dispatcher.
// GTK and WebKit are touched on the main thread only; commands run on a
// worker pool and their answers and events come back through the main loop.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "lib/app_handle.hpp"
#include "lib/dispatcher.hpp"
#include "scanner/records.hpp"
#include "shell/download_saver.hpp"
#include "shell/event_hub.hpp"
#include "shell/open_dialogs.hpp"
#include "shell/page_link.hpp"

namespace larkhold::shell {

// What start-up prepares before any window exists.
struct ShellContext {
    bool automation = false;                        // let WebKitWebDriver drive the window
    std::vector<std::string> icon_pngs;             // window icons, smallest first
    std::string bridge_script;                      // injected ahead of the page's scripts
    CommandList extra_commands;                     // beyond the built-in table (benchmarks)
    std::optional<std::string> web_extensions_dir;  // the page extension's folder, when there is one
};

// Runs `fn` on the main loop (from any thread), in the order posted.
void post_to_main(std::function<void()> fn);

class WindowShell : public AppHandle {
public:
    explicit WindowShell(ShellContext context);
    ~WindowShell() override;
    WindowShell(const WindowShell&) = delete;
    WindowShell& operator=(const WindowShell&) = delete;

    // Shows the window and loads the page.
    void show();

    // The window has closed and the main loop ended: dismisses the dialogs
    // still open (a waiting pick_folder answers null), stops a running scan
    // and any download, then waits up to `limit` for commands still running.
    // What has not ended by then is left to the end of the process.
    void close_down(std::chrono::steady_clock::duration limit);

    void emit(std::string_view event, std::string_view payload_json) noexcept override;
    std::optional<std::string> pick_folder() override;

private:
    struct FolderPick;
    struct FolderDialog;
    using Reply = Responder;
    struct PageCall {
        std::uint64_t id;
        std::string command;
        std::string args_json;
        bool bytes_payload;
        std::uint64_t page_generation;  // the page load that sent it
    };

    void build_window();
    void build_web_view();
    void on_page_message(JSCValue* message);
    void run_command(PageCall call);
    Reply reply_for(const PageCall& call);
    void settle(std::uint64_t page_generation, std::uint64_t call_id, Answer answer);
    void send_answer_file(std::uint64_t generation, std::uint64_t call_id, const AnswerFile& file);
    void settle_text(std::uint64_t generation, std::uint64_t call_id, GBytes* text);
    static void on_answer_sent(GObject* view, GAsyncResult* result, gpointer data);
    void deliver_pending_events();
    void run_script(const std::string& script);
    void show_folder_dialog(std::shared_ptr<FolderPick> pick);
    void close_folder_dialog(FolderDialog* dialog, std::optional<std::string> folder);
    void serve(WebKitURISchemeRequest* request);

    // The shell's own commands ("plugin:…", main thread), as table rows.
    CommandList own_commands();
    Answer listen(const Json& args);
    Answer unlisten(const Json& args);
    static Answer resolve_directory(const Json& args);
    Answer start_dragging();
    Answer toggle_maximize();
    void message_dialog(const Json& args, Reply reply);  // answers when the dialog closes
    static Answer open_with_system(const std::string& uri);

    static void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self);
    static void on_scheme_request(WebKitURISchemeRequest* request, gpointer self);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                     gpointer self);
    static gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer self);
    static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self);
    static WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer self);
    static void on_pool_job(gpointer job, gpointer self);

    ShellContext context_;
    ScanCache cache_;
    std::unique_ptr<CommandDispatcher> dispatcher_;
    GThreadPool* pool_ = nullptr;
    std::mutex jobs_mutex_;  // guards the two below
    std::condition_variable jobs_idle_;
    int jobs_running_ = 0;  // page commands pushed to the pool and not yet answered

    std::mutex picks_mutex_;                       // guards the two below
    bool closing_ = false;                         // no dialog opens any more
    std::set<std::shared_ptr<FolderPick>> picks_;  // pick_folder calls waiting for their answer

    GtkWidget* window_ = nullptr;
    WebKitWebContext* web_context_ = nullptr;
    WebKitUserContentManager* content_ = nullptr;
    WebKitWebView* view_ = nullptr;

    OpenDialogs dialogs_;  // main thread only
    std::unique_ptr<DownloadSaver> downloads_;
    EventHub hub_;                                                     // main thread only
    std::mutex events_mutex_;                                          // guards the two below
    std::vector<std::pair<std::string, std::string>> pending_events_;  // (name, payload) not yet handed over
    bool events_posted_ = false;
    std::uint64_t page_generation_ = 0;       // main thread only; bumps on every page load
    std::atomic<bool> use_extension_{false};  // big answers go to the page extension
    GdkEventButton* last_press_ = nullptr;
};

}  // namespace larkhold::shell
