#pragma once
// The front end packed into the executable: each file stored Brotli-compressed
// under its URL path, and the lookup that serves a request path from it.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace larkhold::shell {

struct PackedAsset {
    std::string_view path;       // URL path, e.g. "/index.html"
    std::string_view mime_type;  // Content-Type to serve it with
    std::string_view stored;     // the bytes as packed
    std::size_t size;            // bytes once unpacked
    bool brotli;                 // `stored` is a Brotli stream (else the bytes themselves)
};

// The page's files (generated at build time from the front end's output).
std::span<const PackedAsset> packed_ui_assets();
// The application icons (PNG): "/32x32.png", "/128x128.png", ...
std::span<const PackedAsset> packed_icons();
// Scripts the shell injects into the page: "/bridge.js".
std::span<const PackedAsset> packed_page_scripts();

// The asset a request path is served from: the path itself, then "{}.html",
// then "{}/index.html"; "/" is "/index.html". The query and fragment are
// ignored. nullptr for any other path: the page routes by the URL's
// fragment, so an unknown path is a missing file (a 404), never the page.
const PackedAsset* find_asset(std::span<const PackedAsset> table, std::string_view request_path);

// The asset's bytes; nullopt when the stored stream is damaged.
std::optional<std::string> unpack(const PackedAsset& asset);

// Content-Type by file extension; unknown ones are served as bytes.
std::string_view mime_type_for(std::string_view path);

bool is_html(const PackedAsset& asset);

// Sent with every HTML document the shell serves.
inline constexpr std::string_view kContentSecurityPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; "
    "font-src 'self' data:";

}  // namespace larkhold::shell
