#include "forms/gtk/Pictures.h"

#include <cstdio>
#include <cstring>

#include "assets/ArtworkImage.h"

namespace qinvara::forms {
namespace {

void FreePixels(guchar* pixels, gpointer /*data*/) { g_free(pixels); }

// Cairo wants premultiplied native-endian ARGB. Null when there is no memory.
cairo_surface_t* SurfaceOf(const DecodedImage& image) {
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    unsigned char* rows = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < image.height; ++y) {
        auto* out =
            reinterpret_cast<std::uint32_t*>(rows + static_cast<std::ptrdiff_t>(y) * stride);
        const std::uint8_t* in = image.rgba.data() + static_cast<std::size_t>(y) * image.width * 4;
        for (int x = 0; x < image.width; ++x, in += 4) {
            std::uint32_t a = in[3];
            std::uint32_t r = in[0] * a / 255, g = in[1] * a / 255, b = in[2] * a / 255;
            out[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

}  // namespace

bool Pictures::Load(std::string& error) {
    for (std::size_t i = 0; i < ArtworkCount; ++i) {
        auto which = static_cast<Artwork>(i);
        PngDecodeResult decoded = DecodeArtwork(which);
        if (!decoded) {
            error = decoded.error;
            return false;
        }
        const DecodedImage& image = *decoded.image;
        surfaces_[i].reset(SurfaceOf(image));
        if (!surfaces_[i]) {
            error = std::string(ArtworkFileName(which)) + ": no memory for the picture";
            return false;
        }
        auto* copy = static_cast<guchar*>(g_memdup2(image.rgba.data(), image.rgba.size()));
        pixbufs_[i] = GObjectRef<GdkPixbuf>::Adopt(
            gdk_pixbuf_new_from_data(copy, GDK_COLORSPACE_RGB, TRUE, 8, image.width, image.height,
                                     image.width * 4, FreePixels, nullptr));
    }
    return true;
}

// A picture at twice the size that cannot be had is painted at its normal
// size, scaled as before: the window still works.
void Pictures::LoadDoubles() {
    doublesLoaded_ = true;
    for (std::size_t i = 0; i < ArtworkCount; ++i) {
        auto which = static_cast<Artwork>(i);
        if (ArtworkBytes(which, ArtworkScale::Double).empty()) continue;
        PngDecodeResult decoded = DecodeArtwork(which, ArtworkScale::Double);
        if (!decoded) {
            std::fprintf(stderr, "qinvara: %s\n", decoded.error.c_str());
            continue;
        }
        doubles_[i].reset(SurfaceOf(*decoded.image));
        if (doubles_[i]) cairo_surface_set_device_scale(doubles_[i].get(), 2, 2);
    }
}

cairo_surface_t* Pictures::Surface(Artwork which, int scale) {
    const auto i = static_cast<std::size_t>(which);
    if (scale >= 2) {
        if (!doublesLoaded_) LoadDoubles();
        if (doubles_[i]) return doubles_[i].get();
    }
    return surfaces_[i].get();
}

}  // namespace qinvara::forms
