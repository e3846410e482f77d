#pragma once
// Messages between the window and its page extension in WebKit's web
// process (shared by both sides).

namespace larkhold::shell {

// Window → page: a big answer. Parameters "(tt)": the call's id and the JSON
// length; one file descriptor: a sealed memory file holding the JSON (ASCII)
// and a closing NUL byte. The extension settles the page's call with the
// parsed value and replies kAnswerDelivered.
inline constexpr char kAnswerMessage[] = "larkhold-answer";
inline constexpr char kAnswerDelivered[] = "larkhold-answer-delivered";

}  // namespace larkhold::shell
