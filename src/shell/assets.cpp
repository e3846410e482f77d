/*
 * Turns a request path into one of the packed files, and that file into its bytes. find_asset cuts
 * and decodes the path, then tries exact names in the caller's table and returns a pointer into
 * it. unpack gives bytes only when their number matches the size recorded with the asset. Nothing
 * is kept between calls.
 */
#include "shell/assets.hpp"

#include <brotli/decode.h>
#include <array>
#include <utility>

namespace larkhold::shell {

namespace {

// Linear and case-sensitive; the result points into the table, so it lives only as long as the
// table does.
const PackedAsset* exact(std::span<const PackedAsset> table, std::string_view path) {
    for (const auto& asset : table)
        if (asset.path == path) return &asset;
    return nullptr;
}

// Folds ASCII capitals of `text` only, so `suffix` must be given in lower case.
bool ends_with_ci(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    text.remove_prefix(text.size() - suffix.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != suffix[i]) return false;
    }
    return true;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The web view hands over the path as written in the URL ("A%20b");
// packed files are stored under their real names ("A b").
std::string percent_decoded(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        // Both digits must lie inside the text. A "%" without two hex digits after it is copied as
        // it stands, so "100%" stays "100%".
        if (path[i] == '%' && i + 2 < path.size()) {
            int hi = hex_value(path[i + 1]), lo = hex_value(path[i + 2]);
            if (hi >= 0 && lo >= 0) {
                // "%20" gives 2 * 16 + 0 = 32, a space.
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(path[i]);
    }
    return out;
}

}  // namespace

const PackedAsset* find_asset(std::span<const PackedAsset> table, std::string_view request_path) {
    // Cut before decoding, so that an encoded "%3F" or "%23" stays part of the file name.
    std::string_view path = request_path.substr(0, request_path.find_first_of("?#"));
    std::string p = percent_decoded(path);
    if (p.empty() || p.front() != '/') p.insert(p.begin(), '/');
    if (const auto* a = exact(table, p)) return a;
    // "/guide/" looks for "/guide.html" and "/guide/index.html".
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    // The root is settled here, since the next step would look for "/.html".
    if (p == "/") return exact(table, "/index.html");
    if (const auto* a = exact(table, p + ".html")) return a;
    return exact(table, p + "/index.html");
}

std::optional<std::string> unpack(const PackedAsset& asset) {
    if (!asset.brotli) {
        if (asset.stored.size() != asset.size) return std::nullopt;
        return std::string(asset.stored);
    }
    std::string out(asset.size, '\0');
    // Goes in as the room in `out` and comes back as the bytes written. A stream longer than the
    // recorded size fails to decode; a shorter one is caught by the comparison.
    std::size_t decoded = out.size();
    auto result =
        BrotliDecoderDecompress(asset.stored.size(), reinterpret_cast<const std::uint8_t*>(asset.stored.data()),
                                &decoded, reinterpret_cast<std::uint8_t*>(out.data()));
    if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != asset.size) return std::nullopt;
    return out;
}

std::string_view mime_type_for(std::string_view path) {
    // The count must match the rows: a spare element would have an empty extension, which matches
    // every path.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 18> types{{
        {".html", "text/html; charset=utf-8"},
        {".htm", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".map", "application/json"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},
        {".webp", "image/webp"},
        {".ico", "image/x-icon"},
        {".woff", "font/woff"},
        {".woff2", "font/woff2"},
        {".ttf", "font/ttf"},
        {".txt", "text/plain; charset=utf-8"},
    }};
    for (const auto& [ext, type] : types)
        if (ends_with_ci(path, ext)) return type;
    return "application/octet-stream";
}

// Compares the start only, because a charset may follow.
bool is_html(const PackedAsset& asset) { return asset.mime_type.starts_with("text/html"); }

}  // namespace larkhold::shell
