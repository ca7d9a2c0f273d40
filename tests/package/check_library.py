#!/usr/bin/env python3
"""What a shipped library promises its host, read from the built file:
exactly one export, REALPluginMain; nothing needed beyond the system's C
runtime (KERNEL32.dll and msvcrt.dll on Windows, the C library and the
dynamic loader on Linux, i386 or ARM hard-float); the version marker text; and on Windows a
version resource that gives the same version.

usage: check_library.py LIBRARY --version 21.6 --marker TEXT --product NAME
"""
import argparse
import re
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from pe_image import PEImage, read_version_info  # noqa: E402

EXPORT = "REALPluginMain"
WINDOWS_IMPORTS = {"kernel32.dll", "msvcrt.dll"}  # Windows compares DLL names without case
# The C library and each Linux target's dynamic loader, by ELF machine.
LINUX_LOADERS = {"Intel 80386": "ld-linux.so.2", "ARM": "ld-linux-armhf.so.3"}
MARKER_FORM = re.compile(rb"\$\$ Plugin version: (\d+)\.(\d+) \((\d{4})\) \$\$")

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def check_marker(data, version, marker):
    check(marker.encode() in data, f"the version marker {marker!r} is not in the library")
    found = MARKER_FORM.findall(data)
    check(len(found) == 1, f"expected one version marker of the form '$$ Plugin version: X.Y (YEAR) $$', found {found}")
    if found:
        major, minor, year = (int(part) for part in found[0])
        check(f"{major}.{minor}" == version, f"the marker says {major}.{minor}, the build {version}")
        check(year == 2000 + major, f"the marker's year {year} is not that of version {major}")


def check_windows(data, version, product):
    image = PEImage(data)
    check(image.machine == 0x14C, f"machine {image.machine:#x} is not i386")
    function_count, names = image.exports()
    check(names == [EXPORT] and function_count == 1,
          f"exports {function_count} functions named {names}, expected only {EXPORT}")
    imported = [name.lower() for name in image.imports()]
    check(set(imported) == WINDOWS_IMPORTS and len(imported) == len(WINDOWS_IMPORTS),
          f"imports from {image.imports()}, expected only KERNEL32.dll and msvcrt.dll")

    resources = image.version_resources()
    check(len(resources) == 1, f"{len(resources)} version resources, expected 1")
    if not resources:
        return
    info = read_version_info(resources[0])
    major, minor = (int(part) for part in version.split("."))
    for field in ("FileVersion", "ProductVersion"):
        check(info[field] == (major, minor, 0, 0), f"fixed {field} {info[field]}, expected {major}.{minor}.0.0")
        check(info["strings"].get(field) == version, f"{field} text {info['strings'].get(field)!r}, expected {version!r}")
    check(info["strings"].get("ProductName") == product,
          f"ProductName {info['strings'].get('ProductName')!r}, expected {product!r}")
    description = info["strings"].get("FileDescription", "")
    check(description.strip() != "" and "\n" not in description and "\r" not in description,
          f"FileDescription {description!r} is not one line of text")


def readelf(*arguments):
    return subprocess.run(["readelf", "-W", *arguments], check=True, capture_output=True, text=True).stdout


def check_linux(path):
    header = readelf("-h", path)
    machine = re.search(r"Machine:\s+(.*)", header).group(1).strip()
    check(re.search(r"Class:\s+ELF32", header) and machine in LINUX_LOADERS,
          f"not a 32-bit i386 or ARM ELF library: {machine}")
    if machine == "ARM":
        check(re.search(r"Flags:.*hard-float ABI", header), "an ARM library without the hard-float ABI")
    allowed = {"libc.so.6", LINUX_LOADERS.get(machine)}
    needed = re.findall(r"\(NEEDED\)\s+Shared library: \[(.*)\]", readelf("-d", path))
    check(set(needed) <= allowed and "libc.so.6" in needed,
          f"needs {needed}, expected only the C library and the dynamic loader {sorted(allowed - {None})}")
    defined = []
    for line in readelf("--dyn-syms", path).splitlines():
        fields = line.split()
        # Num: Value Size Type Bind Vis Ndx Name
        if len(fields) >= 8 and fields[0].endswith(":") and fields[6] != "UND" and fields[4] in ("GLOBAL", "WEAK"):
            defined.append(fields[7].split("@")[0])
    check(defined == [EXPORT], f"exports {defined}, expected only {EXPORT}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("library", type=Path)
    parser.add_argument("--version", required=True, help="the project's version, such as 21.6")
    parser.add_argument("--marker", required=True, help="the version marker text the build put in")
    parser.add_argument("--product", required=True, help="the product name of the version resource")
    args = parser.parse_args()
    data = args.library.read_bytes()
    check_marker(data, args.version, args.marker)
    if data[:2] == b"MZ":
        check_windows(data, args.version, args.product)
    else:
        check_linux(args.library)
    for failure in failures:
        print(f"{args.library.name}: {failure}")
    if not failures:
        print(f"{args.library.name}: one export, system runtime only, version {args.version}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
