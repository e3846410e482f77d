#include "shell/run.hpp"

#include <pthread.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>

#include "platform/install_layout.hpp"
#include "shell/assets.hpp"
#include "shell/window_shell.hpp"

namespace larkhold::shell {

namespace {

constexpr std::size_t kContextStack = 8 * 1024 * 1024;
// How long closing waits for commands still running before the process ends.
constexpr auto kClosingLimit = std::chrono::seconds(3);

int fatal(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return 1;
}

std::string unpack_or_throw(const PackedAsset& asset) {
    auto bytes = unpack(asset);
    if (!bytes) throw std::runtime_error("packed asset " + std::string(asset.path) + " is damaged");
    return std::move(*bytes);
}

// Everything start-up needs from the build: the page must be there, the
// icons and the bridge script unpacked.
ShellContext build_context() {
    ShellContext context;
    const PackedAsset* index = find_asset(packed_ui_assets(), "/index.html");
    if (!index || index->path != "/index.html") throw std::runtime_error("the packed front end has no /index.html");
    unpack_or_throw(*index);
    for (const auto& icon : packed_icons()) context.icon_pngs.push_back(unpack_or_throw(icon));
    for (const auto& script : packed_page_scripts())
        if (script.path == "/bridge.js") context.bridge_script = unpack_or_throw(script);
    if (context.bridge_script.empty()) throw std::runtime_error("the bridge script is not packed");
    context.web_extensions_dir = platform::companion_dir(
        {LARKHOLD_BUILD_DIR, LARKHOLD_BUILD_WEB_EXTENSIONS_DIR, LARKHOLD_INSTALLED_WEB_EXTENSIONS_DIR});
    return context;
}

struct ContextJob {
    ShellContext context;
    std::string failure;
    bool ok = false;
};

void* build_context_thread(void* data) {
    auto* job = static_cast<ContextJob*>(data);
    try {
        job->context = build_context();
        job->ok = true;
    } catch (const std::exception& e) {
        job->failure = e.what();
    } catch (...) {
        job->failure = "unknown failure";
    }
    return nullptr;
}

}  // namespace

int run(int argc, char** argv, CommandList extra_commands) {
    bool automation = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--automation") == 0) automation = true;

    // The generated context is built on a thread with a large stack, and
    // start-up waits for it at once.
    ContextJob job;
    pthread_attr_t attr;
    pthread_t thread;
    if (pthread_attr_init(&attr) != 0 || pthread_attr_setstacksize(&attr, kContextStack) != 0 ||
        pthread_create(&thread, &attr, build_context_thread, &job) != 0)
        return fatal("unable to create thread with 8MiB stack");
    pthread_attr_destroy(&attr);
    pthread_join(thread, nullptr);
    if (!job.ok) return fatal("the generated context failed during its creation: " + job.failure);
    job.context.automation = automation;
    job.context.extra_commands = std::move(extra_commands);

    g_set_prgname("larkhold");
    g_set_application_name("Larkhold");
    int gtk_argc = 1;
    char** gtk_argv = argv;
    if (!gtk_init_check(&gtk_argc, &gtk_argv))
        return fatal("error while running the application: cannot open the display");
    // The shell lives until the process ends: commands may still be running
    // on other threads when the window closes.
    WindowShell* shell = nullptr;
    try {
        shell = new WindowShell(std::move(job.context));
        shell->show();
        gtk_main();
    } catch (const std::exception& e) {
        return fatal(std::string("error while running the application: ") + e.what());
    }
    // The window is gone: the process ends here, after a short wait for
    // commands still running (never for a dialog nobody can answer now).
    shell->close_down(kClosingLimit);
    std::fflush(nullptr);
    std::_Exit(0);
}

}  // namespace larkhold::shell
