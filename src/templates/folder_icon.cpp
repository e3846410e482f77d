#include "templates/folder_icon.hpp"

#include <algorithm>
#include <memory>
#include <mutex>

#include <cairo.h>
#include <pango/pangocairo.h>
#include <png.h>

namespace larkhold {

namespace {

int hex_digit(std::uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Two hexadecimal digits, or "+" and one digit; anything else is 128.
std::uint8_t color_channel(std::string_view pair) {
    int high = hex_digit(static_cast<std::uint8_t>(pair[0]));
    int low = hex_digit(static_cast<std::uint8_t>(pair[1]));
    if (pair[0] == '+' && low >= 0) return static_cast<std::uint8_t>(low);
    if (high >= 0 && low >= 0) return static_cast<std::uint8_t>(high * 16 + low);
    return 128;
}

std::uint8_t dark_channel(std::uint8_t c) {
    float scaled = static_cast<float>(c) * 0.52f;
    return static_cast<std::uint8_t>(std::clamp(static_cast<int>(scaled), 0, 255));
}

std::uint8_t light_channel(std::uint8_t c) { return static_cast<std::uint8_t>(c + 28 * (255 - c) / 100); }

void put_u16(Bytes& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put_u32(Bytes& out, std::uint32_t v) {
    put_u16(out, static_cast<std::uint16_t>(v));
    put_u16(out, static_cast<std::uint16_t>(v >> 16));
}

constexpr int icon_size = 256;
constexpr int corner_radius = 14;  // 28 x 28 corner ellipses

struct Box {
    int left, top, right, bottom;  // right and bottom excluded
};

void set_colour(cairo_t* cr, Rgb c) { cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0); }

void fill_rect(cairo_t* cr, Box b, Rgb c) {
    set_colour(cr, c);
    cairo_rectangle(cr, b.left, b.top, b.right - b.left, b.bottom - b.top);
    cairo_fill(cr);
}

void fill_rounded_rect(cairo_t* cr, Box b, Rgb c) {
    constexpr double pi = 3.14159265358979323846;
    const double r = corner_radius;
    set_colour(cr, c);
    cairo_new_sub_path(cr);
    cairo_arc(cr, b.right - r, b.top + r, r, -pi / 2, 0);
    cairo_arc(cr, b.right - r, b.bottom - r, r, 0, pi / 2);
    cairo_arc(cr, b.left + r, b.bottom - r, r, pi / 2, pi);
    cairo_arc(cr, b.left + r, b.top + r, r, pi, 3 * pi / 2);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void draw_folder(cairo_t* cr, Rgb front) {
    const Rgb dark = dark_shade(front);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    fill_rect(cr, {0, 0, icon_size, icon_size}, Rgb{16, 16, 16});
    fill_rounded_rect(cr, {25, 25, 132, 90}, dark);   // the tab
    fill_rect(cr, {25, 60, 132, 91}, dark);           // the tab's square lower part
    fill_rounded_rect(cr, {25, 62, 231, 231}, dark);  // the back
    fill_rounded_rect(cr, {25, 78, 231, 231}, front);
    fill_rect(cr, {27, 80, 229, 129}, light_shade(front));
}

// One font map for every drawing thread. Pango's default map is one per
// thread, each loading the fonts afresh, and themes run on a new thread
// each time: memory would grow with every theme. A map is not safe to share
// between threads at once, hence the lock.
std::mutex font_map_mutex;

PangoFontMap* shared_font_map() {
    static PangoFontMap* map = pango_cairo_font_map_new();  // lives as long as the process
    return map;
}

// The emoji, black where the font has no colours of its own, centred by
// its ink in the lower part of the front.
void draw_emoji(cairo_t* cr, const std::string& emoji) {
    constexpr Box area{25, 113, 231, 236};
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    cairo_set_source_rgb(cr, 0, 0, 0);
    std::lock_guard lock(font_map_mutex);
    std::unique_ptr<PangoContext, decltype(&g_object_unref)> context(pango_font_map_create_context(shared_font_map()),
                                                                     g_object_unref);
    pango_cairo_update_context(cr, context.get());
    std::unique_ptr<PangoLayout, decltype(&g_object_unref)> layout(pango_layout_new(context.get()), g_object_unref);
    std::unique_ptr<PangoFontDescription, decltype(&pango_font_description_free)> font(
        pango_font_description_from_string("Noto Color Emoji"), pango_font_description_free);
    pango_font_description_set_absolute_size(font.get(), 82.0 * PANGO_SCALE);
    pango_layout_set_font_description(layout.get(), font.get());
    pango_layout_set_single_paragraph_mode(layout.get(), TRUE);
    pango_layout_set_text(layout.get(), emoji.data(), static_cast<int>(emoji.size()));
    PangoRectangle ink{}, logical{};
    pango_layout_get_pixel_extents(layout.get(), &ink, &logical);
    const double x = area.left + (area.right - area.left - ink.width) / 2.0 - ink.x;
    const double y = area.top + (area.bottom - area.top - ink.height) / 2.0 - ink.y;
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout.get());
}

// The surface as an 8-bit RGBA PNG (colour type 6), which is what the icon
// entry's 32 bits per pixel announce; cairo's own writer drops the alpha
// channel of an opaque picture. Empty when encoding fails.
Bytes encode_rgba_png(cairo_surface_t* surface) {
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t px = row[x];  // premultiplied 0xAARRGGBB
            const unsigned a = px >> 24;
            auto straight = [a](unsigned c) { return static_cast<std::uint8_t>(a == 0 ? 0 : (c * 255 + a / 2) / a); };
            std::uint8_t* out = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            out[0] = straight((px >> 16) & 0xff);
            out[1] = straight((px >> 8) & 0xff);
            out[2] = straight(px & 0xff);
            out[3] = static_cast<std::uint8_t>(a);
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr)) return {};
    Bytes png(size);
    if (!png_image_write_to_memory(&image, png.data(), &size, 0, rgba.data(), 0, nullptr)) return {};
    png.resize(size);
    return png;
}

}  // namespace

Rgb parse_folder_color(std::string_view text) {
    while (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6) return {100, 149, 237};
    return {color_channel(text.substr(0, 2)), color_channel(text.substr(2, 2)), color_channel(text.substr(4, 2))};
}

Rgb dark_shade(Rgb c) { return {dark_channel(c.r), dark_channel(c.g), dark_channel(c.b)}; }

Rgb light_shade(Rgb c) { return {light_channel(c.r), light_channel(c.g), light_channel(c.b)}; }

Bytes wrap_png_as_ico(const Bytes& png, std::uint16_t colour_planes) {
    constexpr std::uint32_t header_size = 22;
    Bytes ico;
    ico.reserve(header_size + png.size());
    put_u16(ico, 0);                      // reserved
    put_u16(ico, 1);                      // type: icon
    put_u16(ico, 1);                      // one image
    ico.insert(ico.end(), {0, 0, 0, 0});  // width and height 256, no palette, reserved
    put_u16(ico, colour_planes);
    put_u16(ico, 32);  // bits per pixel
    put_u32(ico, static_cast<std::uint32_t>(png.size()));
    put_u32(ico, header_size);
    ico.insert(ico.end(), png.begin(), png.end());
    return ico;
}

Bytes draw_folder_icon(const std::optional<std::string>& emoji, std::string_view color) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, icon_size, icon_size);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return {};
    }
    cairo_t* cr = cairo_create(surface);
    draw_folder(cr, parse_folder_color(color));
    if (emoji && !emoji->empty()) draw_emoji(cr, *emoji);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    // Every pixel is opaque (the background covers the square): alpha 255
    // throughout.
    Bytes png = encode_rgba_png(surface);
    cairo_surface_destroy(surface);
    if (png.empty()) return {};
    return wrap_png_as_ico(png, 0);
}

}  // namespace larkhold
