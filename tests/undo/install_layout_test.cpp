/*
 * Checks which companion folder is chosen for an executable's path, with a set of strings standing
 * in for the disk.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/install_layout.hpp"

namespace larkhold::platform {
namespace {

// The page extension and the thumbnail module are found the same way.
TEST(InstallLayout, FindsTheFilesOfTheBuildTreeOrOfTheInstallation) {
    // The third path is relative to the executable's own folder, so one layout serves both
    // /usr/bin and /opt/lh/bin.
    const InstallLayout layout{"/src/larkhold/build", "/src/larkhold/build/modules/web-extensions",
                               "../lib/x86_64-linux-gnu/larkhold/web-extensions"};
    // The ".." stays in these paths because the lookup compares text:
    // "/usr/lib/x86_64-linux-gnu/larkhold/web-extensions" would not match.
    const std::set<std::string> present{"/src/larkhold/build/modules/web-extensions",
                                        "/usr/bin/../lib/x86_64-linux-gnu/larkhold/web-extensions",
                                        "/opt/lh/bin/../lib/x86_64-linux-gnu/larkhold/web-extensions"};
    auto is_dir = [&](const std::string& d) { return present.contains(d); };
    struct Case {
        const char* executable;
        // Empty when no folder may be answered: "/src/larkhold/build-other/larkhold" starts with
        // the text "/src/larkhold/build", so a bare prefix match would wrongly give the build
        // tree's folder.
        std::optional<std::string> dir;
    } cases[] = {
        {"/src/larkhold/build/src/shell/larkhold", "/src/larkhold/build/modules/web-extensions"},
        {"/src/larkhold/build/bench/shell/larkhold-bench-window", "/src/larkhold/build/modules/web-extensions"},
        {"/usr/bin/larkhold", "/usr/bin/../lib/x86_64-linux-gnu/larkhold/web-extensions"},
        {"/opt/lh/bin/larkhold", "/opt/lh/bin/../lib/x86_64-linux-gnu/larkhold/web-extensions"},
        {"/src/larkhold/build-other/larkhold", std::nullopt},  // neither the build tree nor installed
        {"/tmp/copy/larkhold", std::nullopt},
        {"larkhold", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(companion_dir(c.executable, layout, is_dir), c.dir) << c.executable;
}

}  // namespace
}  // namespace larkhold::platform
