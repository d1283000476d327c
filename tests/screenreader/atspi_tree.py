# What the screen reader tests do with the AT-SPI tree, as a screen reader does: walk it, find a
# control by its role and name, wait for a window by its title.
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def walk(node, into_menus=True):
    yield node
    if not into_menus and node.get_role() == Atspi.Role.MENU_BAR:
        return
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield from walk(child, into_menus)


def find(root, role, name):
    for node in walk(root):
        if node.get_role() == role and node.get_name() == name:
            return node
    return None


def window_named(title, program, seconds=30):
    """The window titled TITLE of the running PROGRAM; ends the test when it does not show."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if program.poll() is not None:
            sys.exit(f"corvessa ended with status {program.returncode} before its window "
                     f"{title!r} showed")
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            application = desktop.get_child_at_index(i)
            for j in range(application.get_child_count() if application else 0):
                window = application.get_child_at_index(j)
                if window is not None and window.get_name() == title:
                    return window
        time.sleep(0.2)
    sys.exit(f"no window named {title!r} on the accessibility bus")
