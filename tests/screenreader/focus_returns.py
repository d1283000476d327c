#!/usr/bin/python3
# Where the focus is after a message, as a screen reader follows it over AT-SPI, under a window
# manager (openbox, which passes over a tool window when it chooses where the focus goes): in the
# About window, System Info is pressed from the keyboard where no system information tool is, its
# message is answered with Enter, and the focus must be back on System Info, in About; Esc then
# closes About.
# Usage (in a D-Bus session, on an X display): focus_returns.py PROGRAM
import os
import subprocess
import sys
import tempfile
import time

from atspi_tree import Atspi, walk, window_named

ABOUT = "Informazioni su Corvessa"


def keys(*names):
    subprocess.run(["xdotool", "key", "--delay", "150", *names], check=True)
    time.sleep(0.3)


def focused(application):
    """The name of the focused control of APPLICATION and the title of its window."""
    for j in range(application.get_child_count()):
        window = application.get_child_at_index(j)
        if window is None:
            continue
        for node in walk(window, into_menus=False):
            if node.get_state_set().contains(Atspi.StateType.FOCUSED):
                return node.get_name(), window.get_name()
    return None, None


def wait_for_focus(application, name, title, what, seconds=5):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if focused(application) == (name, title):
            return
        time.sleep(0.1)
    control, window = focused(application)
    sys.exit(f"{what}: the focus is on {control!r} in {window!r}, not on {name!r} in {title!r}")


def main():
    manager = subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    program = None
    try:
        with tempfile.TemporaryDirectory() as nowhere:
            # No system information tool on PATH: System Info answers with its message.
            environment = dict(os.environ, QT_QPA_PLATFORM="xcb", PATH=nowhere,
                               QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
            program = subprocess.Popen([sys.argv[1]], env=environment)
            main_window = window_named("Calcolatore Corvessa - MORVAKEL", program)
            application = main_window.get_parent()
            # As a user's click would, whenever the window manager came up.
            subprocess.run(["xdotool", "search", "--sync", "--name",
                            "^Calcolatore Corvessa - MORVAKEL$", "windowactivate", "--sync"],
                           check=True, timeout=10, stderr=subprocess.DEVNULL)
            wait_for_focus(application, "Inserire la Cilindrata",
                           "Calcolatore Corvessa - MORVAKEL", "at start")
            keys("alt+question", "f")
            window_named(ABOUT, program)
            wait_for_focus(application, "OK", ABOUT, "in About")
            keys("Tab")
            wait_for_focus(application, "System Info...", ABOUT, "after Tab")
            keys("Return")
            window_named("Corvessa", program)
            keys("Return")
            wait_for_focus(application, "System Info...", ABOUT, "after the message")
            keys("Escape")
            deadline = time.monotonic() + 5
            while any(application.get_child_at_index(j) is not None
                      and application.get_child_at_index(j).get_name() == ABOUT
                      for j in range(application.get_child_count())):
                if time.monotonic() > deadline:
                    sys.exit("Esc after the message did not close About")
                time.sleep(0.1)
    finally:
        if program is not None:
            program.terminate()
            program.wait(timeout=10)
        manager.terminate()
        manager.wait(timeout=10)
    print("the focus came back to About after its message, and Esc closed it")
    return 0


if __name__ == "__main__":
    sys.exit(main())
