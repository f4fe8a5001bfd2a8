/*
 * Decodes an embedded picture's PNG bytes, naming its file in any error.
 */
#include "assets/ArtworkImage.h"

namespace qinvara {

PngDecodeResult DecodeArtwork(Artwork which, ArtworkScale scale) {
    // At a scale the picture is not drawn at, the bytes are empty, so this fails with "no data".
    return DecodePng(ArtworkBytes(which, scale), ArtworkFileName(which, scale));
}

}  // namespace qinvara
