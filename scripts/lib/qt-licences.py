#!/usr/bin/env python3
"""Writes the licences of a Qt build's shipped parts into a folder.

Qt's sources say, in qt_attribution.json files, which of their files come from third parties and
under what licence. A part is shipped when a source or header of it went into an object of a
shipped library; the build's own dependency records (ninja -t deps) tell which files did.

Usage: qt-licences.py QTBASE_SOURCE BUILD_FOLDER OUTPUT_FOLDER SOURCE_NAME
"""
import json
import os
import shutil
import subprocess
import sys

# The objects of what the Windows installation ships: Core, Gui, Widgets, the entry point linked
# into the program, the bundled libraries they link, the windows platform plugin and the styles.
SHIPPED = ("src/corelib/", "src/gui/", "src/widgets/", "src/entrypoint/", "src/3rdparty/",
           "src/plugins/platforms/windows/", "src/plugins/styles/")


def used_sources(build):
    deps = subprocess.run(["ninja", "-C", build, "-t", "deps"], check=True,
                          capture_output=True, text=True).stdout
    used = set()
    shipped = False
    for line in deps.splitlines():
        if not line.strip():
            continue
        if not line[0].isspace():
            shipped = line.startswith(SHIPPED)
        elif shipped:
            path = line.strip()
            if not os.path.isabs(path):
                path = os.path.join(build, path)
            used.add(os.path.realpath(path))
    return used


def attributions(source):
    for folder, _, files in os.walk(os.path.join(source, "src")):
        if "qt_attribution.json" not in files:
            continue
        with open(os.path.join(folder, "qt_attribution.json"), encoding="utf-8") as f:
            # Qt's files repeat keys (the first as a comment) and break lines inside strings.
            entries = json.loads(f.read(), strict=False)
        for entry in entries if isinstance(entries, list) else [entries]:
            yield os.path.realpath(folder), entry


def words(entry, key):
    """A field that names files: a string of names, or (in newer Qt) a list of them."""
    value = entry.get(key, "")
    return value.split() if isinstance(value, str) else [w for item in value for w in item.split()]


def field_text(entry, key):
    """A field of text: a string, or (in newer Qt) a list of its lines."""
    value = entry.get(key, "")
    return value if isinstance(value, str) else "\n".join(value)


def is_used(folder, entry, used):
    # "Files" names files of the folder; "Path" a file or a folder under it; else the whole folder.
    for path in words(entry, "Files") or words(entry, "Path") or ["."]:
        path = os.path.normpath(os.path.join(folder, path))
        if path in used or any(name.startswith(path + os.sep) for name in used):
            return True
    return False


def main():
    source, build, output, source_name = sys.argv[1:5]
    used = used_sources(build)
    os.makedirs(output, exist_ok=True)
    for name in ("LGPL-3.0-only.txt", "GPL-3.0-only.txt"):
        shutil.copy(os.path.join(source, "LICENSES", name), output)

    parts = []
    for folder, entry in attributions(source):
        if not is_used(folder, entry, used):
            continue
        texts = []
        for name in words(entry, "LicenseFile"):
            with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as f:
                texts.append(f.read().strip())
        parts.append((entry["Name"], entry, texts))
    parts.sort(key=lambda part: part[0].lower())

    with open(os.path.join(output, "README.txt"), "w", encoding="utf-8", newline="\r\n") as f:
        f.write(f"Corvessa uses Qt ({source_name}: Qt Core, Qt Gui, Qt Widgets, the windows\n"
                "platform plugin and the windowsvista and windows11 styles) under the GNU Lesser\n"
                "General Public License version 3 (LGPL-3.0-only.txt), which adds its\n"
                "permissions to the GNU General Public License version 3 (GPL-3.0-only.txt). The\n"
                "Qt DLLs are shared libraries: they can be replaced by other builds of the same\n"
                "Qt version. Parts of Qt come from third parties under their own licences:\n"
                "THIRD-PARTY.txt.\n")
    with open(os.path.join(output, "THIRD-PARTY.txt"), "w", encoding="utf-8",
              newline="\r\n") as f:
        f.write("Third-party parts of the shipped Qt libraries, with their licences\n\n")
        for name, entry, texts in parts:
            f.write("=" * 78 + "\n")
            f.write(f"{name}" + (f", version {entry['Version']}" if "Version" in entry else "")
                    + "\n")
            if "QtUsage" in entry:
                f.write(f"{field_text(entry, 'QtUsage')}\n")
            f.write(f"License: {field_text(entry, 'License')} ({field_text(entry, 'LicenseId')})\n")
            if "Copyright" in entry:
                f.write(f"{field_text(entry, 'Copyright').strip()}\n")
            for text in texts:
                f.write("\n" + text + "\n")
            f.write("\n")
    print(f"{len(parts)} third-party parts of Qt: {', '.join(p[0] for p in parts)}")


if __name__ == "__main__":
    main()
