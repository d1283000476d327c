#!/usr/bin/python3
# What a blind user hears: Orca itself runs on the private display and D-Bus session, and what it
# says is read from its debug output. Corvessa is used by keys as such a user uses it (Enter on the
# focused button, an access key, a menu) and by the mouse; after each calculation Orca must have
# said the result with what it is and its unit, and its flat review must read the number on the
# result's line; the About window is heard whole as it opens.
# Usage (in a D-Bus session, on an X display): orca_hears.py PROGRAM
import os
import subprocess
import sys
import tempfile
import time

from atspi_tree import Atspi, find, window_named

TITLE = "Calcolatore Corvessa - MORVAKEL"
POWER = "Il Trattore sviluppa una potenza di 32.6620822676198 CV"
RATIO = "Il rapporto peso/potenza del trattore è di 48.6111111111111 Kg per Cavallo"
KILOWATTS = "I Kw sono 73.5294117647059 Kw"


class Listener:
    """Orca, and what it has said so far."""

    def __init__(self, folder):
        self.log = os.path.join(folder, "orca.out")
        # Orca's user customizations: its debug output written line by line, so that what it says
        # can be read while it runs.
        prefs = os.path.join(folder, "prefs")
        os.makedirs(prefs)
        with open(os.path.join(prefs, "orca-customizations.py"), "w", encoding="utf-8") as custom:
            custom.write("import orca.debug\n"
                         "if orca.debug.debugFile:\n"
                         "    orca.debug.debugFile.reconfigure(line_buffering=True)\n")
        environment = dict(os.environ, HOME=folder, LANG="C.UTF-8", LC_ALL="C.UTF-8")
        self.orca = subprocess.Popen(
            ["orca", "--debug-file=" + self.log, "-u", prefs],
            env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.heard = 0
        self.folder = folder

    def said(self):
        try:
            with open(self.log, encoding="utf-8", errors="replace") as log:
                lines = log.read().splitlines()
        except FileNotFoundError:
            return []
        return [line.split("SPEECH OUTPUT: ", 1)[1] for line in lines if "SPEECH OUTPUT: " in line]

    def wait_for(self, words, what, seconds=15):
        """Waits until Orca says something holding WORDS after what it had said before; ends the
        test, naming WHAT was waited for, when it does not."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            said = self.said()
            for index in range(self.heard, len(said)):
                if words in said[index]:
                    self.heard = index + 1
                    return said[index]
            if self.orca.poll() is not None:
                sys.exit(f"Orca ended (status {self.orca.returncode}) while waiting for {what}")
            time.sleep(0.1)
        recent = " | ".join(self.said()[self.heard:])
        sys.exit(f"Orca did not say {words!r} ({what}) within {seconds} s; it said: {recent}")

    def wait_for_all(self, parts, what, seconds=15):
        """Waits until what Orca says after what it had said before holds each of PARTS, in
        order, each once; ends the test, naming WHAT was waited for, when it does not."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            heard = " ".join(self.said()[self.heard:])
            found = 0
            for part in parts:
                found = heard.find(part, found)
                if found < 0:
                    break
                found += len(part)
            if found >= 0:
                for part in parts:
                    if heard.count(part) != 1:
                        sys.exit(f"Orca said {part!r} {heard.count(part)} times ({what}): {heard}")
                self.skip_to_end()
                return
            if self.orca.poll() is not None:
                sys.exit(f"Orca ended (status {self.orca.returncode}) while waiting for {what}")
            time.sleep(0.1)
        heard = " | ".join(self.said()[self.heard:])
        sys.exit(f"Orca did not say {parts!r} ({what}) within {seconds} s; it said: {heard}")

    def skip_to_end(self):
        self.heard = len(self.said())

    def stop(self):
        self.orca.terminate()
        try:
            self.orca.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.orca.kill()


def keys(*names):
    subprocess.run(["xdotool", "key", "--delay", "150", *names], check=True)
    time.sleep(0.3)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "100", text], check=True)
    time.sleep(0.3)


def control(root, role, name):
    node = find(root, role, name)
    if node is None:
        sys.exit(f"no {Atspi.role_get_name(role)} named {name!r}")
    return node


def click(node):
    extents = Atspi.Component.get_extents(node, Atspi.CoordType.SCREEN)
    subprocess.run(["xdotool", "mousemove", str(extents.x + extents.width // 2),
                    str(extents.y + extents.height // 2), "click", "1"], check=True)
    time.sleep(0.3)


def main():
    with tempfile.TemporaryDirectory() as folder:
        listener = Listener(folder)
        program = None
        try:
            listener.wait_for("", "Orca's start", seconds=30)
            environment = dict(os.environ, QT_QPA_PLATFORM="xcb", LANG="C.UTF-8",
                               LC_ALL="C.UTF-8", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
            program = subprocess.Popen([sys.argv[1]], env=environment)
            window = window_named(TITLE, program)
            listener.wait_for("Inserire la Cilindrata", "the first text box, focused at start")

            # Enter on the focused "Calcola CV": the focus stays on the button.
            type_text("1600")
            keys("Tab")
            type_text("2500")
            keys("Tab", "Tab", "Tab")
            listener.wait_for("Calcola CV", "the focus on the button")
            keys("Return")
            listener.wait_for(POWER, "the power after Enter on Calcola CV")

            # The access key of "Calcola rapporto" from the weight frame's text boxes.
            keys("Tab", "Tab")
            type_text("3500")
            keys("Tab")
            type_text("72")
            keys("alt+o")
            listener.wait_for(RATIO, "the ratio after Alt+O")

            # File, "Calcola i CV" from the menu: the focus goes back to the text box.
            keys("alt+f")
            listener.wait_for("Calcola i CV", "the menu item")
            keys("l")
            listener.wait_for(POWER, "the power after File, Calcola i CV")

            # The mouse on "Calcola rapporto".
            click(control(window, Atspi.Role.PUSH_BUTTON, "Calcola rapporto"))
            listener.wait_for(RATIO, "the ratio after a click on Calcola rapporto")

            # Flat review from the focused button: the line above it holds the result.
            listener.skip_to_end()
            keys("KP_Home")
            listener.wait_for("48.6111111111111", "flat review of the result's line")

            # A converter, opened as an automation client would, used by keys.
            menu_item = control(window, Atspi.Role.MENU_ITEM, "CV in Kw")
            Atspi.Action.do_action(menu_item, 0)
            window_named("Convertitore CV - Kw", program)
            listener.wait_for("CV", "the converter's text box")
            type_text("100")
            keys("alt+c")
            listener.wait_for(KILOWATTS, "the converted power after Alt+C")

            # The About window, opened the same way: heard whole, each text once, then its OK.
            menu_item = control(window, Atspi.Role.MENU_ITEM, "Informazioni")
            Atspi.Action.do_action(menu_item, 0)
            window_named("Informazioni su Corvessa", program)
            listener.wait_for_all(["Informazioni su Corvessa", "Corvessa Versione 1.0",
                                   "Programma che permette di calcolare i cavalli",
                                   "Ideato e programmato da Morvakel",
                                   "Supportato dai seguenti Sistemi Operativi:",
                                   "Windows (95, 98, ME, NT, 2000, XP, Server 2003)", "OK"],
                                  "the About window as it opens")
        finally:
            if program is not None:
                program.terminate()
                program.wait(timeout=10)
            listener.stop()
    print("Orca said every result")
    return 0


if __name__ == "__main__":
    sys.exit(main())
