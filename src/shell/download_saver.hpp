#pragma once
// Downloads the page starts (the Report's CSV export: a link with a download
// name on a blob: URL) are saved the way a desktop program saves a file: the
// native Save dialog proposes the name in the user's download folder and asks
// before replacing a file. WebKit writes the bytes to a hidden temporary file
// in the chosen folder, which takes the chosen name only once it is complete,
// so no half-written file ever carries that name. Every other download is
// refused. Main thread only, except where noted.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "shell/open_dialogs.hpp"

namespace larkhold::shell {

class DownloadSaver {
public:
    DownloadSaver(GtkWindow* parent, WebKitWebView* view, OpenDialogs& dialogs);
    ~DownloadSaver();
    DownloadSaver(const DownloadSaver&) = delete;
    DownloadSaver& operator=(const DownloadSaver&) = delete;

    // Takes over the downloads of `context`.
    void watch(WebKitWebContext* context);

    // The window is closing (its Save dialogs were dismissed already):
    // stops downloads still running, removes their temporary files and
    // waits until `deadline` at most for files being put in place.
    void shutdown(std::chrono::steady_clock::time_point deadline);

private:
    struct Save;

    static void on_started(WebKitWebContext*, WebKitDownload* download, gpointer self);
    static gboolean on_decide_destination(WebKitDownload* download, gchar* suggested_name, gpointer save);
    static void on_failed(WebKitDownload*, GError*, gpointer save);
    static void on_finished(WebKitDownload*, gpointer save);

    void ask_where(Save& save, const std::string& suggested_name);
    void answered(Save& save, GtkNativeDialog* dialog, gint response);
    void put_in_place(Save& save);
    void show_failure(const std::string& name, const std::string& reason);
    void forget(Save& save);

    GtkWindow* parent_;
    WebKitWebView* view_;
    OpenDialogs& dialogs_;
    std::map<WebKitDownload*, std::unique_ptr<Save>> saves_;

    // Completed downloads being flushed and renamed on a thread of their own.
    std::mutex placing_mutex_;
    std::condition_variable placed_;
    int placing_ = 0;
};

}  // namespace larkhold::shell
