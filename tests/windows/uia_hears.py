#!/usr/bin/python3
# What a Windows screen reader receives, under wine: a UI Automation client of the test's own
# (uiaprobe.exe) reads each window's tree as NVDA and Narrator read it, follows the focus, and
# uses the program by keys and the mouse as a user does; every UI Automation notification the
# program raises is read from wine's own record of it (its uiautomation debug channel prints each
# UiaRaiseNotificationEvent with its text; wine delivers none to a client). After each calculation
# exactly one notification must carry the result's sentence, and the focus must stay where it was.
# Usage (in the wine prefix and on the display wine-env.sh sets up):
#     uia_hears.py PROBE.exe CORVESSA.exe
import os
import re
import subprocess
import sys
import tempfile
import time

MAIN = "Calcolatore Corvessa - MORVAKEL"
CV_TO_KW = "Convertitore CV - Kw"
KW_TO_CV = "Convertitore Kw - CV"
ABOUT = "Informazioni su Corvessa"
POINT = os.environ.get("CORVESSA_EXPECTED_DECIMAL", ".")
POWER = f"Il Trattore sviluppa una potenza di 32{POINT}6620822676198 CV"
NO_POWER = "Il Trattore sviluppa una potenza di 0 CV"
RATIO = f"Il rapporto peso/potenza del trattore è di 48{POINT}6111111111111 Kg per Cavallo"
KILOWATTS = f"I Kw sono 73{POINT}5294117647059 Kw"
HORSEPOWER = f"I CV sono 136{POINT}36364 CV"

# What a screen reader finds in each window: control type, name, automation id, and what it
# reads besides (a result's unit as its description, read-only, a dialog, the focus).
TREES = {
    MAIN: """\
Window "Calcolatore Corvessa - MORVAKEL" id=Form1 focused
  Group "" id=client
    Group "CALCOLO CAVALLI" id=Frame1
      Edit "Inserire la Cilindrata" id=Text1 focused
      Edit "Inserire il regime di max potenza" id=Text2
      RadioButton "Se il motore è aspirato" id=Option1
      RadioButton "Se il motore è Turbocompresso" id=Option2
      RadioButton "Se il motore è Turbo Intercooler" id=Option3
      CheckBox "4 valvole per cilindro" id=Check1
      Button "Calcola CV" id=Command1
      Button "Cancella" id=Command2
      Text "Inserire la Cilindrata" id=Label1
      Text "Inserire il regime di max potenza" id=Label2
      Text "Il Trattore sviluppa una potenza di " id=Label3
      Edit "Il Trattore sviluppa una potenza di" id=Label4 description="CV" readonly
      Text "CV" id=Label5
    Group "CALCOLO RAPPORTO PESO / POTENZA" id=Frame2
      Edit "Inserire il peso del trattore in Kg" id=Text3
      Edit "Inserire i Cavalli del trattore" id=Text4
      Button "Calcola rapporto" id=Command3
      Button "Cancella" id=Command4
      Text "Inserire il peso del trattore in Kg" id=Label6
      Text "Inserire i Cavalli del trattore" id=Label7
      Text "Il rapporto peso/potenza del trattore è di " id=Label8
      Edit "Il rapporto peso/potenza del trattore è di" id=Label9 description="Kg per Cavallo" readonly
      Text "Kg per Cavallo" id=Label10
    Button "Esci" id=Command5
  MenuBar "" id=menuBar
    MenuItem "File" id=file
    MenuItem "Modifica" id=modifica
    MenuItem "Convertitore" id=convertitore
    MenuItem "?" id=x
""",
}

CONVERTER = """\
Window "{title}" id={name} focused
  Group "" id=client
    Text "{input}" id=Label1
    Edit "{input}" id=Text1{text_focus}
    Text "{output}" id=Label2
    Edit "{output}" id=Label3 description="{unit}" readonly
    Button "Esci" id=Command1
    Button "Cancella" id=Command2
    Button "Calcola" id=Command3{button_focus}
"""
TREES[CV_TO_KW] = CONVERTER.format(title=CV_TO_KW, name="Form2", input="Inserire CV",
                                   output="I Kw sono", unit="Kw", text_focus=" focused",
                                   button_focus="")
TREES[KW_TO_CV] = CONVERTER.format(title=KW_TO_CV, name="Form3", input="Inserire Kw",
                                   output="I CV sono", unit="CV", text_focus="",
                                   button_focus=" focused")
DESCRIPTION = ("Programma che permette di calcolare i cavalli di un trattore, conoscendo alcune "
               "informazioni come: cilindrata, giri/min a cui sviluppa la massima potenza, tipo di "
               "alimentazione, valvole per cilindro. C'è inoltre la possibilità di calcolare il "
               "rapporto Peso/Potenza, parametro molto importante nella valutazione della "
               "trarttrice")
TREES[ABOUT] = f"""\
Window "Informazioni su Corvessa" id=frmAbout dialog focused
  Group "" id=client
    Text "Corvessa Versione 1.0" id=lblTitle
    Text "Versione 1.0" id=Label3
    Text "{DESCRIPTION}" id=lblDescription
    Text "Ideato e programmato da Morvakel" id=Label2
    Text "Supportato dai seguenti Sistemi Operativi:" id=lblDisclaimer
    Text "Windows (95, 98, ME, NT, 2000, XP, Server 2003)" id=Label1
    Button "OK" id=cmdOK focused
    Button "System Info..." id=cmdSysInfo
"""


def message_box(text):
    """A message as a screen reader reads it: a dialog named by the title, its text, its OK."""
    return ['Window "Corvessa" id=QMessageBox dialog focused',
            f'  Text "{text}" id=qt_msgbox_label',
            '  Group "" id=qt_msgbox_buttonbox',
            '    Button "OK" id=QPushButton focused']


# The designed focus order of the main window, from the first text box round to it again.
# The option buttons are one stop (arrows move among them), as Windows has a group of them be.
MAIN_TABS = ["Text2", "Option1", "Check1", "Command1", "Command2", "Text3", "Text4", "Command3",
             "Command4", "Command5", "Text1"]


def fail(message):
    sys.exit(f"uia_hears: FAIL: {message}")


class Probe:
    """The UI Automation client, and the commands it answers."""

    def __init__(self, program):
        self.process = subprocess.Popen(["wine", program], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True, encoding="utf-8")

    def ask(self, command):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        lines = []
        while True:
            line = self.process.stdout.readline()
            if not line:
                fail(f"the UI Automation client ended while answering {command!r}")
            line = line.rstrip("\r\n")
            if line == ".":
                return lines
            lines.append(line)

    def window(self, title):
        if self.ask(f"wait {title}") != ["ok"]:
            fail(f"no window {title!r} within 20 s")

    def focus(self):
        return self.ask("focus")[0]

    def focused_id(self):
        match = re.search(r" id=(\S+)", self.focus())
        return match.group(1) if match else None

    def keys(self, *keys):
        answer = self.ask("keys " + " ".join(keys))
        if answer:
            fail(f"keys {keys}: {answer}")
        time.sleep(0.3)

    def click(self, title, control):
        answer = self.ask(f"click {title} {control}")
        if answer:
            fail(answer[0])
        time.sleep(0.3)

    def stop(self):
        try:
            self.ask("quit")
        except SystemExit:
            pass
        self.process.wait(timeout=10)


class Notifications:
    """The UI Automation notifications the program raised, from wine's record of each call."""

    PATTERN = re.compile(r'UiaRaiseNotificationEvent \([^,]*, \d+, \d+, L"(.*)", L"[^"]*"\)')

    def __init__(self, log):
        self.log = log
        self.heard = 0

    @staticmethod
    def decode(text):
        # wine writes each character outside ASCII as a backslash and four hex digits.
        return re.sub(r"\\([0-9a-f]{4})", lambda match: chr(int(match.group(1), 16)), text)

    def raised(self):
        with open(self.log, encoding="utf-8", errors="replace") as log:
            return [self.decode(match.group(1)) for match in self.PATTERN.finditer(log.read())]

    def expect(self, sentence, what):
        """Exactly one new notification, with `sentence`, within 10 s of what caused it."""
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            new = self.raised()[self.heard:]
            if new:
                time.sleep(0.5)  # a second one, if it comes, comes at once
                new = self.raised()[self.heard:]
                self.heard += len(new)
                if new != [sentence]:
                    fail(f"{what}: the notifications raised were {new}, not [{sentence!r}]")
                return
            time.sleep(0.1)
        fail(f"{what}: no notification within 10 s (expected {sentence!r})")


def expect_tree(probe, title):
    tree = "\n".join(probe.ask(f"tree {title}")) + "\n"
    if tree != TREES[title]:
        fail(f"the window {title!r} reads otherwise than designed:\n{tree}")


def expect_focus(probe, control, what):
    focused = probe.focused_id()
    if focused != control:
        fail(f"{what}: the focus is on {focused}, not on {control}")


def main():
    probe_program, corvessa = sys.argv[1:3]
    with tempfile.TemporaryDirectory() as folder:
        log = os.path.join(folder, "corvessa.err")
        environment = dict(os.environ, WINEDEBUG="-all,fixme+uiautomation")
        with open(log, "w", encoding="utf-8") as errors:
            program = subprocess.Popen(["wine", corvessa], stderr=errors, env=environment)
        probe = Probe(probe_program)
        notifications = Notifications(log)
        try:
            probe.window(MAIN)
            expect_tree(probe, MAIN)
            expect_focus(probe, "Text1", "at start")
            tabs = []
            for _ in MAIN_TABS:
                probe.keys("tab")
                tabs.append(probe.focused_id())
            if tabs != MAIN_TABS:
                fail(f"Tab goes through {tabs}, not through {MAIN_TABS}")

            # By keys: typed numbers, then the access key of "Calcola CV", twice.
            probe.keys("text:1600", "tab", "text:2500", "alt+c")
            notifications.expect(POWER, "Alt+C on Calcola CV")
            expect_focus(probe, "Text2", "after Alt+C")
            probe.keys("alt+c")
            notifications.expect(POWER, "Alt+C again, the same result")

            # By the mouse: a click in each text box, then on "Calcola rapporto".
            probe.click(MAIN, "Text3")
            probe.keys("text:3500")
            probe.click(MAIN, "Text4")
            probe.keys("text:72")
            probe.click(MAIN, "Command3")
            notifications.expect(RATIO, "a click on Calcola rapporto")
            expect_focus(probe, "Command3", "after the click")

            # From the menu: File, "Calcola i CV".
            probe.keys("alt+f", "l")
            notifications.expect(POWER, "File, Calcola i CV")

            # The messages for empty inputs, each a dialog read with its text, then the result.
            probe.keys("alt+a", "alt+c")
            for message in ("Inserire la cilindrata", "Inserire il regime"):
                probe.window("Corvessa")
                tree = probe.ask("tree Corvessa")
                if tree != message_box(message):
                    fail(f"the message {message!r} reads otherwise:\n" + "\n".join(tree))
                probe.keys("return")
            notifications.expect(NO_POWER, "Calcola CV with both inputs empty")

            # The converters, from the menu by keys (Alt alone gives the menu bar the keyboard),
            # and by the mouse.
            probe.keys("alt", "c", "return")
            probe.window(CV_TO_KW)
            expect_tree(probe, CV_TO_KW)
            expect_focus(probe, "Text1", "in the converter from CV")
            probe.keys("text:100", "alt+c")
            notifications.expect(KILOWATTS, "Alt+C in the converter from CV")
            expect_focus(probe, "Text1", "after Alt+C in the converter from CV")
            probe.click(MAIN, "convertitore")
            probe.keys("down", "down", "return")
            probe.window(KW_TO_CV)
            expect_tree(probe, KW_TO_CV)
            expect_focus(probe, "Command3", "in the converter from kW")
            tabs = []
            for _ in range(4):
                probe.keys("tab")
                tabs.append(probe.focused_id())
            if tabs != ["Command2", "Command1", "Text1", "Command3"]:
                fail(f"Tab goes through {tabs} in the converter from kW")
            probe.keys("shift+tab", "text:100", "alt+c")
            notifications.expect(HORSEPOWER, "Alt+C in the converter from kW")
            expect_focus(probe, "Text1", "after Alt+C in the converter from kW")

            # The About window, from the menu "?".
            probe.click(MAIN, "x")
            probe.keys("down", "return")
            probe.window(ABOUT)
            expect_tree(probe, ABOUT)
        finally:
            probe.stop()
            program.terminate()
    print("uia_hears: every result was raised as a notification, with its sentence")


if __name__ == "__main__":
    main()
