#include "shell/page_link.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "lib/json_write.hpp"
#include "lib/utf8.hpp"

namespace larkhold::shell {

namespace {

// Appends `text`, repaired only when it is not valid UTF-8.
void append_valid_utf8(std::string& out, std::string_view text) {
    if (is_valid_utf8(text))
        out += text;
    else
        append_utf8_lossy(out, text);
}

// Length of the valid UTF-8 sequence starting with the byte >= 0x80 at
// `p[0]` (Unicode's table of well-formed sequences), and its code point; 0
// when the bytes there are not one.
int decode_sequence(const unsigned char* p, std::size_t left, char32_t& cp) {
    unsigned char lead = p[0];
    int n;
    unsigned char lo = 0x80, hi = 0xBF;  // bounds of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        n = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3;
        cp = lead & 0x0F;
        if (lead == 0xE0) lo = 0xA0;
        if (lead == 0xED) hi = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4;
        cp = lead & 0x07;
        if (lead == 0xF0) lo = 0x90;
        if (lead == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (left < static_cast<std::size_t>(n) || p[1] < lo || p[1] > hi) return 0;
    for (int k = 1; k < n; ++k) {
        if ((p[k] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (p[k] & 0x3F);
    }
    return n;
}

// Hands `text` to `out` in pieces, with every character beyond ASCII as an
// escape. False (after handing over part of it) when `text` is not valid UTF-8.
template <class Out>
bool write_ascii(std::string_view text, Out&& out) {
    static constexpr char kHex[] = "0123456789abcdef";
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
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
    while (i < size) {
        // Most of a file list is ASCII: skip blocks of eight such bytes.
        if (i + 8 <= size) {
            std::uint64_t block;
            std::memcpy(&block, p + i, 8);
            if (!(block & 0x8080808080808080ULL)) {
                i += 8;
                continue;
            }
        }
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        char32_t cp = 0;
        int n = decode_sequence(p + i, size - i, cp);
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

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Writes the ASCII form of `json` and a NUL to `fd`; false on a write failure.
bool write_ascii_file(int fd, std::string_view json, std::uint64_t& length) {
    constexpr std::size_t kBuffer = 1 << 20;
    std::string buffer;
    buffer.reserve(kBuffer);
    bool ok = true;
    length = 0;
    auto sink = [&](std::string_view piece) {
        length += piece.size();
        if (!ok) return;
        if (buffer.size() + piece.size() > kBuffer) {
            ok = write_all(fd, buffer);
            buffer.clear();
        }
        if (piece.size() >= kBuffer)
            ok = ok && write_all(fd, piece);  // long ASCII runs go straight from the text
        else
            buffer += piece;
    };
    if (!write_ascii(json, sink)) {
        // Broken UTF-8: start again from the repaired text.
        if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0) return false;
        buffer.clear();
        ok = true;
        length = 0;
        std::string repaired = utf8_lossy(json);
        write_ascii(repaired, sink);
    }
    buffer.push_back('\0');
    return ok && write_all(fd, buffer);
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
    int fd = ::memfd_create("larkhold-answer", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return -1;
    // Sealed: the reader may trust its size while it maps the file.
    if (!write_ascii_file(fd, json, length) ||
        ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
        int err = errno;
        ::close(fd);
        errno = err ? err : EIO;
        return -1;
    }
    return fd;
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
