#!/usr/bin/python3
"""Draws every picture of the program and writes the PNGs into assets/.

Run with Debian's Python (it has python3-pil):  /usr/bin/python3 tools/draw_artwork.py

Every picture that the windows paint is also drawn at twice the size
(name@2x.png), for screens with a scale factor of 2; the 1x pictures are drawn
exactly as before.

Shapes are drawn at SUPERSAMPLE times the size and reduced with a box filter,
so their edges are smooth while every pixel that a shape covers completely
keeps the exact colour it was drawn in. Before writing, each picture is checked
against the colours and places the windows rely on; a failed check stops the
script and writes nothing.
"""

import pathlib
import sys

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

# The colours and size the end-to-end tests check the artwork by.
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "tests"))
from testbed.design import (MAIN_WINDOW_SIZE, SHADE_INNER, SHADE_OUTER, STRIP_BLUE,  # noqa: E402
                            STRIP_BOTTOM, WHITE)

ASSETS = pathlib.Path(__file__).resolve().parent.parent / "assets"
SUPERSAMPLE = 8

LATIN_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
LATIN = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
CJK_BOLD = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc"
CJK_SIMPLIFIED_INDEX = 2  # "Noto Sans CJK SC" inside the collection


GOOGLE_BLUE = (66, 133, 244)
GOOGLE_RED = (234, 67, 53)
GOOGLE_YELLOW = (251, 188, 5)
GOOGLE_GREEN = (52, 168, 83)
MAKER_BLUE = (38, 96, 170)

# Boxes are (left, top, right, bottom), every edge inclusive.
PRODUCT_NAME_BOX = (11, 5, 163, 20)
LOGO_BOX = (387, 121, 673, 217)
MAKER_NAME_BOX = (600, 190, 656, 212)

# Where the main window puts its title-strip controls (left, top, width,
# height): the artwork must leave those places plain strip blue.
TITLE_STRIP_CONTROLS = {
    "HomeButton": (714, 2, 29, 26),
    "BackButton": (757, 2, 29, 26),
    "ForwardButton": (796, 2, 29, 26),
    "AboutLabel": (872, 8, 24, 16),
    "MinimizeButton": (951, 2, 20, 20),
    "CloseButton": (975, 5, 20, 20),
}

# (button, size, motif, colours of the normal, hover and pressed pictures)
TITLE_BUTTONS = [
    ("back", (29, 26), "arrow_left", [(163, 190, 232), (116, 136, 166), (186, 216, 220)]),
    ("forward", (29, 26), "arrow_right", [(163, 190, 232), (116, 136, 166), (186, 216, 220)]),
    ("home", (29, 26), "house", [(217, 217, 218), (246, 248, 250), (122, 189, 251)]),
    ("minimize", (20, 20), "bar", [WHITE, (255, 144, 0), (194, 0, 0)]),
    ("close", (20, 20), "cross", [WHITE, (255, 96, 0), (167, 0, 0)]),
]
SEARCH_FIELDS = [(0, 160, 242), (0, 69, 225), (0, 68, 131)]
SEARCH_SIZE = (70, 30)
STATES = ["normal", "hover", "pressed"]

# Pixels that each motif covers completely, so they carry the state's colour.
MOTIF_PROBES = {
    "arrow_left": [(14, 13), (9, 13), (20, 13)],
    "arrow_right": [(14, 13), (19, 13), (8, 13)],
    "house": [(14, 8), (14, 13), (9, 20), (19, 20)],
    "bar": [(10, 14), (6, 14), (13, 15)],
    "cross": [(9, 9), (10, 10), (6, 6), (13, 6)],
}


class CheckFailed(Exception):
    pass


def check(condition, message):
    if not condition:
        raise CheckFailed(message)


def check_pixel(image, xy, expected, picture):
    actual = image.getpixel(xy)
    check(actual[: len(expected)] == tuple(expected), f"{picture} at {xy}: {actual} != {expected}")


def check_uniform(image, box, colour, picture):
    """Every pixel of the inclusive box has the colour."""
    check_uniform_box(image, box, colour, picture)


def check_uniform_box(image, box, colour, picture):
    """Every pixel of the inclusive box has the colour."""
    left, top, right, bottom = box
    region = image.crop((left, top, right + 1, bottom + 1))
    colours = region.getcolors(maxcolors=region.width * region.height)
    check(
        colours is not None and len(colours) == 1 and colours[0][1][:3] == colour,
        f"{picture}: {box} is not all {colour}: {sorted(colours or [], reverse=True)[:4]}",
    )


def check_inside(bbox, box, what):
    """bbox is PIL's (left, top, right + 1, bottom + 1) of the ink."""
    check(bbox is not None, f"{what}: nothing drawn")
    left, top, right, bottom = bbox[0], bbox[1], bbox[2] - 1, bbox[3] - 1
    check(
        left >= box[0] and top >= box[1] and right <= box[2] and bottom <= box[3],
        f"{what}: ink {left, top, right, bottom} leaves {box}",
    )


def supersampled_mask(size, draw, scale=1):
    """A coverage mask of size times scale; draw(ImageDraw, s) paints 255 on it,
    its coordinates in 1x pixels times s."""
    out = (size[0] * scale, size[1] * scale)
    big = Image.new("L", (out[0] * SUPERSAMPLE, out[1] * SUPERSAMPLE), 0)
    draw(ImageDraw.Draw(big), SUPERSAMPLE * scale)
    return big.resize(out, Image.Resampling.BOX)


def scaled_box(box, scale):
    """An inclusive 1x box as the pixels it covers at the scale."""
    left, top, right, bottom = box
    return (left * scale, top * scale, (right + 1) * scale - 1, (bottom + 1) * scale - 1)


def scaled(points, scale):
    return [(x * scale, y * scale) for x, y in points]


def text_mask(size, text, font, origin):
    """A coverage mask with the text drawn at origin (the left end of its baseline)."""
    mask = Image.new("L", size, 0)
    ImageDraw.Draw(mask).text(origin, text, font=font, fill=255, anchor="ls")
    return mask


# --- Main window background ------------------------------------------------


def draw_product_name(page, scale=1):
    font = ImageFont.truetype(LATIN_BOLD, 14 * scale)
    mask = text_mask(page.size, "Qinvara", font, (14 * scale, 16 * scale))
    check_inside(mask.getbbox(), scaled_box(PRODUCT_NAME_BOX, scale), "product name")
    page.paste(WHITE, mask=mask)


def logo_letter_masks(size, scale=1):
    """The Google logo as one mask per coloured letter, centred in LOGO_BOX."""
    letters = [("G", GOOGLE_BLUE), ("o", GOOGLE_RED), ("o", GOOGLE_YELLOW),
               ("g", GOOGLE_BLUE), ("l", GOOGLE_GREEN), ("e", GOOGLE_RED)]
    font = ImageFont.truetype(LATIN, 76 * scale)
    word = "".join(letter for letter, _ in letters)
    ink_left, _, ink_right, _ = font.getbbox(word, anchor="ls")
    centre_x = (LOGO_BOX[0] + LOGO_BOX[2] + 1) * scale // 2
    pen_x = centre_x - (ink_left + ink_right) // 2
    baseline = 184 * scale
    masks = []
    for index, (letter, colour) in enumerate(letters):
        # Advance by the width of the word so far, so kerning stays as the font has it.
        x = pen_x + font.getlength(word[:index])
        masks.append((text_mask(size, letter, font, (x, baseline)), colour))
    return masks


def draw_logo(page, scale=1):
    masks = logo_letter_masks(page.size, scale)
    whole = Image.new("L", page.size, 0)
    for mask, colour in masks:
        page.paste(colour, mask=mask)
        whole.paste(255, mask=mask)
    bbox = whole.getbbox()
    box = scaled_box(LOGO_BOX, scale)
    check_inside(bbox, box, "logo")
    middle = (bbox[0] + bbox[2] - 1) / 2
    check(abs(middle - (box[0] + box[2]) / 2) <= scale, f"logo not centred: {bbox}")
    return whole


def draw_maker_name(page, logo_ink, scale=1):
    font = ImageFont.truetype(LATIN_BOLD, 11 * scale)
    right_end = MAKER_NAME_BOX[2] * scale
    width = font.getlength("Venmoor")
    mask = text_mask(page.size, "Venmoor", font, (right_end - width, 205 * scale))
    check_inside(mask.getbbox(), scaled_box(MAKER_NAME_BOX, scale), "maker's name")
    # At least a (1x) pixel of air between the name and the logo.
    grown = mask.filter(ImageFilter.MaxFilter(2 * scale + 1))
    check(ImageChops.multiply(grown, logo_ink).getbbox() is None, "maker's name touches the logo")
    page.paste(MAKER_BLUE, mask=mask)


def draw_main_background(scale=1):
    width, height = MAIN_WINDOW_SIZE
    page = Image.new("RGB", (width * scale, height * scale), WHITE)
    paint = ImageDraw.Draw(page)

    def rectangle(box, colour):
        paint.rectangle(scaled_box(box, scale), fill=colour)

    rectangle((0, 0, width - 1, 27), STRIP_BLUE)
    rectangle((0, 28, width - 1, 28), STRIP_BOTTOM)
    rectangle((0, 29, 0, height - 1), STRIP_BLUE)
    rectangle((width - 1, 29, width - 1, height - 1), STRIP_BLUE)
    rectangle((0, height - 1, width - 1, height - 1), STRIP_BLUE)
    rectangle((998, 29, 998, height - 2), SHADE_OUTER)
    rectangle((997, 29, 997, height - 2), SHADE_INNER)
    draw_product_name(page, scale)
    logo_ink = draw_logo(page, scale)
    draw_maker_name(page, logo_ink, scale)
    check_main_background(page, scale)
    return page


def check_main_background(page, scale=1):
    name = "main_background" if scale == 1 else f"main_background@{scale}x"

    def check_uniform(image, box, colour, picture):
        check_uniform_box(image, scaled_box(box, scale), colour, picture)

    # The strip right of the product name holds nothing but its own blue.
    check_uniform(page, (PRODUCT_NAME_BOX[2] + 1, 0, 999, 27), STRIP_BLUE, name)
    check_uniform(page, (0, 0, 999, 4), STRIP_BLUE, name)
    check_uniform(page, (0, 21, 999, 27), STRIP_BLUE, name)
    for control, (left, top, w, h) in TITLE_STRIP_CONTROLS.items():
        bottom = min(top + h - 1, 27)
        check_uniform(page, (left, top, left + w - 1, bottom), STRIP_BLUE, f"{name} {control}")
    check_uniform(page, (0, 28, 999, 28), STRIP_BOTTOM, name)
    check_uniform(page, (0, 29, 0, 599), STRIP_BLUE, name)
    check_uniform(page, (999, 29, 999, 599), STRIP_BLUE, name)
    check_uniform(page, (0, 599, 999, 599), STRIP_BLUE, name)
    check_uniform(page, (998, 29, 998, 598), SHADE_OUTER, name)
    check_uniform(page, (997, 29, 997, 598), SHADE_INNER, name)
    # The white page around the logo and the name, and under the search controls.
    check_uniform(page, (1, 29, 996, LOGO_BOX[1] - 1), WHITE, name)
    check_uniform(page, (1, LOGO_BOX[3] + 1, 996, 598), WHITE, name)
    check_uniform(page, (1, 29, LOGO_BOX[0] - 1, 598), WHITE, name)
    check_uniform(page, (LOGO_BOX[2] + 1, 29, 996, 598), WHITE, name)
    logo = scaled_box(LOGO_BOX, scale)
    for colour in [GOOGLE_BLUE, GOOGLE_RED, GOOGLE_YELLOW, GOOGLE_GREEN, MAKER_BLUE]:
        found = page.crop((logo[0], logo[1], logo[2] + 1, logo[3] + 1))
        check(colour in {c for _, c in found.getcolors(maxcolors=1 << 16)},
              f"{name}: {colour} missing from the logo")


# --- Image buttons ---------------------------------------------------------


def motif_mask(size, motif, scale=1):
    def draw(paint, s):
        if motif in ("arrow_left", "arrow_right"):
            # Head from x 5 to 15, shaft on to x 24, around the middle row 13.5.
            head = [(5, 13.5), (15, 5.5), (15, 21.5)]
            shaft = [(14, 11), (24, 11), (24, 16), (14, 16)]
            if motif == "arrow_right":
                head = [(size[0] - x, y) for x, y in head]
                shaft = [(size[0] - x, y) for x, y in shaft]
            paint.polygon(scaled(head, s), fill=255)
            paint.polygon(scaled(shaft, s), fill=255)
        elif motif == "house":
            roof = [(14.5, 3), (25, 13), (4, 13)]
            walls = [(7, 12), (22, 12), (22, 23), (7, 23)]
            door = [(12.5, 17), (16.5, 17), (16.5, 23), (12.5, 23)]
            paint.polygon(scaled(roof, s), fill=255)
            paint.polygon(scaled(walls, s), fill=255)
            paint.polygon(scaled(door, s), fill=0)
        elif motif == "bar":
            paint.rectangle(scaled([(5, 13), (15, 16)], s), fill=255)
        elif motif == "cross":
            width = round(3 * s)
            paint.line(scaled([(5, 5), (15, 15)], s), fill=255, width=width)
            paint.line(scaled([(15, 5), (5, 15)], s), fill=255, width=width)
        else:
            raise ValueError(motif)

    return supersampled_mask(size, draw, scale)


def draw_title_button(size, motif, colour, scale=1):
    picture = Image.new("RGB", (size[0] * scale, size[1] * scale), STRIP_BLUE)
    picture.paste(colour, mask=motif_mask(size, motif, scale))
    return picture


def draw_search_button(field, scale=1):
    size = (SEARCH_SIZE[0] * scale, SEARCH_SIZE[1] * scale)
    picture = Image.new("RGB", size, field)
    font = ImageFont.truetype(CJK_BOLD, 15 * scale, index=CJK_SIMPLIFIED_INDEX)
    mask = Image.new("L", size, 0)
    centre = (size[0] / 2, size[1] / 2)
    ImageDraw.Draw(mask).text(centre, "搜索", font=font, fill=255, anchor="mm")
    check_inside(mask.getbbox(), scaled_box((4, 4, SEARCH_SIZE[0] - 5, SEARCH_SIZE[1] - 5), scale),
                 "search text")
    picture.paste(WHITE, mask=mask)
    return picture


def draw_buttons(scale=1):
    suffix = "" if scale == 1 else f"@{scale}x"
    pictures = {}
    for button, size, motif, colours in TITLE_BUTTONS:
        for state, colour in zip(STATES, colours):
            name = f"{button}_{state}{suffix}"
            picture = draw_title_button(size, motif, colour, scale)
            for x, y in MOTIF_PROBES[motif]:
                # Every pixel of a fully covered 1x pixel.
                for dx in range(scale):
                    for dy in range(scale):
                        check_pixel(picture, (x * scale + dx, y * scale + dy), colour, name)
            w, h = picture.size
            for corner in [(0, 0), (w - 1, 0), (0, h - 1), (w - 1, h - 1)]:
                check_pixel(picture, corner, STRIP_BLUE, name)
            pictures[name] = picture
    for state, field in zip(STATES, SEARCH_FIELDS):
        name = f"search_{state}{suffix}"
        picture = draw_search_button(field, scale)
        w, h = SEARCH_SIZE
        check_uniform(picture, scaled_box((0, 0, w - 1, 3), scale), field, name)
        check_uniform(picture, scaled_box((0, h - 4, w - 1, h - 1), scale), field, name)
        middle = picture.crop(scaled_box((20, 8, 49, 21), scale)[:2] + (50 * scale, 22 * scale))
        check(WHITE in {c for _, c in middle.getcolors(maxcolors=1 << 12)},
              f"{name}: no white text in the middle")
        pictures[name] = picture
    return pictures


# --- Icons -----------------------------------------------------------------


def rounded_square_alpha(size, radius):
    """Opaque square with quarter-circle corners, edges partly transparent."""
    def draw(paint, s):
        paint.rounded_rectangle((0, 0, size * s - 1, size * s - 1), radius=radius * s, fill=255)

    return supersampled_mask((size, size), draw)


def check_soft_corners(icon, name, corner_alpha=0):
    """Transparent corners (at most `corner_alpha`), an opaque middle and partly
    transparent pixels between."""
    w, h = icon.size
    for corner in [(0, 0), (w - 1, 0), (0, h - 1), (w - 1, h - 1)]:
        check(icon.getpixel(corner)[3] <= corner_alpha, f"{name}: corner {corner} not transparent")
    check(icon.getpixel((w // 2, h // 2))[3] == 255, f"{name}: middle not opaque")
    top_row = {icon.getpixel((x, 0))[3] for x in range(w)}
    check(any(0 < alpha < 255 for alpha in top_row), f"{name}: corners not soft")


def letter_g_mask(size):
    """A capital G: an open ring with a bar into its middle, centred."""
    centre, outer, stroke = size / 2, size * 0.33, size * 0.13
    unit = size / ICON_DESIGN_SIZE

    def draw(paint, s):
        box = [(centre - outer) * s, (centre - outer) * s,
               (centre + outer) * s, (centre + outer) * s]
        # Angles run clockwise from three o'clock; the ring is open at the upper right.
        paint.arc(box, start=0, end=318, fill=255, width=round(stroke * s))
        bar = [(centre - unit) * s, (centre - stroke / 2) * s,
               (centre + outer) * s, (centre + stroke / 2) * s]
        paint.rectangle(bar, fill=255)
        # Cut the ring's end off square where it meets the bar.
        paint.rectangle([(centre + outer - stroke) * s, (centre - outer) * s,
                         (centre + outer) * s, (centre - stroke / 2) * s], fill=0)

    return supersampled_mask((size, size), draw)


# The program icon is designed on a 128-pixel square; every other size is the
# same drawing at that size, not a scaled bitmap.
ICON_DESIGN_SIZE = 128
# The sizes of the icon theme's folders the installed program icon goes into.
THEME_ICON_SIZES = [16, 24, 32, 48, 64, 128, 256]
THEME_ICON_DIR = ASSETS.parent / "data" / "icons" / "hicolor"


def draw_program_icon(size=ICON_DESIGN_SIZE):
    unit = size / ICON_DESIGN_SIZE
    radius = 24 * unit
    icon = Image.new("RGBA", (size, size))
    # A white face that falls off to a cool grey, with a brighter gloss band on top.
    face = Image.new("RGB", (size, size))
    paint = ImageDraw.Draw(face)
    for y in range(size):
        t = y / (size - 1)
        paint.line([(0, y), (size - 1, y)], fill=tuple(round(255 - t * d) for d in (30, 25, 17)))
    gloss = supersampled_mask((size, size), lambda p, s: p.ellipse(
        (-0.3 * size * s, -0.55 * size * s, 1.3 * size * s, 0.5 * size * s), fill=255))
    face.paste(WHITE, mask=gloss)
    rim = supersampled_mask((size, size), lambda p, s: p.rounded_rectangle(
        (0, 0, size * s - 1, size * s - 1), radius=radius * s, outline=255,
        width=max(1, round(2 * unit * s))))
    face.paste((196, 204, 216), mask=rim)
    face.paste(GOOGLE_BLUE, mask=letter_g_mask(size))
    icon.paste(face)
    icon.putalpha(rounded_square_alpha(size, radius))
    name = f"program_icon {size}px"
    # A corner rounded by fewer than 4 pixels still covers part of the corner pixel.
    check_soft_corners(icon, name, corner_alpha=0 if radius >= 4 else 127)
    if size >= 32:
        # Below that the G's strokes are narrower than a pixel and cover none completely.
        for x, y in [(85, 64), (30, 64), (64, 98)]:  # the G's bar, left side, bottom
            check_pixel(icon, (int(x * unit), int(y * unit)), GOOGLE_BLUE + (255,), name)
    check_pixel(icon, (size // 2, int(8 * unit)), WHITE + (255,), name)  # glossy top
    return icon


def draw_blue_g(size):
    radius = size // 4
    face = Image.new("RGB", (size, size), GOOGLE_BLUE)

    def draw(paint, s):
        # Size the letter by its ink, so the bowl and the tail fill three quarters
        # of the square's height and sit in its middle.
        probe = ImageFont.truetype(LATIN_BOLD, 100)
        left, top, right, bottom = probe.getbbox("g", anchor="ls")
        font = ImageFont.truetype(LATIN_BOLD, round(100 * 0.78 * size * s / (bottom - top)))
        left, top, right, bottom = font.getbbox("g", anchor="ls")
        origin = (size * s / 2 - (left + right) / 2, size * s / 2 - (top + bottom) / 2)
        paint.text(origin, "g", font=font, fill=255, anchor="ls")

    face.paste(WHITE, mask=supersampled_mask((size, size), draw))
    icon = face.convert("RGBA")
    icon.putalpha(rounded_square_alpha(size, radius))
    name = f"blue_g_{size}"
    check_soft_corners(icon, name)
    check_pixel(icon, (size // 2, 0), GOOGLE_BLUE + (255,), name)
    check_pixel(icon, (size // 2, size - 1), GOOGLE_BLUE + (255,), name)
    middle = icon.crop((size // 4, size // 4, size - size // 4, size - size // 4))
    check(WHITE + (255,) in {c for _, c in middle.getcolors(maxcolors=1 << 12)},
          f"{name}: no white letter in the middle")
    return icon


def main():
    pictures = {"main_background": draw_main_background()}
    pictures.update(draw_buttons())
    pictures["program_icon"] = draw_program_icon()
    pictures["blue_g_16"] = draw_blue_g(16)
    pictures["blue_g_32"] = draw_blue_g(32)
    # What the windows paint, for a scale factor of 2. The icons are not
    # among them: the desktop picks an icon by its size from the window's list.
    pictures["main_background@2x"] = draw_main_background(2)
    pictures.update(draw_buttons(2))
    theme_icons = {size: draw_program_icon(size) for size in THEME_ICON_SIZES}
    for name, picture in pictures.items():
        picture.save(ASSETS / f"{name}.png", optimize=True)
    for size, picture in theme_icons.items():
        folder = THEME_ICON_DIR / f"{size}x{size}" / "apps"
        folder.mkdir(parents=True, exist_ok=True)
        picture.save(folder / "qinvara.png", optimize=True)
    print(f"wrote {len(pictures)} pictures to {ASSETS} and {len(theme_icons)} program icons "
          f"to {THEME_ICON_DIR}")


if __name__ == "__main__":
    try:
        main()
    except CheckFailed as failure:
        sys.exit(f"draw_artwork: {failure}")
