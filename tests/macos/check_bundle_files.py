#!/usr/bin/env python3
"""Checks the application bundle's files that can be checked without macOS.

  check_bundle_files.py plist INFO_PLIST
      The Info.plist parses as a property list and names the bundle as the launcher needs:
      executable, identifier, version, icon, oldest system, and says why it uses the
      local network.
  check_bundle_files.py icon MAKE_ICNS DRAWING_MODULE OUTPUT
      make_icns.py writes an icon file whose every element is a PNG of the side its type
      names, and whose lengths add up.
"""

import plistlib
import struct
import subprocess
import sys

EXPECTED_PLIST = {
    "CFBundleName": "VYN Invoice",
    "CFBundleDisplayName": "VYN Invoice",
    "CFBundleExecutable": "VYN Invoice",
    "CFBundlePackageType": "APPL",
    "CFBundleShortVersionString": "1.1",
    "CFBundleVersion": "1.1",
    "CFBundleIconFile": "AppIcon",
    "LSMinimumSystemVersion": "13.0",
    "NSPrincipalClass": "NSApplication",
}

# The side in pixels that each element type of an icon file stands for.
ELEMENT_SIDES = {
    b"icp4": 16, b"icp5": 32, b"ic11": 32, b"ic12": 64, b"ic07": 128,
    b"ic13": 256, b"ic08": 256, b"ic14": 512, b"ic09": 512, b"ic10": 1024,
}


def check_plist(path):
    with open(path, "rb") as f:
        info = plistlib.load(f)
    problems = [f"{key} is {info.get(key)!r}, expected {value!r}"
                for key, value in EXPECTED_PLIST.items() if info.get(key) != value]
    # Phone access accepts connections from the local network; macOS shows this text when
    # it asks the user to allow that.
    usage = info.get("NSLocalNetworkUsageDescription", "")
    if not isinstance(usage, str) or "VYN Invoice" not in usage or len(usage) < 40:
        problems.append(f"NSLocalNetworkUsageDescription {usage!r} does not tell the user "
                        "what the local network is for")
    identifier = info.get("CFBundleIdentifier", "")
    # Another running copy is found by this identifier.
    if identifier.count(".") < 2 or not all(part.replace("-", "").isalnum()
                                           for part in identifier.split(".")):
        problems.append(f"CFBundleIdentifier {identifier!r} is not a reverse-DNS name")
    return problems


def png_side(png):
    if png[:8] != b"\x89PNG\r\n\x1a\n" or png[12:16] != b"IHDR":
        return None
    width, height = struct.unpack(">II", png[16:24])
    return width if width == height else None


def check_icon(make_icns, drawing, output):
    subprocess.run([sys.executable, make_icns, drawing, output], check=True)
    with open(output, "rb") as f:
        data = f.read()
    problems = []
    if data[:4] != b"icns" or struct.unpack(">I", data[4:8])[0] != len(data):
        return ["the header does not name the file's length"]
    seen = set()
    offset = 8
    while offset < len(data):
        kind = data[offset:offset + 4]
        length = struct.unpack(">I", data[offset + 4:offset + 8])[0]
        if length < 8 or offset + length > len(data):
            return [f"element {kind!r} at {offset} runs past the end"]
        side = png_side(data[offset + 8:offset + length])
        if kind not in ELEMENT_SIDES:
            problems.append(f"unknown element type {kind!r}")
        elif side != ELEMENT_SIDES[kind]:
            problems.append(f"{kind!r} holds a {side} px image, not {ELEMENT_SIDES[kind]} px")
        seen.add(kind)
        offset += length
    missing = set(ELEMENT_SIDES) - seen
    if missing:
        problems.append(f"missing elements {sorted(missing)}")
    return problems


def main(argv):
    if len(argv) == 3 and argv[1] == "plist":
        problems = check_plist(argv[2])
    elif len(argv) == 5 and argv[1] == "icon":
        problems = check_icon(argv[2], argv[3], argv[4])
    else:
        sys.stderr.write(__doc__)
        return 2
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
