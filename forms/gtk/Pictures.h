// Every picture of the program, decoded once at start and kept for the run
// as cairo surfaces (for painting) and pixbufs (for window icons). The
// pictures drawn at twice the size are decoded the first time a window with
// a scale factor of 2 paints, so that a normal screen never pays for them.
#pragma once

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <array>
#include <memory>
#include <string>

#include "assets/Artwork.h"
#include "forms/gtk/GObjectRef.h"

namespace qinvara::forms {

class Pictures {
  public:
    // Decodes all artwork; on failure `error` says which picture and why.
    bool Load(std::string& error);
    // The picture to paint on a widget whose scale factor is `scale`: on a
    // scale of 2 or more, the one drawn at twice the size (a surface whose
    // device scale is 2, so that it paints at the same size in the widget's
    // units, pixel for pixel) wherever there is one.
    cairo_surface_t* Surface(Artwork which, int scale = 1);
    GdkPixbuf* Pixbuf(Artwork which) const {
        return pixbufs_[static_cast<std::size_t>(which)].get();
    }

  private:
    struct DestroySurface {
        void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
    };
    using SurfacePtr = std::unique_ptr<cairo_surface_t, DestroySurface>;
    void LoadDoubles();

    std::array<SurfacePtr, ArtworkCount> surfaces_;
    std::array<SurfacePtr, ArtworkCount> doubles_;
    bool doublesLoaded_ = false;
    std::array<GObjectRef<GdkPixbuf>, ArtworkCount> pixbufs_;
};

}  // namespace qinvara::forms
