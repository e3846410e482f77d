// The thumbnail module: everything that needs libvips, which pulls in a
// hundred-odd libraries. It is loaded by get_thumbnail on first use, so
// processes that never make a thumbnail (the scan tool, most tests) do not
// pay for loading them.
#include "undo/thumbnail_module.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <string_view>

#include <sys/stat.h>

#include <glib.h>
#include <vips/vips8>

namespace larkhold {

namespace {

using vips::VImage;

enum class Decoder { Png, Jpeg, Gif, WebP, Bmp, Ico };

// Decoding is refused beyond this much pixel memory.
constexpr double kDecodeLimitBytes = 512.0 * 1024 * 1024;

std::optional<Decoder> decoder_for(const std::string& path) {
    // The name's extension: after its last dot, unless that dot starts the
    // name (".png" is a hidden file without one).
    const auto name_start = path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1;
    const auto dot = path.rfind('.');
    if (dot == std::string::npos || dot <= name_start) return std::nullopt;
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(g_ascii_tolower(c));
    if (ext == "png" || ext == "apng") return Decoder::Png;
    if (ext == "jpg" || ext == "jpeg" || ext == "jfif") return Decoder::Jpeg;
    if (ext == "gif") return Decoder::Gif;
    if (ext == "webp") return Decoder::WebP;
    if (ext == "bmp") return Decoder::Bmp;
    if (ext == "ico") return Decoder::Ico;
    return std::nullopt;
}

// Starts libvips once. Loaders are called by name, never chosen by sniffing;
// untrusted loaders stay blocked except ImageMagick's, which BMP and ICO
// need. That one decodes whatever a file's bytes claim to be, so it is only
// handed files whose first bytes are BMP or ICO.
bool start_vips() {
    static const bool started = [] {
        if (VIPS_INIT("larkhold") != 0) return false;
        vips_block_untrusted_set(TRUE);
        vips_operation_block_set("VipsForeignLoadMagick", FALSE);
        vips_cache_set_max(0);  // a changed file must never answer an old picture
        // A picture that fails answers null and nothing else: no warnings on stderr.
        g_log_set_handler(
            "VIPS", G_LOG_LEVEL_WARNING, [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
        return true;
    }();
    return started;
}

std::string read_head(const std::string& path, std::size_t n) {
    std::ifstream in(path, std::ios::binary);
    std::string head(n, '\0');
    in.read(head.data(), static_cast<std::streamsize>(n));
    head.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return head;
}

std::uint32_t le32(const unsigned char* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// The index of the icon's largest picture (area, then colour depth), and
// whether that picture is stored as PNG. nullopt when not an ICO file.
struct IcoChoice {
    int index;
    std::uint32_t offset;
    std::uint32_t size;
    bool png;
};
std::optional<IcoChoice> choose_ico_entry(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char header[6];
    if (!in.read(reinterpret_cast<char*>(header), 6)) return std::nullopt;
    if (header[0] != 0 || header[1] != 0 || header[2] != 1 || header[3] != 0) return std::nullopt;
    const int count = header[4] | header[5] << 8;
    std::optional<IcoChoice> best;
    long best_area = -1;
    int best_bits = -1;
    for (int i = 0; i < count; ++i) {
        unsigned char e[16];
        if (!in.read(reinterpret_cast<char*>(e), 16)) return std::nullopt;
        const long w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256;
        const int bits = e[6] | e[7] << 8;
        if (w * h > best_area || (w * h == best_area && bits > best_bits)) {
            best = IcoChoice{i, le32(e + 12), le32(e + 8), false};
            best_area = w * h;
            best_bits = bits;
        }
    }
    if (!best) return std::nullopt;
    in.seekg(best->offset);
    char signature[8] = {};
    in.read(signature, 8);
    best->png = in.gcount() == 8 && std::string_view(signature, 8) == "\x89PNG\r\n\x1a\n";
    return best;
}

VImage load_ico(const std::string& path) {
    auto entry = choose_ico_entry(path);
    if (!entry) throw vips::VError("not an icon file");
    if (entry->png) {
        std::ifstream in(path, std::ios::binary);
        std::string bytes(entry->size, '\0');
        in.seekg(entry->offset);
        if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) throw vips::VError("short icon file");
        VipsBlob* blob = vips_blob_copy(bytes.data(), bytes.size());
        VImage image = VImage::pngload_buffer(blob, VImage::option()->set("fail_on", VIPS_FAIL_ON_ERROR));
        vips_area_unref(VIPS_AREA(blob));
        return image;
    }
    return VImage::magickload(path.c_str(),
                              VImage::option()->set("page", entry->index)->set("fail_on", VIPS_FAIL_ON_ERROR));
}

// Opens the picture lazily; `shrink` asks the JPEG decoder for 1/shrink of
// the size and `scale` the WebP decoder for that scale (1 = full size).
VImage open_picture(const std::string& path, Decoder decoder, int shrink, double scale) {
    // Read top to bottom once: decoders stream instead of buffering the whole
    // picture. A decoding error (a cut-off file included) fails the picture
    // instead of leaving the rest of it blank.
    auto options = [] {
        return VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL)->set("fail_on", VIPS_FAIL_ON_ERROR);
    };
    switch (decoder) {
        case Decoder::Png: return VImage::pngload(path.c_str(), options());
        case Decoder::Jpeg: return VImage::jpegload(path.c_str(), options()->set("shrink", shrink));
        case Decoder::Gif: return VImage::gifload(path.c_str(), options());
        case Decoder::WebP: return VImage::webpload(path.c_str(), options()->set("scale", scale));
        case Decoder::Bmp:
            if (read_head(path, 2) != "BM") throw vips::VError("not a BMP file");
            return VImage::magickload(path.c_str(), options());
        case Decoder::Ico: return load_ico(path);
    }
    throw vips::VError("no decoder");
}

// The whole picture decoded on this thread, in memory. libvips' JPEG
// decoder, when it reduces on load and its threads share the decoding, now
// and then loses a decoding error (a cut-off file) and answers a partly
// blank picture; decoded here, every error surfaces.
VImage decode_here(const VImage& lazy) {
    vips::VRegion region = vips::VRegion::new_from_image(lazy);
    region.prepare(0, 0, lazy.width(), lazy.height());
    std::size_t length = 0;
    VipsPel* pixels = vips_region_fetch(region.get_region(), 0, 0, lazy.width(), lazy.height(), &length);
    if (!pixels) throw vips::VError();
    VImage decoded;
    try {
        decoded = VImage::new_from_memory(pixels, length, lazy.width(), lazy.height(), lazy.bands(), lazy.format())
                      .copy(VImage::option()->set("interpretation", lazy.interpretation()))
                      .copy_memory();
    } catch (...) {
        g_free(pixels);
        throw;
    }
    g_free(pixels);
    return decoded;
}

// 8-bit RGB or 8-bit grey, alpha dropped without blending.
VImage to_jpeg_bands(VImage image) {
    switch (image.interpretation()) {
        case VIPS_INTERPRETATION_RGB16:
        case VIPS_INTERPRETATION_CMYK:
        case VIPS_INTERPRETATION_scRGB:
        case VIPS_INTERPRETATION_LAB: image = image.colourspace(VIPS_INTERPRETATION_sRGB); break;
        case VIPS_INTERPRETATION_GREY16: image = image.colourspace(VIPS_INTERPRETATION_B_W); break;
        default: break;
    }
    const int colour_bands = image.bands() >= 3 ? 3 : 1;
    if (image.bands() != colour_bands) image = image.extract_band(0, VImage::option()->set("n", colour_bands));
    if (image.format() != VIPS_FORMAT_UCHAR) image = image.cast(VIPS_FORMAT_UCHAR);
    return image;
}

std::string encode_data_url(const VImage& image) {
    VipsBlob* blob =
        image.jpegsave_buffer(VImage::option()->set("Q", 75)->set("strip", true)->set("optimize_coding", false));
    std::size_t length = 0;
    const void* data = vips_blob_get(blob, &length);
    gchar* base64 = g_base64_encode(static_cast<const guchar*>(data), length);
    std::string url = std::string("data:image/jpeg;base64,") + base64;
    g_free(base64);
    vips_area_unref(VIPS_AREA(blob));
    return url;
}

std::int64_t fitted_side(int side, double ratio) {
    return std::max<std::int64_t>(1, std::llround(static_cast<double>(side) * ratio));
}

std::optional<std::string> make_thumbnail(const std::string& path, std::uint32_t max_px) {
    auto decoder = decoder_for(path);
    if (!decoder) return std::nullopt;
    // Only non-empty regular files: libvips aborts the process on an empty
    // GIF or WebP, and a pipe would block the calling thread.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) return std::nullopt;
    if (!start_vips()) return std::nullopt;
    try {
        VImage header = open_picture(path, *decoder, 1, 1.0);
        const int width = header.width(), height = header.height();
        const double pixel_bytes = static_cast<double>(header.bands()) * vips_format_sizeof(header.format());
        if (static_cast<double>(width) * height * pixel_bytes > kDecodeLimitBytes) return std::nullopt;

        const bool unchanged =
            static_cast<std::uint32_t>(width) == max_px && static_cast<std::uint32_t>(height) == max_px;
        const double ratio = std::min(static_cast<double>(max_px) / width, static_cast<double>(max_px) / height);
        const std::int64_t new_width = unchanged ? width : fitted_side(width, ratio);
        const std::int64_t new_height = unchanged ? height : fitted_side(height, ratio);

        // Decode at a reduced size where the decoder can: JPEG by a power of
        // two, never below the target; WebP straight to the target scale (its
        // decoder averages areas). The resample below fixes the exact size.
        VImage image = header;
        if (!unchanged && *decoder == Decoder::Jpeg) {
            int shrink = 8;
            while (shrink > 1 &&
                   ((width + shrink - 1) / shrink < new_width || (height + shrink - 1) / shrink < new_height))
                shrink /= 2;
            if (shrink > 1) image = decode_here(open_picture(path, *decoder, shrink, 1.0));
        } else if (!unchanged && *decoder == Decoder::WebP && ratio < 1) {
            image = open_picture(path, *decoder, 1, ratio);
        }

        image = to_jpeg_bands(image);
        if (image.width() != new_width || image.height() != new_height) {
            const double hscale = static_cast<double>(new_width) / image.width();
            const double vscale = static_cast<double>(new_height) / image.height();
            image = image.resize(hscale, VImage::option()->set("vscale", vscale)->set("kernel", VIPS_KERNEL_LINEAR));
            if (image.width() != new_width || image.height() != new_height) return std::nullopt;
        }
        return encode_data_url(image);
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace
}  // namespace larkhold

extern "C" LARKHOLD_THUMBNAIL_EXPORT bool larkhold_make_thumbnail(const char* path, std::uint32_t max_px,
                                                                  std::string* data_url) {
    auto url = larkhold::make_thumbnail(path, max_px);
    if (!url) return false;
    *data_url = std::move(*url);
    return true;
}
