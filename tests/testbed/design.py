"""What the program shows, said once for the end-to-end tests, the
benchmarks and the artwork tool: its host names and search addresses, its
windows' names, the main window's places and its artwork's colours."""

import os

# The host names the program under test was built with.
MIRROR_HOST = os.environ.get("QINVARA_MIRROR_HOST", "mirror.test")
UPDATE_HOST = os.environ.get("QINVARA_UPDATE_HOST", "update.test")
SITE_HOST = os.environ.get("QINVARA_SITE_HOST", "site.test")

# The windows, by the names the window manager and screen readers see.
MAIN_WINDOW_NAME = "Sendrow"
ABOUT_TITLE = "关于我们"
REMINDER_TITLE = "Venmoor产品自动更新提醒！"

# The main window and its places, in its client pixels.
MAIN_WINDOW_SIZE = (1000, 600)
RESULT_PLACE = (1, 29, 998, 570)  # left, top, width, height of the result view
HOME_BUTTON_POINT = (728, 15)
SEARCH_BOX_POINT = (510, 275)

# The colours of the main window's artwork.
WHITE = (255, 255, 255)
STRIP_BLUE = (0, 68, 131)
STRIP_BOTTOM = (32, 91, 147)
SHADE_OUTER = (98, 140, 179)
SHADE_INNER = (246, 248, 251)

# The notice of a result view's new zoom level: white on the strip's blue,
# at the top of the view, centred.
ZOOM_NOTICE_COLOUR = STRIP_BLUE

# A view's find bar: along its bottom edge, the strip's blue, with buttons in
# the search button's blue.
FIND_BAR_COLOUR = STRIP_BLUE
FIND_BUTTON_COLOUR = (0, 160, 242)
FIND_BAR_NAME = "查找栏"

# The mirror's page that every search loads.
SEARCH_PAGE = "/webhp?hl=zh-CN"


def search_address(query_in_address, mirror_host=MIRROR_HOST, site_host=SITE_HOST):
    """The address the result view is sent to (and reports) for a search,
    with the query as it stands in the address: percent-encoded where the
    engine encodes it. The hosts are a build's other than the one under test."""
    return f"https://{mirror_host}{SEARCH_PAGE}#hl=zh-CN&q={query_in_address}=?{site_host}"
