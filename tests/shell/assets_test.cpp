/*
 * Checks how packed assets are looked up, unpacked and labelled with a MIME type. PackedSite
 * compresses bodies at test time and builds the table that find_asset searches; the lookup tests
 * pass it with request paths, and the unpack test feeds its entries, whole and damaged, to unpack.
 * The entries are built from strings the site itself stores, so the site has to outlive the table
 * and whatever is found in it.
 */
#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "shell/assets.hpp"

namespace larkhold::shell {
namespace {

// A small packed site built at test time.
class PackedSite {
public:
    void add(std::string path, const std::string& body, bool brotli = true) {
        std::string stored = body;
        if (brotli) {
            stored.resize(BrotliEncoderMaxCompressedSize(body.size()) + 16);
            // The encoder reads n as the room in the buffer and overwrites it with the bytes it
            // produced, so the buffer is sized for the worst case first and cut to n afterwards.
            std::size_t n = stored.size();
            BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, body.size(),
                                  reinterpret_cast<const std::uint8_t*>(body.data()), &n,
                                  reinterpret_cast<std::uint8_t*>(stored.data()));
            stored.resize(n);
        }
        paths_.push_back(std::move(path));
        bytes_.push_back(std::move(stored));
        assets_.push_back({paths_.back(), mime_type_for(paths_.back()), bytes_.back(), body.size(), brotli});
    }
    // The span points into assets_, which a later add() may reallocate; take it after the last
    // add().
    std::span<const PackedAsset> table() const { return assets_; }

private:
    // Deques, because push_back there leaves references to earlier strings valid. A vector would
    // move its strings when it grows, and short ones keep their characters inside the object.
    std::deque<std::string> paths_, bytes_;
    std::vector<PackedAsset> assets_;
};

TEST(FindAsset, ExactThenHtmlThenIndexAndNothingForAnUnknownPath) {
    PackedSite site;
    site.add("/index.html", "root");
    site.add("/about.html", "about");
    site.add("/guide/index.html", "guide");
    site.add("/assets/app-1234.js", "js");
    site.add("/icons/Hot dog/3D/hot_dog.png", "png");
    // The exact name wins, then the name with .html, then index.html below it: "/guide" has no
    // file "/guide" or "/guide.html" and so ends at "/guide/index.html". Query and fragment play
    // no part in the match.
    struct Case {
        const char* request;
        const char* served;  // nullptr: answered 404
    } cases[] = {
        {"/assets/app-1234.js", "/assets/app-1234.js"},
        {"/about", "/about.html"},
        {"/guide", "/guide/index.html"},
        {"/guide/", "/guide/index.html"},
        {"/", "/index.html"},
        {"", "/index.html"},
        {"/?x=1#/history", "/index.html"},
        {"/about?x=1#top", "/about.html"},
        {"/index.html", "/index.html"},
        // The web view passes paths percent-encoded; files keep their names.
        {"/icons/Hot%20dog/3D/hot_dog.png", "/icons/Hot dog/3D/hot_dog.png"},
        {"/icons/Hot%20dog/3D/hot_dog%2Epng", "/icons/Hot dog/3D/hot_dog.png"},
        // A missing file is missing, not the page (a picture's fetch sees 404).
        {"/missing", nullptr},
        {"/assets/missing.js", nullptr},
        {"/icons/Cat/3D/cat_3d.png", nullptr},
        {"/icons/Hot%2", nullptr},
        {"/icons/Hot%zz", nullptr},
        {"//", "/index.html"},
    };
    for (const auto& c : cases) {
        const PackedAsset* asset = find_asset(site.table(), c.request);
        if (!c.served) {
            EXPECT_EQ(asset, nullptr) << c.request;
            continue;
        }
        // ASSERT leaves the test here, since the next line would dereference a null pointer.
        ASSERT_NE(asset, nullptr) << c.request;
        EXPECT_EQ(asset->path, c.served) << c.request;
    }
}

TEST(FindAsset, NothingWithoutARootPage) {
    PackedSite site;
    site.add("/app.js", "js");
    EXPECT_EQ(find_asset(site.table(), "/"), nullptr);
}

TEST(Unpack, RestoresBrotliAndRawAssetsAndRefusesDamage) {
    PackedSite site;
    std::string body(100000, 'x');
    // Every seventh byte varies, so the body is not one long run: byte 252 becomes 252 % 251 = 1.
    for (std::size_t i = 0; i < body.size(); i += 7) body[i] = static_cast<char>(i % 251);
    site.add("/big.bin", body);
    // The length is given because the text holds a NUL, at which a plain literal would end after
    // four bytes.
    site.add("/icon.png", std::string("\x89PNG\0\1", 6), false);
    EXPECT_EQ(unpack(site.table()[0]), body);
    EXPECT_EQ(unpack(site.table()[1]), std::string("\x89PNG\0\1", 6));

    PackedAsset truncated = site.table()[0];
    truncated.stored = truncated.stored.substr(0, truncated.stored.size() / 2);
    EXPECT_FALSE(unpack(truncated));
    PackedAsset wrong_size = site.table()[0];
    // The stream still decodes to 100000 bytes, but the entry now claims 99999; the recorded size
    // has to match exactly.
    wrong_size.size -= 1;
    EXPECT_FALSE(unpack(wrong_size));
}

TEST(MimeType, ByExtension) {
    EXPECT_EQ(mime_type_for("/index.html"), "text/html; charset=utf-8");
    EXPECT_EQ(mime_type_for("/assets/index-AB.js"), "text/javascript; charset=utf-8");
    EXPECT_EQ(mime_type_for("/assets/index-AB.css"), "text/css; charset=utf-8");
    EXPECT_EQ(mime_type_for("/logo.SVG"), "image/svg+xml");
    EXPECT_EQ(mime_type_for("/font.woff2"), "font/woff2");
    EXPECT_EQ(mime_type_for("/README"), "application/octet-stream");
    // The last extension decides: ".map", not ".js".
    EXPECT_EQ(mime_type_for("/archive.js.map"), "application/json");
}

TEST(ContentSecurityPolicy, IsExactlyThePagePolicy) {
    EXPECT_EQ(kContentSecurityPolicy.size(), 122u);
    EXPECT_EQ(kContentSecurityPolicy,
              "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: "
              "blob:; font-src 'self' data:");
}

}  // namespace
}  // namespace larkhold::shell
