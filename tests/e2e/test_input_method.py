"""Typing Chinese through fcitx5's pinyin engine: phrases committed into the
search field and into a field of a results page, Esc and Enter while a
phrase is being composed left to the input method, and the field's 32-byte
limit across commits."""

from urllib.parse import quote

import pytest

from testbed.design import MIRROR_HOST, RESULT_PLACE, search_address
from testbed.fake_mirror import RESULTS_COLOUR, FakeMirror
from testbed.waiting import wait_for

SEARCH = "搜索"  # the first candidate of "sousuo"
WORLD = "世界"  # of "shijie"


def searched(query):
    """The address a search for `query` sends the result view to."""
    return search_address(quote(query, safe=""))


@pytest.fixture
def typing(pinyin_app, servers):
    """The program started with fcitx5 on, its main window active; and the mirror."""
    return pinyin_app, FakeMirror(servers, MIRROR_HOST)


def commit(window, pinyin):
    """Types `pinyin` and takes the first candidate."""
    window.type(pinyin)
    window.key("space")


def test_a_committed_phrase_is_searched_for(typing):
    program, mirror = typing
    commit(program.window, "sousuo")
    program.window.key("Return")
    assert mirror.wait_for_report("href") == searched(SEARCH)


def test_esc_and_enter_while_composing_go_to_the_input_method(typing):
    program, mirror = typing
    program.window.type("sou")
    program.window.key("Escape")  # the composition goes, the program stays
    program.window.type("zheli")
    program.window.key("Return")  # the letters are committed as they are
    program.window.key("Return")  # and only now searched for
    assert mirror.wait_for_report("href") == searched("zheli")
    assert program.running()
    assert len(mirror.reports("href")) == 1


def test_the_32_byte_limit_holds_across_commits(typing):
    program, mirror = typing
    for _ in range(9):  # 18 characters, two bytes each in the program's code page
        commit(program.window, "sousuo")
    program.window.key("Return")
    assert mirror.wait_for_report("href") == searched(SEARCH * 8)


def test_a_field_of_a_results_page_takes_a_committed_phrase(typing):
    program, mirror = typing
    commit(program.window, "sousuo")
    program.window.key("Return")
    mirror.wait_for_report("href", searched(SEARCH))
    wait_for(lambda: program.window.pixel(*RESULT_PLACE[:2]) == RESULTS_COLOUR, 30,
             "the results page to show")
    x, y = mirror.fields["keeps-esc"].centre
    program.window.click(RESULT_PLACE[0] + x, RESULT_PLACE[1] + y)
    commit(program.window, "shijie")
    assert mirror.wait_for_report("field-keeps-esc", WORLD) == WORLD
