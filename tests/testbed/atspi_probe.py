"""Looks at a process through AT-SPI as a screen reader does; run as a script
by testbed.accessibility, with DBUS_SESSION_BUS_ADDRESS naming the bus.

    atspi_probe.py tree PID                        JSON: its top-level accessibles
    atspi_probe.py apps 0                          JSON: every application's name,
                                                   pid and number of windows
    atspi_probe.py do PID WINDOW ROLE NAME ACTION  JSON: what the action answered
"""

import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

# A browser view's page is another process's tree; its contents are the page's.
OPAQUE_ROLES = {"document web", "embedded"}
MAX_DEPTH = 16


def application(pid):
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(index)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def actions_of(node):
    action = node.get_action_iface()
    if action is None:
        return []
    return [action.get_action_name(i) for i in range(action.get_n_actions())]


def describe(node, depth=0):
    states = node.get_state_set()
    description = {
        "role": node.get_role_name(),
        "name": node.get_name() or "",
        "actions": actions_of(node),
        "states": sorted(Atspi.StateType(state).value_nick.replace("-", " ")
                         for state in states.get_states()),
        "extents": None,
        "text": None,
        "children": [],
    }
    component = node.get_component_iface()
    if component is not None:
        box = component.get_extents(Atspi.CoordType.SCREEN)
        description["extents"] = [box.x, box.y, box.width, box.height]
    text = node.get_text_iface()
    if text is not None:
        description["text"] = text.get_text(0, text.get_character_count())
    if description["role"] not in OPAQUE_ROLES and depth < MAX_DEPTH:
        for index in range(node.get_child_count()):
            child = node.get_child_at_index(index)
            if child is not None:
                description["children"].append(describe(child, depth + 1))
    return description


def windows(pid):
    app = application(pid)
    if app is None:
        return []
    return [describe(app.get_child_at_index(i)) for i in range(app.get_child_count())]


def find(node, role, name, depth=0):
    if node.get_role_name() == role and (node.get_name() or "") == name:
        if node.get_state_set().contains(Atspi.StateType.SHOWING):
            return node
    if depth >= MAX_DEPTH or node.get_role_name() in OPAQUE_ROLES:
        return None
    for index in range(node.get_child_count()):
        child = node.get_child_at_index(index)
        found = child and find(child, role, name, depth + 1)
        if found:
            return found
    return None


def do(pid, window, role, name, action_name):
    app = application(pid)
    if app is None:
        raise SystemExit(f"no accessible application with pid {pid}")
    for index in range(app.get_child_count()):
        top = app.get_child_at_index(index)
        if top is None or (top.get_name() or "") != window:
            continue
        node = find(top, role, name)
        if node is None:
            continue
        action = node.get_action_iface()
        names = actions_of(node)
        if action is None or action_name not in names:
            raise SystemExit(f"{role} {name!r} has the actions {names}, not {action_name!r}")
        return action.do_action(names.index(action_name))
    raise SystemExit(f"no showing {role} {name!r} in a window {window!r} of pid {pid}")


def main(argv):
    command, pid, *rest = argv
    if command == "tree":
        result = windows(int(pid))
    elif command == "apps":
        desktop = Atspi.get_desktop(0)
        result = []
        for index in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(index)
            result.append(app and [app.get_name(), app.get_process_id(), app.get_child_count()])
    elif command == "do":
        result = do(int(pid), *rest)
    else:
        raise SystemExit(f"unknown command {command!r}")
    json.dump(result, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main(sys.argv[1:])
