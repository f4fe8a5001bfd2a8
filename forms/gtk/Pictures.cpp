/*
 * Decodes the program's embedded PNG artwork into cairo surfaces and pixbufs and keeps what
 * decodes. Decode is the one path to a surface: it decodes each picture once per scale,
 * remembering success or failure in Decoded, and Surface falls back from the double size to the
 * single one to a blank 1x1 surface. The start pictures are decoded by DecodeStartPictures, either
 * on BeginLoad's thread or inside Load, which joins that thread first.
 */
#include "forms/gtk/Pictures.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <system_error>

#include "assets/ArtworkImage.h"

namespace qinvara::forms {
namespace {

// Cairo wants premultiplied native-endian ARGB; the decoder writes RGBA
// bytes. Converted in place, one pixel at a time.
void PremultiplyRows(unsigned char* rows, int width, int height, std::ptrdiff_t stride) {
    for (int y = 0; y < height; ++y) {
        unsigned char* row = rows + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            unsigned char* in = row + static_cast<std::ptrdiff_t>(x) * 4;
            const std::uint32_t a = in[3];
            // Example: RGBA (200, 100, 0, 128) gives r = 100, g = 50, b = 0 and the word
            // 0x80643200; all four bytes are read before the same four are overwritten.
            const std::uint32_t r = in[0] * a / 255, g = in[1] * a / 255, b = in[2] * a / 255;
            *reinterpret_cast<std::uint32_t*>(in) = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
}

// A picture that cannot be decoded is named on standard error the first
// time it is wanted.
void SayOnce(std::string& error) {
    // Clearing the kept error makes later requests for the same picture silent.
    if (error.empty()) return;
    std::fprintf(stderr, "qinvara: %s\n", error.c_str());
    error.clear();
}

}  // namespace

Pictures::Decoded& Pictures::Decode(Artwork which, ArtworkScale scale) {
    const auto i = static_cast<std::size_t>(which);
    Decoded& decoded = scale == ArtworkScale::Double ? doubles_[i] : singles_[i];
    // Failures are kept as well, so a damaged picture is decoded only once per scale.
    if (decoded.tried) return decoded;
    decoded.tried = true;
    // Leaves the surface null with no error.
    if (ArtworkBytes(which, scale).empty()) return decoded;  // not drawn at this size

    cairo_surface_t* surface = nullptr;
    decoded.error =
        DecodePngInto(ArtworkBytes(which, scale), ArtworkFileName(which, scale),
                      [&](int width, int height, std::ptrdiff_t& stride) {
                          // The decoder asks for a buffer of the picture's size and writes RGBA
                          // rows into the surface's data at the stride given back; a null return
                          // makes it fail.
                          surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
                          decoded.surface.reset(surface);
                          if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
                              return static_cast<std::uint8_t*>(nullptr);
                          // Flushed before its pixels are written directly, as cairo requires;
                          // mark_dirty below closes that direct access.
                          cairo_surface_flush(surface);
                          stride = cairo_image_surface_get_stride(surface);
                          return cairo_image_surface_get_data(surface);
                      });
    if (!decoded.error.empty()) {
        // A surface partly written by a failed decode is dropped, so only whole pictures are kept.
        decoded.surface.reset();
        return decoded;
    }
    PremultiplyRows(cairo_image_surface_get_data(surface), cairo_image_surface_get_width(surface),
                    cairo_image_surface_get_height(surface),
                    cairo_image_surface_get_stride(surface));
    cairo_surface_mark_dirty(surface);
    // Device scale 2 makes the double-size surface paint at the single size in user units.
    if (scale == ArtworkScale::Double) cairo_surface_set_device_scale(surface, 2, 2);
    return decoded;
}

Pictures::~Pictures() {
    if (loader_.joinable()) loader_.join();
}

void Pictures::DecodeStartPictures() {
    nothing_.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1));
    for (std::size_t i = 0; i < ArtworkCount; ++i) {
        const auto which = static_cast<Artwork>(i);
        if (ShownOnlyUnderPointer(which)) continue;
        if (const Decoded& decoded = Decode(which, ArtworkScale::Single); !decoded.surface) {
            loadError_ = decoded.error;
            // Stops at the first failure; loaded_ stays false and loadError_ keeps that picture's
            // error.
            return;
        }
    }
    loaded_ = true;
}

void Pictures::BeginLoad() {
    // Nothing to start once loaded, after a failure, or while the thread runs.
    if (loaded_ || !loadError_.empty() || loader_.joinable()) return;
    try {
        loader_ = std::thread([this] { DecodeStartPictures(); });
    } catch (const std::system_error&) {
        // No thread to spare: Load decodes them itself.
    }
}

bool Pictures::Load(std::string& error) {
    // Joining first keeps the loader's writes to loaded_ and loadError_ from racing these reads.
    if (loader_.joinable()) loader_.join();
    if (!loaded_ && loadError_.empty()) DecodeStartPictures();
    error = loadError_;
    return loaded_;
}

cairo_surface_t* Pictures::Surface(Artwork which, int scale) {
    if (scale >= 2) {
        // At its normal size, scaled as before, when the double cannot be had.
        Decoded& twice = Decode(which, ArtworkScale::Double);
        if (twice.surface) return twice.surface.get();
        SayOnce(twice.error);
    }
    Decoded& decoded = Decode(which, ArtworkScale::Single);
    if (decoded.surface) return decoded.surface.get();
    SayOnce(decoded.error);
    return nothing_.get();
}

GdkPixbuf* Pictures::Pixbuf(Artwork which) {
    GObjectRef<GdkPixbuf>& pixbuf = pixbufs_[static_cast<std::size_t>(which)];
    if (pixbuf) return pixbuf.get();
    // Straight into the pixbuf's own pixels, which are RGBA rows already.
    std::string error =
        DecodePngInto(ArtworkBytes(which), ArtworkFileName(which),
                      [&](int width, int height, std::ptrdiff_t& stride) {
                          pixbuf = GObjectRef<GdkPixbuf>::Adopt(
                              gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height));
                          if (!pixbuf) return static_cast<std::uint8_t*>(nullptr);
                          stride = gdk_pixbuf_get_rowstride(pixbuf.get());
                          return static_cast<std::uint8_t*>(gdk_pixbuf_get_pixels(pixbuf.get()));
                      });
    if (!error.empty()) {
        SayOnce(error);
        // Nothing is kept on failure, so the next call decodes again.
        pixbuf = {};
    }
    return pixbuf.get();
}

}  // namespace qinvara::forms
