"""How the windows look on a screen with a scale factor of 2, with large text
and in a locale that is not Chinese: the pictures are painted from their
twice-size drawings pixel for pixel, the labels' texts stay whole, and the
Chinese texts keep their Simplified Chinese glyphs whatever the locale."""

from pathlib import Path

import pytest
from PIL import Image

from testbed.design import ABOUT_TITLE, STRIP_BLUE, WHITE
from testbed.waiting import wait_for

ASSETS = Path(__file__).resolve().parents[2] / "assets"


# MainWindow's image buttons (left, top, width, height, in its units) and their pictures.
BUTTONS = {
    "home": (714, 2, 29, 26),
    "back": (757, 2, 29, 26),
    "forward": (796, 2, 29, 26),
    "minimize": (951, 2, 20, 20),
    "close": (975, 5, 20, 20),
    "search": (670, 259, 70, 30),
}
# A point of MainWindow on nothing that reacts to the pointer.
RESTING_POINT = (500, 450)

ABOUT_LABEL = (872, 8, 24, 16)
# The About window's labels, over its white client area.
ABOUT_WINDOW_LABELS = {
    "软件官网": (88, 171, 56, 16),
    "软件声明": (16, 168, 64, 24),
    "版本：1.0": (89, 56, 63, 16),
}
# The first two lines of IntroBox, above the caret at the end of its text.
INTRO_LINES = (16, 88, 328, 30)


def crop(shot, box, scale=1):
    """The part of a window screenshot under a control's box (in the window's units)."""
    left, top, width, height = (value * scale for value in box)
    x, y = shot.window.x + left, shot.window.y + top
    return shot.image.crop((x, y, x + width, y + height))


def differing_pixels(image, expected):
    assert image.size == expected.size
    return sum(1 for a, b in zip(image.getdata(), expected.getdata()) if a != b)


def picture(name, state):
    with Image.open(ASSETS / f"{name}_{state}@2x.png") as image:
        return image.convert("RGB")


def wait_for_picture(program, name, state):
    """Waits until the button shows its twice-size picture for the state,
    pixel for pixel, and returns the number of differing pixels seen last."""
    expected = picture(name, state)
    last = {}

    def shows():
        last["differing"] = differing_pixels(crop(program.window.screenshot(), BUTTONS[name], 2),
                                             expected)
        return last["differing"] == 0

    try:
        wait_for(shows, 10, f"{name} to show {name}_{state}@2x.png")
    except TimeoutError:
        pytest.fail(f"{name}, {state}: {last['differing']} pixels differ from "
                    f"{name}_{state}@2x.png")


def test_scale_2_paints_the_twice_size_pictures_in_every_state(app, display):
    screen = display(2560, 1600)
    program = app(screen, extra_env={"GDK_SCALE": "2"})
    assert program.window.geometry()[2:] == (2000, 1200), "the window is not at a scale of 2"
    wait_for(program.window.is_active, 30, "the main window to be active")
    for name, (left, top, width, height) in BUTTONS.items():
        centre = (2 * left + width, 2 * top + height)
        program.window.move(2 * RESTING_POINT[0], 2 * RESTING_POINT[1])
        wait_for_picture(program, name, "normal")
        program.window.move(*centre)
        wait_for_picture(program, name, "hover")
        program.window.press()
        wait_for_picture(program, name, "pressed")
        # Released away from the button: no click.
        program.window.move(2 * RESTING_POINT[0], 2 * RESTING_POINT[1])
        program.window.release()
        wait_for_picture(program, name, "normal")
    assert program.running()


# --- Large text ------------------------------------------------------------


def ink_box(image, background):
    """The bounding box (left, top, right, bottom exclusive) of what is not background."""
    mask = Image.new("L", image.size, 0)
    mask.putdata([0 if pixel == background else 255 for pixel in image.getdata()])
    return mask.getbbox()


def label_shots(program):
    """Each label's rectangle as drawn: "关于" on MainWindow, the rest on the
    About window (opened for it), with the colour behind them."""
    wait_for(program.window.is_active, 30, "the main window to be active")
    # Painted: the strip's blue around the label.
    wait_for(lambda: program.window.pixel(ABOUT_LABEL[0] - 1, ABOUT_LABEL[1]) == STRIP_BLUE, 30,
             "the title strip to be painted")
    shots = {"关于": (settled_crops(program.window, {"关于": ABOUT_LABEL})["关于"], STRIP_BLUE)}
    program.window.click(ABOUT_LABEL[0] + ABOUT_LABEL[2] // 2, ABOUT_LABEL[1] + ABOUT_LABEL[3] // 2)
    about = program.wait_for_window(ABOUT_TITLE)
    wait_for(about.is_active, 30, "the About window to be active")
    for text, image in settled_crops(about, ABOUT_WINDOW_LABELS).items():
        shots[text] = (image, WHITE)
    return shots


def test_large_text_keeps_every_label_whole(app):
    plain = label_shots(app())
    large = label_shots(app(extra_env={"GDK_DPI_SCALE": "1.5"}))
    for text, (image, background) in plain.items():
        plain_ink = ink_box(image, background)
        large_ink = ink_box(large[text][0], background)
        assert plain_ink is not None and large_ink is not None, f"{text}: nothing drawn"
        plain_size = (plain_ink[2] - plain_ink[0], plain_ink[3] - plain_ink[1])
        large_size = (large_ink[2] - large_ink[0], large_ink[3] - large_ink[1])
        # Never smaller than the form draws it at a text scale of 1 ...
        assert large_size[0] >= plain_size[0] and large_size[1] >= plain_size[1], (
            f"{text}: ink {large_size} at 1.5, {plain_size} at 1")
        # ... and the same string: a character cut off, or a line cut at the
        # top or bottom, changes the ink's proportions.
        plain_ratio = plain_size[0] / plain_size[1]
        large_ratio = large_size[0] / large_size[1]
        assert abs(large_ratio / plain_ratio - 1) < 0.08, (
            f"{text}: ink {large_size} at 1.5 is not the whole string of {plain_size} at 1")


# --- Glyphs in any locale --------------------------------------------------


def settled_crops(window, boxes):
    """The window's parts under `boxes` once two screenshots in a row agree
    (text views lay their text out bit by bit) and each part shows its text:
    a part of one colour is not painted yet (a window mapped and active may
    still be black on a busy machine)."""
    last = {}

    def settled():
        shot = window.screenshot()
        crops = {what: crop(shot, box) for what, box in boxes.items()}
        same = bool(last) and all(
            differing_pixels(crops[what], last[what]) == 0
            and crops[what].getcolors(1) is None for what in boxes)
        last.update(crops)
        return same and crops

    return wait_for(settled, 30, "the window to settle")


def chinese_text_shots(program):
    """What shows the program's Chinese texts: the title strip and the About window."""
    wait_for(program.window.is_active, 30, "the main window to be active")
    shots = settled_crops(program.window, {"title strip": (0, 0, 1000, 28)})
    program.window.click(ABOUT_LABEL[0] + ABOUT_LABEL[2] // 2, ABOUT_LABEL[1] + ABOUT_LABEL[3] // 2)
    about = program.wait_for_window(ABOUT_TITLE)
    wait_for(about.is_active, 30, "the About window to be active")
    shots.update(settled_crops(about, {**ABOUT_WINDOW_LABELS, "IntroBox": INTRO_LINES}))
    return shots


def test_chinese_glyphs_do_not_follow_the_locale(app, tmp_path):
    chinese = chinese_text_shots(app(extra_env={"LC_ALL": "zh_CN.UTF-8", "LANG": "zh_CN.UTF-8"}))
    for locale in ("C.UTF-8", "en_US.UTF-8"):
        other = chinese_text_shots(app(extra_env={"LC_ALL": locale, "LANG": locale}))
        for what, image in chinese.items():
            if differing_pixels(other[what], image) != 0:
                image.save(tmp_path / f"{what}-zh_CN.png")
                other[what].save(tmp_path / f"{what}-{locale}.png")
                pytest.fail(f"{what} under {locale} differs from zh_CN.UTF-8 "
                            f"(both kept in {tmp_path})")
