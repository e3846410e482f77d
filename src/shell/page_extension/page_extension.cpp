// The page extension, loaded by WebKit into the window's web process. It
// receives big answers (a scan of a million files is some 200 MB of JSON) as
// a sealed memory file and builds the JSON value straight in the page's
// JavaScript context, then settles the page's call with it: no copy of the
// text through the window process and no JavaScript string of that size
// left behind. A value with a big list is built in slices, a few per
// main-loop turn, so the page keeps drawing and answering input meanwhile.
// Everything here runs on the web process's main thread, which is the
// page's JavaScript thread.
#include <JavaScriptCore/JSBase.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <gio/gunixfdlist.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <webkit2/webkit-web-extension.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/page_messages.hpp"
#include "shell/page_rules.hpp"

namespace {

using larkhold::shell::is_app_url;
using larkhold::shell::kAnswerDelivered;
using larkhold::shell::kAnswerMessage;
using larkhold::shell::kAnswerParameters;
using larkhold::shell::kPageLeftFunction;

constexpr char kContextKey[] = "larkhold-js-context";
constexpr char kBuildsKey[] = "larkhold-answer-builds";
// Slices parsed in one main-loop turn stop after this long (a slice takes a
// few milliseconds), well inside the 100 ms a page may be busy unnoticed.
constexpr gint64 kTurnMicroseconds = 30'000;
constexpr char kUnreadable[] = "the answer could not be read";

// The page calls this when the user has left one of its pages: what that
// page derived from a scan of a million files (a few hundred megabytes) is
// garbage now, but it lived long enough to sit in the old generation, which
// the engine collects only once that has grown by half, and the engine's
// own hint (JSGarbageCollect) does not bring that forward here. So a full
// collection runs, when the page has nothing else to do, and only when the
// process holds more than a small scan's worth: with a million records in
// the heap it holds the page for a few hundred milliseconds, which is why
// the page calls only once the user has left the window alone for a moment.
// The engine's synchronous collection is looked up at run time: where it is
// missing the hint stays.
constexpr long kCollectAboveBytes = 700L << 20;

// The resident size of this process.
long resident_bytes() {
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return 0;
    long total = 0, resident = 0;
    const bool read = std::fscanf(statm, "%ld %ld", &total, &resident) == 2;
    std::fclose(statm);
    return read ? resident * ::sysconf(_SC_PAGESIZE) : 0;
}

using SyncCollect = void (*)(JSContextRef);

SyncCollect sync_collect() {
    static const auto fn =
        reinterpret_cast<SyncCollect>(::dlsym(RTLD_DEFAULT, "JSSynchronousGarbageCollectForDebugging"));
    return fn;
}

// Lives as long as the page's function: its global, and so `global`, lives
// at least as long.
struct PageLeft {
    JSGlobalContextRef global;
    guint source = 0;

    ~PageLeft() {
        if (source) g_source_remove(source);
    }

    static void left(gpointer data) {
        auto* self = static_cast<PageLeft*>(data);
        if (self->source) g_source_remove(self->source);
        self->source = g_idle_add_full(G_PRIORITY_LOW, collect, self, nullptr);
    }

    static gboolean collect(gpointer data) {
        auto* self = static_cast<PageLeft*>(data);
        self->source = 0;
        if (resident_bytes() <= kCollectAboveBytes) return G_SOURCE_REMOVE;
        if (SyncCollect fn = sync_collect())
            fn(self->global);
        else
            JSGarbageCollect(self->global);
        return G_SOURCE_REMOVE;
    }
};

void define_page_left(JSCContext* context, WebKitFrame* frame, WebKitScriptWorld* world) {
    // The engine's collection takes the C API's context, which only this older call gives.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    JSGlobalContextRef global = webkit_frame_get_javascript_context_for_script_world(frame, world);
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (!global) return;
    JSCValue* fn = jsc_value_new_function(
        context, kPageLeftFunction, G_CALLBACK(PageLeft::left), new PageLeft{global},
        [](gpointer p) { delete static_cast<PageLeft*>(p); }, G_TYPE_NONE, 0);
    jsc_context_set_value(context, kPageLeftFunction, fn);
    g_object_unref(fn);
}

// A new document in the main frame: its context, when it is one of the
// application's pages (only those hold the bridge).
void on_window_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
    if (!webkit_frame_is_main_frame(frame)) return;
    const char* uri = webkit_frame_get_uri(frame);
    JSCContext* context = uri && is_app_url(uri) ? webkit_frame_get_js_context_for_script_world(frame, world) : nullptr;
    if (context) define_page_left(context, frame, world);
    g_object_set_data_full(G_OBJECT(page), kContextKey, context, context ? g_object_unref : nullptr);
}

JSCContext* page_context(WebKitWebPage* page) {
    return static_cast<JSCContext*>(g_object_get_data(G_OBJECT(page), kContextKey));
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

void reject(JSCContext* context, std::uint64_t id, const char* why) {
    JSCValue* reason = jsc_value_new_string(context, why);
    settle(context, id, false, reason);
    g_object_unref(reason);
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

// One big answer being built in the page that asked for it.
class Build {
public:
    Build(WebKitUserMessage* message, JSCContext* context, std::uint64_t id, std::uint64_t length)
        : message_(WEBKIT_USER_MESSAGE(g_object_ref(message))),
          context_(JSC_CONTEXT(g_object_ref(context))),
          id_(id),
          length_(length),
          text_(map_answer(message, length)) {}

    ~Build() {
        unmap();
        for (const Run& run : runs_) g_object_unref(run.list);
        if (value_) g_object_unref(value_);
        g_object_unref(context_);
        // Answered even when dropped: the window must not fall back to another route.
        webkit_user_message_send_reply(message_, webkit_user_message_new(kAnswerDelivered, nullptr));
        g_object_unref(message_);
    }
    Build(const Build&) = delete;
    Build& operator=(const Build&) = delete;

    // Plans the slices: the elements of the list [open, close] between the
    // given commas, the list found in the answer at `path` (a JSON array of
    // indices and member names). A plan that does not fit the text is
    // dropped; the value is then built in one go.
    void plan(std::uint64_t open, std::uint64_t close, const guint64* cuts, gsize count, std::string path) {
        if (!text_ || count == 0 || open >= close || close >= length_ || text_[open] != '[' || text_[close] != ']')
            return;
        std::vector<std::pair<std::size_t, std::size_t>> slices;
        std::size_t begin = open + 1;
        for (gsize k = 0; k < count; ++k) {
            if (cuts[k] < begin || cuts[k] >= close || text_[cuts[k]] != ',') return;
            slices.emplace_back(begin, cuts[k]);
            begin = cuts[k] + 1;
        }
        slices.emplace_back(begin, close);
        slices_ = std::move(slices);
        open_ = open;
        close_ = close;
        path_ = std::move(path);
    }

    // Does the next part of the work, within `deadline` where it can; true
    // once the call is settled (or the page that asked is gone).
    bool advance(JSCContext* showing, gint64 deadline) {
        if (showing != context_) return true;  // the page navigated: nobody waits for this answer
        if (value_) {                          // built in the turn before: the page's handlers get a turn of their own
            settle_now();
            return true;
        }
        if (!text_) {
            settle_now();
            return true;
        }
        if (slices_.empty()) {  // small enough, or no plan: in one go, as it always was
            value_ = parse(text_);
            unmap();
            settle_now();
            return true;
        }
        if (next_ < slices_.size()) {
            do {
                if (!add_slice(slices_[next_++])) {
                    settle_now();
                    return true;
                }
            } while (next_ < slices_.size() && g_get_monotonic_time() < deadline);
            return false;  // the last steps get a turn of their own
        }
        finish();
        if (value_) return false;
        settle_now();
        return true;
    }

private:
    // Elements of the list built so far, in order: `list` holds those of
    // `slices` slices. Lists of as many slices are joined at once, so each
    // element is copied only a few times and the last join is short.
    struct Run {
        JSCValue* list;
        std::size_t slices;
    };

    // The JSON value of `json`; nullptr, the exception kept, when it is not one.
    JSCValue* parse(const char* json) {
        jsc_context_clear_exception(context_);
        JSCValue* value = jsc_value_new_from_json(context_, json);
        if (!take_exception() && value) return value;
        if (value) g_object_unref(value);
        return nullptr;
    }

    // True, the message kept, when the last call into the page threw.
    bool take_exception() {
        JSCException* exception = jsc_context_get_exception(context_);
        if (!exception) return false;
        error_ = jsc_exception_get_message(exception);
        jsc_context_clear_exception(context_);
        return true;
    }

    bool add_slice(std::pair<std::size_t, std::size_t> slice) {
        scratch_.assign(1, '[');
        scratch_.append(text_ + slice.first, slice.second - slice.first);
        scratch_ += ']';
        JSCValue* list = parse(scratch_.c_str());
        if (!list) return false;
        runs_.push_back({list, 1});
        while (runs_.size() > 1 && runs_[runs_.size() - 2].slices == runs_.back().slices)
            if (!join_last_two()) return false;
        return true;
    }

    bool join_last_two() {
        Run later = runs_.back();
        runs_.pop_back();
        Run& earlier = runs_.back();
        jsc_context_clear_exception(context_);
        JSCValue* joined =
            jsc_value_object_invoke_method(earlier.list, "concat", JSC_TYPE_VALUE, later.list, G_TYPE_NONE);
        g_object_unref(later.list);
        if (take_exception() || !joined) {
            if (joined) g_object_unref(joined);
            return false;
        }
        g_object_unref(earlier.list);
        earlier = {joined, earlier.slices + later.slices};
        return true;
    }

    // The whole list, put in its place in the rest of the answer when the
    // list is not the answer itself.
    void finish() {
        const bool whole = path_ == "[]";
        JSCValue* rest = nullptr;
        if (!whole) {
            std::string text(text_, open_);
            text += "[]";
            text.append(text_ + close_ + 1, length_ - close_ - 1);
            rest = parse(text.c_str());
        }
        unmap();
        if (!whole && !rest) return;
        while (runs_.size() > 1)
            if (!join_last_two()) break;
        if (runs_.size() == 1 && error_.empty()) {
            JSCValue* list = runs_.back().list;
            runs_.clear();
            if (!rest) {
                value_ = list;
            } else {
                if (put(rest, list)) {
                    value_ = rest;
                    rest = nullptr;
                }
                g_object_unref(list);
            }
        }
        if (rest) g_object_unref(rest);
    }

    // Puts `list` at path_ inside `rest`; false when the path does not fit.
    bool put(JSCValue* rest, JSCValue* list) {
        JSCValue* steps = parse(path_.c_str());
        if (!steps) return false;
        JSCValue* length = jsc_value_object_get_property(steps, "length");
        const guint count = jsc_value_is_number(length) ? static_cast<guint>(jsc_value_to_double(length)) : 0;
        g_object_unref(length);
        JSCValue* at = JSC_VALUE(g_object_ref(rest));
        bool ok = count > 0;
        for (guint k = 0; ok && k < count; ++k) {
            JSCValue* step = jsc_value_object_get_property_at_index(steps, k);
            ok = jsc_value_is_object(at) && (jsc_value_is_number(step) || jsc_value_is_string(step));
            if (ok && k + 1 < count) {
                JSCValue* next = step_into(at, step);
                g_object_unref(at);
                at = next;
            } else if (ok && jsc_value_is_number(step)) {
                jsc_value_object_set_property_at_index(at, static_cast<guint>(jsc_value_to_double(step)), list);
            } else if (ok) {
                char* name = jsc_value_to_string(step);
                // Defined, not assigned: a name such as "__proto__" stays a plain member.
                jsc_value_object_define_property_data(
                    at, name,
                    static_cast<JSCValuePropertyFlags>(JSC_VALUE_PROPERTY_CONFIGURABLE | JSC_VALUE_PROPERTY_ENUMERABLE |
                                                       JSC_VALUE_PROPERTY_WRITABLE),
                    list);
                g_free(name);
            }
            g_object_unref(step);
        }
        g_object_unref(at);
        g_object_unref(steps);
        return ok && !take_exception();
    }

    static JSCValue* step_into(JSCValue* at, JSCValue* step) {
        if (jsc_value_is_number(step))
            return jsc_value_object_get_property_at_index(at, static_cast<guint>(jsc_value_to_double(step)));
        char* name = jsc_value_to_string(step);
        JSCValue* next = jsc_value_object_get_property(at, name);
        g_free(name);
        return next;
    }

    void settle_now() {
        if (value_)
            settle(context_, id_, true, value_);
        else
            reject(context_, id_, error_.empty() ? kUnreadable : error_.c_str());
    }

    void unmap() {
        if (text_) ::munmap(const_cast<char*>(text_), length_ + 1);
        text_ = nullptr;
    }

    WebKitUserMessage* message_;
    JSCContext* context_;
    std::uint64_t id_, length_;
    const char* text_;
    std::vector<std::pair<std::size_t, std::size_t>> slices_;
    std::size_t open_ = 0, close_ = 0, next_ = 0;
    std::string path_ = "[]";
    std::string scratch_;
    std::vector<Run> runs_;
    JSCValue* value_ = nullptr;
    std::string error_;
};

// The answers a page is building, in the order they came: each call settles
// in turn, as they would when built in one go.
struct Builds {
    WebKitWebPage* page;
    std::deque<std::unique_ptr<Build>> queue;
    guint source = 0;

    ~Builds() {
        if (source) g_source_remove(source);
    }

    void add(std::unique_ptr<Build> build) {
        queue.push_back(std::move(build));
        // Below the priority of drawing and input, so those come between turns.
        if (!source) source = g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, turn, this, nullptr);
    }

    static gboolean turn(gpointer data) {
        auto* self = static_cast<Builds*>(data);
        gint64 deadline = g_get_monotonic_time() + kTurnMicroseconds;
        if (self->queue.front()->advance(page_context(self->page), deadline)) self->queue.pop_front();
        if (!self->queue.empty()) return G_SOURCE_CONTINUE;
        self->source = 0;
        return G_SOURCE_REMOVE;
    }
};

Builds& builds_of(WebKitWebPage* page) {
    auto* builds = static_cast<Builds*>(g_object_get_data(G_OBJECT(page), kBuildsKey));
    if (!builds) {
        builds = new Builds{page, {}, 0};
        g_object_set_data_full(G_OBJECT(page), kBuildsKey, builds, [](gpointer p) { delete static_cast<Builds*>(p); });
    }
    return *builds;
}

gboolean on_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
    if (g_strcmp0(webkit_user_message_get_name(message), kAnswerMessage) != 0) return FALSE;
    GVariant* parameters = webkit_user_message_get_parameters(message);
    JSCContext* context = page_context(page);
    if (!context || !parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(kAnswerParameters))) {
        // No page of the application is showing, or not a message of ours.
        webkit_user_message_send_reply(message, webkit_user_message_new(kAnswerDelivered, nullptr));
        return TRUE;
    }
    guint64 id = 0, length = 0, open = 0, close = 0;
    GVariant* cuts = nullptr;
    const char* path = nullptr;
    g_variant_get(parameters, "(tttt@at&s)", &id, &length, &open, &close, &cuts, &path);
    gsize count = 0;
    const auto* offsets = static_cast<const guint64*>(g_variant_get_fixed_array(cuts, &count, sizeof(guint64)));
    auto build = std::make_unique<Build>(message, context, id, length);
    build->plan(open, close, offsets, count, path);
    g_variant_unref(cuts);
    builds_of(page).add(std::move(build));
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
