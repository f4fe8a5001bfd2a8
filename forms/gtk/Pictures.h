// Every picture of the program, decoded on first use and kept for the run:
// as cairo surfaces for painting, and as pixbufs for the window icons.
// Pictures that a window shows as it opens are decoded at start, so that a
// damaged one stops the start with a message naming it; a button's hover and
// pressed pictures wait for the pointer, and the pictures drawn at twice the
// size for the first window with a scale factor of 2, so that a start never
// pays for them.
#pragma once

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <array>
#include <memory>
#include <string>
#include <thread>

#include "assets/Artwork.h"
#include "toolkit/GObjectRef.h"

namespace qinvara::forms {

class Pictures {
  public:
    Pictures() = default;
    Pictures(const Pictures&) = delete;
    Pictures& operator=(const Pictures&) = delete;
    ~Pictures();

    // Starts decoding the pictures shown as a window opens on a thread of its
    // own, so that the decoding overlaps the toolkit's start; Load waits for
    // it. Nothing else may be asked of the pictures meanwhile.
    void BeginLoad();
    // Decodes the pictures shown as a window opens, or waits for BeginLoad's
    // thread to have done so; on failure `error` says which picture and why.
    bool Load(std::string& error);
    // The picture to paint on a widget whose scale factor is `scale`: on a
    // scale of 2 or more, the one drawn at twice the size (a surface whose
    // device scale is 2, so that it paints at the same size in the widget's
    // units, pixel for pixel) wherever there is one. A picture that cannot
    // be decoded paints as nothing, and the reason goes to standard error.
    cairo_surface_t* Surface(Artwork which, int scale = 1);
    // The picture as a window icon; null when it cannot be decoded.
    GdkPixbuf* Pixbuf(Artwork which);

  private:
    struct DestroySurface {
        void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
    };
    using SurfacePtr = std::unique_ptr<cairo_surface_t, DestroySurface>;
    // A decoded picture, or why it could not be had.
    struct Decoded {
        SurfacePtr surface;
        std::string error;
        bool tried = false;
    };
    Decoded& Decode(Artwork which, ArtworkScale scale);
    void DecodeStartPictures();

    std::thread loader_;  // BeginLoad's, until Load has waited for it
    bool loaded_ = false;
    std::string loadError_;

    std::array<Decoded, ArtworkCount> singles_;
    std::array<Decoded, ArtworkCount> doubles_;
    std::array<GObjectRef<GdkPixbuf>, ArtworkCount> pixbufs_;
    SurfacePtr nothing_;  // painted for a picture that cannot be decoded
};

}  // namespace qinvara::forms
