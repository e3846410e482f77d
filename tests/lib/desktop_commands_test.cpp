// open_recycle_bin hands "trash:///" to the desktop's handler for it. Each
// case runs the command in a child process whose XDG folders point into a
// temporary home, since GLib reads them once per process.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/invoke.hpp"
#include "support/temp_dir.hpp"

namespace larkhold::testing {
namespace {

struct Outcome {
    bool ok = false;
    std::string text;
};

// Runs open_recycle_bin with every XDG folder inside `home`.
Outcome open_trash_in(const TempDir& home) {
    int out[2];
    if (::pipe(out) != 0) return {false, "pipe failed"};
    pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        ::setenv("HOME", home.path().c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
        // No system-wide handler may answer in its place.
        ::setenv("XDG_DATA_DIRS", (home / "system-data").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (home / "system-config").c_str(), 1);
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        Harness h;
        Answer a = h.invoke("open_recycle_bin");
        std::string line = (a.ok ? "ok " : "error ") + a.text;
        (void)!::write(out[1], line.data(), line.size());
        ::_exit(0);
    }
    ::close(out[1]);
    std::string got;
    char buf[512];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (got.starts_with("ok ")) return {true, got.substr(3)};
    if (got.starts_with("error ")) return {false, got.substr(6)};
    return {false, "the child answered nothing: " + got};
}

// A handler for trash: locations that records what it was asked to open.
std::string install_recording_handler(const TempDir& home) {
    std::string log = home / "opened.txt";
    std::string script = home / "record-location";
    write_file(script, "#!/bin/sh\necho \"$1\" >> '" + log + "'\n");
    ::chmod(script.c_str(), 0755);
    write_file(
        home / ".local/share/applications/larkhold-test-files.desktop",
        "[Desktop Entry]\nType=Application\nName=Files\nExec=" + script + " %u\nMimeType=x-scheme-handler/trash;\n");
    write_file(home / ".config/mimeapps.list",
               "[Default Applications]\nx-scheme-handler/trash=larkhold-test-files.desktop\n");
    return log;
}

std::string wait_for_file(const std::string& path) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (exists(path)) {
            std::string text = read_file(path);
            if (!text.empty() && text.back() == '\n') return text;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return {};
}

TEST(OpenRecycleBin, HandsTheTrashLocationToTheDesktopHandler) {
    TempDir home;
    std::string log = install_recording_handler(home);
    Outcome got = open_trash_in(home);
    EXPECT_TRUE(got.ok) << got.text;
    EXPECT_EQ(got.text, "null");
    EXPECT_EQ(wait_for_file(log), "trash:///\n");
}

TEST(OpenRecycleBin, RejectsWithAClearTextWhenNothingCanOpenTheTrash) {
    TempDir home;
    Outcome got = open_trash_in(home);
    EXPECT_FALSE(got.ok);
    EXPECT_TRUE(got.text.starts_with("Cannot open the Trash")) << got.text;
}

}  // namespace
}  // namespace larkhold::testing
