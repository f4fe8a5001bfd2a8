"""Reading the results as in a browser: the page zoomed by keys and by the
wheel, the level shown for a moment and held for the run, and the view's
context menu handing a link or the page to the user's own browser."""

from PIL import ImageChops

from conftest import MIRROR_HOST
from testbed.design import RESULT_PLACE, ZOOM_NOTICE_COLOUR, search_address
from testbed.fake_mirror import RESULTS_COLOUR, ROW_COLOUR, FakeMirror
from testbed.waiting import wait_for

SEARCH_BOX_POINT = (510, 275)
HOME_BUTTON_POINT = (728, 15)
# MainWindow's points inside the view that neither the rows, the fields nor
# the query cover at up to 120 %: the page's own colour.
INNER_POINTS = [(960, 300), (960, 560), (700, 560)]

# In the view's pixels: the band of the first result row's text
# ("/webhp?hl=en", black on yellow) at 100 % and 120 %, left of where the
# notice stands; the rows themselves; the top middle, where the notice shows.
ROW_TEXT_BAND = (0, 12, 440, 46)
ROWS_BOX = (0, 0, 540, 450)
NOTICE_BOX = (400, 8, 600, 70)


def view_box(box):
    """A (left, top, right, bottom) box of the view in MainWindow's client pixels."""
    left, top, right, bottom = box
    return (RESULT_PLACE[0] + left, RESULT_PLACE[1] + top,
            RESULT_PLACE[0] + right, RESULT_PLACE[1] + bottom)


def crop(shot, box):
    """The part of a screenshot under a box of the view."""
    left, top, right, bottom = view_box(box)
    origin = shot.window
    return shot.image.crop((origin.x + left, origin.y + top, origin.x + right, origin.y + bottom))


def ink_width(shot):
    """How wide the first row's text stands: from its first dark column to its last."""
    band = crop(shot, ROW_TEXT_BAND)
    columns = [x for x in range(band.width)
               if any(max(band.getpixel((x, y))[:3]) < 90 for y in range(band.height))]
    return columns[-1] - columns[0] + 1 if columns else 0


def row_right(shot):
    """Where the first row's yellow box ends: 500 at 100 %."""
    band = crop(shot, (0, 12, 900, 46))
    columns = [x for x in range(band.width) if band.getpixel((x, 20))[:3] == ROW_COLOUR]
    return columns[-1] + 1 if columns else 0


def notice_shows(shot):
    band = crop(shot, NOTICE_BOX)
    return ZOOM_NOTICE_COLOUR in {colour for _, colour in band.getcolors(band.width * band.height)}


class Reader:
    """The program with the fake mirror's results in its view."""

    def __init__(self, program):
        self.program = program
        self.window = program.window

    def search(self, query):
        self.window.click(*SEARCH_BOX_POINT)
        self.window.key("ctrl+a")
        self.window.type(query)
        self.window.key("Return")
        return wait_for(lambda: self.results_shown(), 30, f"the results of {query}")

    def results_shown(self):
        shot = self.window.screenshot()
        return all(shot.pixel(*point) == RESULTS_COLOUR for point in INNER_POINTS) and shot

    def wait_ink(self, accept, what):
        def measured():
            shot = self.window.screenshot()
            width = ink_width(shot)
            return accept(width) and (width, shot)

        return wait_for(measured, 30, what)

    def wait_rows_as(self, reference, what):
        """Waits until the rows show exactly as in `reference`, pixel for pixel."""
        expected = crop(reference, ROWS_BOX)
        return wait_for(lambda: ImageChops.difference(
            crop(self.window.screenshot(), ROWS_BOX), expected).getbbox() is None, 30, what)

    def open_menu(self, point):
        """Right-clicks at `point` and waits for the menu over the page."""
        self.window.click(*point, button=3)
        wait_for(lambda: self.window.pixel(point[0] + 40, point[1] + 12)
                 not in (RESULTS_COLOUR, ROW_COLOUR), 30, "the context menu")

    def wait_notice_gone(self):
        wait_for(lambda: not notice_shows(self.window.screenshot()), 30,
                 "the zoom notice to go by itself")


def test_keys_and_the_wheel_zoom_the_whole_page_and_the_level_holds(app, servers):
    FakeMirror(servers, MIRROR_HOST)
    program = app()
    wait_for(program.window.is_active, 30, "MainWindow to take the keyboard focus")
    reader = Reader(program)
    normal = reader.search("zoom")
    normal_width = ink_width(normal)
    assert normal_width > 50, "the first row's text is measured"

    # From the search field: Ctrl+plus (Shift+=) and Ctrl with the keypad's plus.
    reader.window.key("ctrl+plus", "ctrl+KP_Add")
    wait_for(lambda: notice_shows(reader.window.screenshot()), 30, "the zoom notice")
    zoomed_width, zoomed = reader.wait_ink(
        lambda width: 1.14 * normal_width <= width <= 1.27 * normal_width,
        f"the row's text at 120 % of its {normal_width} pixels")
    # The whole page grows, not the text alone: the row's box too.
    assert (row_right(normal), row_right(zoomed)) == (500, 600)
    reader.wait_notice_gone()

    # From within the page, which leaves the keys: Ctrl+0, then Ctrl+minus.
    reader.window.click(*[a + b for a, b in zip(RESULT_PLACE[:2], (900, 500))])
    reader.window.key("ctrl+0")
    reader.wait_rows_as(normal, "the rows back at 100 %, pixel for pixel")
    reader.window.key("ctrl+minus")
    reader.wait_ink(lambda width: 0 < width < normal_width, "the row's text smaller at 90 %")
    reader.window.key("ctrl+equal", "ctrl+equal", "ctrl+equal")
    reader.wait_ink(lambda width: width == zoomed_width, "the row's text at 120 % again")

    # Home, and a new search: the view keeps its level.
    reader.window.click(*HOME_BUTTON_POINT)
    wait_for(lambda: not reader.results_shown(), 30, "the view to go")
    reader.search("again")
    reader.wait_ink(lambda width: width == zoomed_width, "the next search's rows at 120 %")

    # The wheel with Ctrl held, over the page: two notches down, two up.
    point = (RESULT_PLACE[0] + 900, RESULT_PLACE[1] + 500)
    reader.window.wheel(*point, -2, hold="ctrl")
    reader.wait_rows_as(normal, "the rows at 100 % after two notches down")
    reader.window.wheel(*point, 2, hold="ctrl")
    reader.wait_ink(lambda width: width == zoomed_width, "the rows at 120 % after two notches up")


def test_a_key_typed_after_a_zoom_key_the_page_left_reaches_the_page(app, servers):
    mirror = FakeMirror(servers, MIRROR_HOST)
    program = app()
    wait_for(program.window.is_active, 30, "MainWindow to take the keyboard focus")
    reader = Reader(program)
    reader.search("keys")
    x, y = mirror.fields["keeps-esc"].centre
    reader.window.click(RESULT_PLACE[0] + x, RESULT_PLACE[1] + y)
    reader.window.type("v")
    mirror.wait_for_report("field-keeps-esc", "v")
    # The page leaves Ctrl+0 to the window, which keeps it: the next key is the page's.
    reader.window.key("ctrl+0")
    wait_for(lambda: notice_shows(reader.window.screenshot()), 30, "the zoom notice")
    reader.window.type("w")
    assert mirror.wait_for_report("field-keeps-esc", "vw") == "vw"


def test_the_context_menu_hands_a_link_or_the_page_to_the_users_browser(app, servers):
    mirror = FakeMirror(servers, MIRROR_HOST)
    program = app()
    wait_for(program.window.is_active, 30, "MainWindow to take the keyboard focus")
    reader = Reader(program)
    reader.search("menu")
    row = mirror.rows["/webhp?hl=en"]
    link_point = (RESULT_PLACE[0] + row.centre[0], RESULT_PLACE[1] + row.centre[1])

    # On a link the item follows the engine's Open Link and Open Link in New Window.
    reader.open_menu(link_point)
    reader.window.key("Down", "Down", "Down", "Return")
    assert app.browser.wait_for_urls(1) == [f"https://{MIRROR_HOST}/webhp?hl=en"]

    # On the page itself the item comes last, after Reload.
    reader.open_menu((RESULT_PLACE[0] + 900, RESULT_PLACE[1] + 500))
    reader.window.key("Up", "Return")
    assert app.browser.wait_for_urls(2)[1] == search_address("menu")
    assert reader.results_shown(), "the view stays where it was"
