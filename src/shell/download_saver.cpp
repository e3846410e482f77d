/*
 * Carries a download from WebKit's signals to a file the user chose. on_started admits or refuses
 * it, on_decide_destination opens the Save dialog, answered names a temporary file for WebKit to
 * write, and on_finished has a worker thread flush and rename that file. Each admitted download
 * has one Save in saves_, handled on the main loop; a worker gets copies and shares the placing_
 * count under its mutex. shutdown cancels what still runs, then waits for the workers until a
 * deadline.
 */
#include "shell/download_saver.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <thread>
#include <utility>
#include <vector>

#include "platform/fs_ops.hpp"
#include "shell/page_rules.hpp"
#include "shell/window_shell.hpp"

namespace larkhold::shell {

// Its address is the user data of the signal handlers, so it sits behind a unique_ptr in saves_
// and must stay put until forget has disconnected them. An empty `temp` means no destination was
// given to WebKit.
struct DownloadSaver::Save {
    DownloadSaver* owner = nullptr;
    WebKitDownload* download = nullptr;       // referenced while the save lasts
    GtkFileChooserNative* chooser = nullptr;  // while the Save dialog is open
    std::uint64_t dialog_id = 0;
    std::string target;    // the path the user chose
    std::string temp;      // where WebKit writes the bytes
    bool replace = false;  // the user confirmed replacing `target`
    bool failed = false;
};

namespace {

// The user's download folder, else the home folder.
std::string download_folder() {
    const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    if (downloads && g_file_test(downloads, G_FILE_TEST_IS_DIR)) return downloads;
    return g_get_home_dir();
}

std::string base_name(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Flushes the finished file, gives it the chosen name and flushes that
// rename: replacing only what the user agreed to replace. 0 or an errno.
int place_file(const std::string& temp, const std::string& target, bool replace) {
    // A read-only descriptor is enough for fsync. Flushing before the rename keeps a crash from
    // leaving the chosen name on a file whose bytes never reached the disk.
    int fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    int err = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    if (err) return err;
    // Without consent the name was free when the user chose it, but another file may have taken it
    // while the download ran.
    if (replace)
        err = ::rename(temp.c_str(), target.c_str()) == 0 ? 0 : errno;
    else
        err = platform::rename_no_replace(temp, target);
    if (err) return err;
    platform::sync_folder_of(target);
    return 0;
}

gboolean refuse_destination(WebKitDownload* download, gchar*, gpointer) {
    webkit_download_cancel(download);
    return TRUE;  // and never the default: a file in the download folder
}

}  // namespace

DownloadSaver::DownloadSaver(GtkWindow* parent, WebKitWebView* view, OpenDialogs& dialogs)
    : parent_(parent), view_(view), dialogs_(dialogs) {}

// forget erases the entry it is given, so the loop ends; it also disconnects the handlers, so no
// signal arrives with a freed Save.
DownloadSaver::~DownloadSaver() {
    while (!saves_.empty()) forget(*saves_.begin()->second);
}

void DownloadSaver::watch(WebKitWebContext* context) {
    g_signal_connect(context, "download-started", G_CALLBACK(on_started), this);
}

void DownloadSaver::on_started(WebKitWebContext*, WebKitDownload* download, gpointer self) {
    auto* saver = static_cast<DownloadSaver*>(self);
    WebKitURIRequest* request = webkit_download_get_request(download);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    if (webkit_download_get_web_view(download) != saver->view_ || !uri || !download_source_allowed(uri)) {
        // Connected before the cancel, so that a destination request that still comes is answered
        // by the refusal.
        g_signal_connect(download, "decide-destination", G_CALLBACK(refuse_destination), nullptr);
        webkit_download_cancel(download);
        return;
    }
    auto save = std::make_unique<Save>();
    save->owner = saver;
    // This reference is given back in forget.
    save->download = WEBKIT_DOWNLOAD(g_object_ref(download));
    g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), save.get());
    g_signal_connect(download, "failed", G_CALLBACK(on_failed), save.get());
    g_signal_connect(download, "finished", G_CALLBACK(on_finished), save.get());
    saver->saves_.emplace(download, std::move(save));
}

gboolean DownloadSaver::on_decide_destination(WebKitDownload* download, gchar* suggested_name, gpointer data) {
    auto* save = static_cast<Save*>(data);
    if (!suggested_name || !download_name_allowed(suggested_name)) {
        webkit_download_cancel(download);
        return TRUE;
    }
    // Answered later, from the dialog: WebKit holds the bytes until then.
    save->owner->ask_where(*save, suggested_name);
    return TRUE;
}

void DownloadSaver::ask_where(Save& save, const std::string& suggested_name) {
    GtkFileChooserNative* chooser =
        gtk_file_chooser_native_new("Save File", parent_, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
    GtkFileChooser* files = GTK_FILE_CHOOSER(chooser);
    // answered relies on this question: it takes a chosen name that exists as one the user agreed
    // to replace.
    gtk_file_chooser_set_do_overwrite_confirmation(files, TRUE);
    gtk_file_chooser_set_current_folder(files, download_folder().c_str());
    gtk_file_chooser_set_current_name(files, suggested_name.c_str());
    // The plus turns the captureless lambda into a plain function pointer for G_CALLBACK; the Save
    // travels as user data.
    g_signal_connect(chooser, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, gint response, gpointer data) {
                         auto* s = static_cast<Save*>(data);
                         s->owner->answered(*s, dialog, response);
                     }),
                     &save);
    save.chooser = chooser;
    // Closing the window while the dialog is open cancels the download.
    save.dialog_id =
        dialogs_.add([this, &save] { answered(save, GTK_NATIVE_DIALOG(save.chooser), GTK_RESPONSE_CANCEL); });
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

void DownloadSaver::answered(Save& save, GtkNativeDialog* dialog, gint response) {
    // Reached from the dialog's response and from the callback in dialogs_; a repeated answer
    // finds `chooser` cleared and does nothing.
    if (!save.chooser) return;
    std::string target;
    if (response == GTK_RESPONSE_ACCEPT) {
        if (char* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
            target = name;
            g_free(name);
        }
    }
    // Unregistered, cleared and disconnected before the dialog is destroyed, so that its
    // destruction cannot bring a second answer.
    dialogs_.remove(save.dialog_id);
    save.dialog_id = 0;
    save.chooser = nullptr;
    g_signal_handlers_disconnect_by_data(dialog, &save);
    gtk_native_dialog_destroy(dialog);
    g_object_unref(dialog);
    // A cancelled dialog or a choice without a local file name ends here. The cancel may run
    // on_finished at once and free `save`, so nothing may touch it afterwards.
    if (target.empty()) {
        webkit_download_cancel(save.download);
        return;
    }
    // The dialog asked before accepting a name that is taken.
    struct stat st;
    // lstat does not follow links, so a dangling link counts as taken too; the rename then
    // replaces the link itself.
    save.replace = ::lstat(target.c_str(), &st) == 0;
    std::string temp = download_temp_template(target);
    // Fills in the template in place, so `temp` holds the real name afterwards.
    int fd = g_mkstemp(temp.data());
    if (fd < 0) {
        int err = errno;
        show_failure(base_name(target), g_strerror(err));
        webkit_download_cancel(save.download);
        return;
    }
    // Only the name was wanted: WebKit creates the file itself, exclusively.
    ::close(fd);
    ::unlink(temp.c_str());
    save.target = std::move(target);
    save.temp = std::move(temp);
    char* uri = g_filename_to_uri(save.temp.c_str(), nullptr, nullptr);
    // Set before the destination, which lets the held download go on: WebKit then fails rather
    // than write over a file that has appeared under the temporary name.
    webkit_download_set_allow_overwrite(save.download, FALSE);
    webkit_download_set_destination(save.download, uri);
    g_free(uri);
}

// Only notes the failure: WebKit emits "finished" after "failed" as well, and the cleanup is done
// there.
void DownloadSaver::on_failed(WebKitDownload*, GError*, gpointer data) { static_cast<Save*>(data)->failed = true; }

void DownloadSaver::on_finished(WebKitDownload*, gpointer data) {
    auto* save = static_cast<Save*>(data);
    DownloadSaver* saver = save->owner;
    // `temp` is still empty when the download ended before a destination was set; there is then no
    // file to place or delete.
    if (save->failed || save->temp.empty()) {
        if (!save->temp.empty()) ::unlink(save->temp.c_str());
    } else {
        saver->put_in_place(*save);
    }
    saver->forget(*save);
}

// The worker takes copies of the paths and the flag, because on_finished frees the Save right
// after this call.
void DownloadSaver::put_in_place(Save& save) {
    {
        std::lock_guard lock(placing_mutex_);
        // Raised before the thread starts, so shutdown cannot see zero while a file is still to be
        // placed.
        ++placing_;
    }
    // Flushing a big file takes a while: not on the main loop.
    std::thread([this, temp = save.temp, target = save.target, replace = save.replace] {
        int err = place_file(temp, target, replace);
        if (err) {
            ::unlink(temp.c_str());
            std::string reason = g_strerror(err);
            post_to_main([this, name = base_name(target), reason] { show_failure(name, reason); });
        }
        // Lowered last, after a failed file has been removed, so a count of zero means that no
        // worker has file work left.
        std::lock_guard lock(placing_mutex_);
        --placing_;
        placed_.notify_all();
    }).detach();
}

// Returns without waiting for the user; the dialog destroys itself when answered.
void DownloadSaver::show_failure(const std::string& name, const std::string& reason) {
    GtkWidget* dialog = gtk_message_dialog_new(parent_, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_ERROR,
                                               GTK_BUTTONS_OK, "“%s” could not be saved", name.c_str());
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", reason.c_str());
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
    gtk_widget_show(dialog);
}

void DownloadSaver::forget(Save& save) {
    if (save.chooser) {
        dialogs_.remove(save.dialog_id);
        g_signal_handlers_disconnect_by_data(save.chooser, &save);
        gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(save.chooser));
        g_object_unref(save.chooser);
        save.chooser = nullptr;
    }
    // Copied out because the erase frees `save`. The reference is dropped last, as the download is
    // still needed for the disconnect.
    WebKitDownload* download = save.download;
    g_signal_handlers_disconnect_by_data(download, &save);
    saves_.erase(download);  // frees `save`
    g_object_unref(download);
}

void DownloadSaver::shutdown(std::chrono::steady_clock::time_point deadline) {
    // WebKit's own processes end with this one; what they wrote so far goes.
    std::vector<WebKitDownload*> running;
    // Files being placed are not among these: their Save is gone as soon as the worker has been
    // started.
    for (auto& [download, save] : saves_) {
        // Collected first, because a cancel may lead to forget, which erases from saves_ and would
        // break a loop over it.
        running.push_back(download);
        if (!save->temp.empty()) ::unlink(save->temp.c_str());
    }
    for (WebKitDownload* download : running) webkit_download_cancel(download);  // may end its save at once
    std::unique_lock lock(placing_mutex_);
    // Gives up at the deadline even if a worker is still flushing.
    placed_.wait_until(lock, deadline, [this] { return placing_ == 0; });
}

}  // namespace larkhold::shell
