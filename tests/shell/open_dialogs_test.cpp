#include <gtest/gtest.h>

#include <vector>

#include "shell/open_dialogs.hpp"

namespace larkhold::shell {
namespace {

TEST(OpenDialogs, ClosingDismissesEachDialogStillOpenOnce) {
    OpenDialogs dialogs;
    std::vector<int> dismissed;
    dialogs.add([&] { dismissed.push_back(1); });
    auto answered = dialogs.add([&] { dismissed.push_back(2); });
    std::uint64_t third = 0;
    // A dismissal that removes its own entry, as a dialog's response handler does.
    third = dialogs.add([&] {
        dismissed.push_back(3);
        dialogs.remove(third);
    });
    dialogs.remove(answered);
    dialogs.dismiss_all();
    EXPECT_EQ(dismissed, (std::vector<int>{3, 1}));
    EXPECT_TRUE(dialogs.empty());
    dialogs.dismiss_all();
    EXPECT_EQ(dismissed.size(), 2u);
}

}  // namespace
}  // namespace larkhold::shell
