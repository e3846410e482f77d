#pragma once
// Messages between the window and its page extension in WebKit's web
// process (shared by both sides).

namespace larkhold::shell {

// Window → page: a big answer. One file descriptor: a sealed memory file
// holding the JSON (ASCII) and a closing NUL byte. Parameters
// kAnswerParameters: the call's id, the JSON's length, and where the value
// may be built in slices (see answer_slices.hpp): the offsets of the list's
// '[' and ']', the commas where slices end (none: build it in one go) and
// where the list is in the answer (a JSON array of indices and member
// names). The extension settles the page's call with the value and then
// replies kAnswerDelivered.
inline constexpr char kAnswerMessage[] = "larkhold-answer";
inline constexpr char kAnswerParameters[] = "(ttttats)";
inline constexpr char kAnswerDelivered[] = "larkhold-answer-delivered";

// Page → extension: a function the extension defines on the page's window
// (absent without the extension); the page calls it, without arguments,
// after the user has left one of its pages.
inline constexpr char kPageLeftFunction[] = "__larkholdPageLeft";

}  // namespace larkhold::shell
