#!/usr/bin/env python3
# Writes the portable zip: every file under FOLDER, named from FOLDER's own name, in the order of
# their names, each with the one time TIME (seconds since 1970, written as UTC) and nothing of the
# machine that made it (no owner, permissions or access times), so that the same folder always
# gives the same bytes.
# Usage: portable-zip.py OUTPUT FOLDER TIME
import os
import sys
import time
import zipfile


def main():
    output, folder, seconds = sys.argv[1], sys.argv[2], int(sys.argv[3])
    date_time = time.gmtime(seconds)[:6]
    parent = os.path.dirname(os.path.abspath(folder))
    names = []
    for root, _, files in os.walk(folder):
        for name in files:
            path = os.path.join(root, name)
            names.append(os.path.relpath(path, parent).replace(os.sep, "/"))
    names.sort()
    with zipfile.ZipFile(output + ".part", "w") as archive:
        for name in names:
            entry = zipfile.ZipInfo(name, date_time)
            entry.create_system = 0  # MS-DOS attributes, as Windows' own zips carry
            entry.external_attr = 0x20  # FILE_ATTRIBUTE_ARCHIVE
            entry.compress_type = zipfile.ZIP_DEFLATED
            with open(os.path.join(parent, name), "rb") as source:
                archive.writestr(entry, source.read(), compresslevel=9)
    os.replace(output + ".part", output)


if __name__ == "__main__":
    main()
