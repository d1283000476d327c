#!/usr/bin/python3
# Uses Corvessa as a screen reader user does, over a real AT-SPI bus: finds the main window by its
# role and title, types into the text boxes found by their labels, presses "Calcola CV", and reads
# the result the way Orca reads a field: its role, name, description, state and text, and, as its
# flat review does, where each character is on the screen. The window's lines are not there to
# hear.
# Usage (in a D-Bus session, on an X display): read_result.py PROGRAM
import os
import subprocess
import sys
import time

from atspi_tree import Atspi, find, walk, window_named

TITLE = "Calcolatore Corvessa - MORVAKEL"


def main():
    environment = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    program = subprocess.Popen([sys.argv[1]], env=environment)
    faults = []
    try:
        window = window_named(TITLE, program)
        if window.get_role() != Atspi.Role.FRAME:
            faults.append(f"the main window is a {window.get_role_name()!r}, not a frame")
        for label, text in (("Inserire la Cilindrata", "1600"),
                            ("Inserire il regime di max potenza", "2500")):
            box = find(window, Atspi.Role.TEXT, label)
            if box is None:
                sys.exit(f"no text box named {label!r}")
            Atspi.EditableText.set_text_contents(box, text)
        button = find(window, Atspi.Role.PUSH_BUTTON, "Calcola CV")
        if button is None:
            sys.exit("no button named 'Calcola CV'")
        Atspi.Action.do_action(button, 0)

        name = "Il Trattore sviluppa una potenza di"
        result = find(window, Atspi.Role.TEXT, name)
        if result is None:
            sys.exit(f"no read-only text named {name!r}: the result cannot be found by its label")
        deadline = time.monotonic() + 10
        shown = ""
        while time.monotonic() < deadline and not shown:
            shown = Atspi.Text.get_text(result, 0, Atspi.Text.get_character_count(result))
            time.sleep(0.1)
        if shown != "32.6620822676198":
            faults.append(f"the result reads {shown!r}, not '32.6620822676198'")
        if result.get_description() != "CV":
            faults.append(f"the result's unit reads {result.get_description()!r}, not 'CV'")
        if result.get_state_set().contains(Atspi.StateType.EDITABLE):
            faults.append("the result is announced as editable")
        labels = [target.get_name()
                  for relation in result.get_relation_set()
                  if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY
                  for target in (relation.get_target(k) for k in range(relation.get_n_targets()))]
        if name not in [label.strip() for label in labels]:
            faults.append(f"the result is labelled by {labels!r}, not by its label")

        # Flat review finds the characters by where they are drawn.
        extents = Atspi.Text.get_character_extents(result, 0, Atspi.CoordType.SCREEN)
        if extents.width <= 0 or extents.height <= 0:
            faults.append(f"the result's first character has no place on the screen: {extents.x}, "
                          f"{extents.y}, {extents.width} x {extents.height}")
        else:
            centre = (extents.x + extents.width // 2, extents.y + extents.height // 2)
            offset = Atspi.Text.get_offset_at_point(result, *centre, Atspi.CoordType.SCREEN)
            if offset != 0:
                faults.append(f"the point of the first character finds offset {offset}")
        whole = Atspi.Text.get_range_extents(result, 0, len(shown), Atspi.CoordType.SCREEN)
        if whole.width <= extents.width:
            faults.append(f"the result's text spans {whole.width} pixels")

        separators = [node.get_name() for node in walk(window, into_menus=False)
                      if node.get_role() == Atspi.Role.SEPARATOR]
        if separators:
            faults.append(f"lines are heard, as separators named {separators!r}")
    finally:
        program.terminate()
        program.wait(timeout=10)
    for fault in faults:
        print(fault, file=sys.stderr)
    print("read over AT-SPI:", "faults" if faults else "as a listener needs")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
