#include "shell/page_link.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <future>
#include <system_error>
#include <utility>

#include "lib/json_write.hpp"
#include "lib/utf8.hpp"
#include "platform/fs_ops.hpp"

namespace larkhold::shell {

namespace {

// Appends `text`, repaired only when it is not valid UTF-8.
void append_valid_utf8(std::string& out, std::string_view text) {
    if (is_valid_utf8(text))
        out += text;
    else
        append_utf8_lossy(out, text);
}

// Offset of the first byte from `i` on that is beyond ASCII; the size when
// there is none.
std::size_t next_non_ascii(std::string_view text, std::size_t i) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    // Most of a file list is ASCII: skip blocks of eight such bytes.
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t block;
        std::memcpy(&block, p + i, 8);
        if (block & 0x8080808080808080ULL) break;
    }
    while (i < text.size() && p[i] < 0x80) ++i;
    return i;
}

// Hands `text` to `out` in pieces, with every character beyond ASCII as an
// escape. False (after handing over part of it) when `text` is not valid UTF-8.
template <class Out>
bool write_ascii(std::string_view text, Out&& out) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::size_t run = 0, i = 0;
    char escape[12];
    auto unit = [&](char* at, unsigned u) {
        at[0] = '\\';
        at[1] = 'u';
        at[2] = kHex[(u >> 12) & 0xF];
        at[3] = kHex[(u >> 8) & 0xF];
        at[4] = kHex[(u >> 4) & 0xF];
        at[5] = kHex[u & 0xF];
    };
    while ((i = next_non_ascii(text, i)) < text.size()) {
        char32_t cp = 0;
        int n = decode_utf8_at(text, i, cp);
        if (n == 0) return false;
        out(text.substr(run, i - run));
        i += static_cast<std::size_t>(n);
        run = i;
        if (cp < 0x10000) {
            unit(escape, static_cast<unsigned>(cp));
            out(std::string_view(escape, 6));
        } else {
            cp -= 0x10000;
            unit(escape, 0xD800 + static_cast<unsigned>(cp >> 10));
            unit(escape + 6, 0xDC00 + static_cast<unsigned>(cp & 0x3FF));
            out(std::string_view(escape, 12));
        }
    }
    out(text.substr(run));
    return true;
}

// Writes the ASCII form of `json` and a NUL to `fd`; false on a write
// failure. `repaired` tells whether `json` had to be made valid UTF-8 first.
bool write_ascii_file(int fd, std::string_view json, std::uint64_t& length, bool& repaired) {
    constexpr std::size_t kBuffer = 1 << 20;
    std::string buffer;
    buffer.reserve(kBuffer);
    bool ok = true;
    length = 0;
    auto sink = [&](std::string_view piece) {
        length += piece.size();
        if (!ok) return;
        if (buffer.size() + piece.size() > kBuffer) {
            ok = platform::write_all(fd, buffer);
            buffer.clear();
        }
        if (piece.size() >= kBuffer)
            ok = ok && platform::write_all(fd, piece);  // long ASCII runs go straight from the text
        else
            buffer += piece;
    };
    repaired = !write_ascii(json, sink);
    if (repaired) {
        // Broken UTF-8: start again from the repaired text.
        if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0) return false;
        buffer.clear();
        ok = true;
        length = 0;
        std::string valid = utf8_lossy(json);
        write_ascii(valid, sink);
    }
    buffer.push_back('\0');
    return ok && platform::write_all(fd, buffer);
}

// ascii_json_memfd, telling whether `json` had to be made valid UTF-8 first.
int ascii_memfd(std::string_view json, std::uint64_t& length, bool& repaired) {
    int fd = ::memfd_create("larkhold-answer", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return -1;
    // Sealed: the reader may trust its size while it maps the file.
    if (!write_ascii_file(fd, json, length, repaired) ||
        ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
        int err = errno;
        ::close(fd);
        errno = err ? err : EIO;
        return -1;
    }
    return fd;
}

// How many bytes ascii_json adds to valid UTF-8 `text`: a sequence of two
// bytes becomes six, of three six, of four twelve.
std::size_t ascii_growth(std::string_view text) {
    std::size_t growth = 0;
    for (std::size_t i = next_non_ascii(text, 0); i < text.size(); i = next_non_ascii(text, i + 1)) {
        auto lead = static_cast<unsigned char>(text[i]);  // or a byte that continues a sequence: nothing
        if (lead >= 0xF0)
            growth += 8;
        else if (lead >= 0xE0)
            growth += 3;
        else if (lead >= 0xC0)
            growth += 4;
    }
    return growth;
}

}  // namespace

std::string ascii_json(std::string json) {
    if (is_ascii(json)) return json;
    std::string out;
    out.reserve(json.size() + json.size() / 8);
    auto sink = [&out](std::string_view piece) { out += piece; };
    if (!write_ascii(json, sink)) {
        out.clear();
        write_ascii(utf8_lossy(json), sink);
    }
    return out;
}

int ascii_json_memfd(std::string_view json, std::uint64_t& length) {
    bool repaired = false;
    return ascii_memfd(json, length, repaired);
}

AnswerSlices slices_in_ascii(std::string_view json, AnswerSlices slices) {
    std::size_t done = 0, growth = 0;
    auto move = [&](std::size_t& at) {
        growth += ascii_growth(json.substr(done, at - done));
        done = at;
        at += growth;
    };
    move(slices.open);
    for (std::size_t& cut : slices.cuts) move(cut);
    move(slices.close);
    return slices;
}

AnswerFile answer_file(std::string_view json) {
    // The slices are found in the text as it is, while the file is written.
    std::future<AnswerSlices> finding;
    try {
        finding = std::async(std::launch::async, [json] { return slices_in_ascii(json, find_slices(json)); });
    } catch (const std::system_error&) {  // no thread to spare: one after the other
    }
    const bool found_meanwhile = finding.valid();
    AnswerFile out;
    bool repaired = false;
    out.fd = ascii_memfd(json, out.length, repaired);
    const int error = errno;
    AnswerSlices found = found_meanwhile ? finding.get() : AnswerSlices{};
    if (out.fd < 0)
        errno = error;
    else if (repaired || !found_meanwhile)
        out.slices = find_slices_in_file(out.fd, out.length);  // not the offsets of `json` made ASCII
    else
        out.slices = std::move(found);
    return out;
}

std::string valid_utf8(std::string_view text) {
    std::string out;
    append_valid_utf8(out, text);
    return out;
}

std::string settle_script(std::uint64_t id, const Answer& answer) {
    std::string script = "window.__LARKHOLD__._settle(" + std::to_string(id) + (answer.ok ? ",true," : ",false,");
    if (answer.ok)
        append_valid_utf8(script, answer.text);
    else
        append_json_string(script, valid_utf8(answer.text));
    script += ");";
    return script;
}

std::string callback_script(std::int64_t callback, std::string_view message_json) {
    std::string script = "window.__LARKHOLD__._deliver(" + std::to_string(callback) + ",";
    append_valid_utf8(script, message_json);
    script += ");";
    return script;
}

bool answer_fits_inline(const Answer& answer) {
    return !answer.ok || answer.text.size() <= kInlineAnswerLimit;  // error texts are short
}

}  // namespace larkhold::shell
