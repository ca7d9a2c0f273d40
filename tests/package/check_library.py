#!/usr/bin/env python3
"""What a shipped library promises its host, read from the built file:
exactly one export, REALPluginMain; nothing needed beyond the system's C
runtime (KERNEL32.dll and msvcrt.dll on Windows, the C library and the
dynamic loader on Linux); on Linux no glibc symbol version newer than the
floor, so that it loads on every system from that glibc on; the version
marker text; and on Windows a version resource that gives the same version.

usage: check_library.py LIBRARY --version 21.6 --marker TEXT --product NAME
                        [--glibc-floor 2.17]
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
# The 32-bit Linux targets: the ELF machine readelf names, and the dynamic
# loader of that target's C library.
LINUX_LOADERS = {"Intel 80386": "ld-linux.so.2", "ARM": "ld-linux-armhf.so.3"}
# The oldest glibc the Linux libraries load on (that of manylinux2014).
GLIBC_FLOOR = "2.17"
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


WINDOWS_UP_TO_MINIMUM = ("XP", "Vista")  # the versions windows_imports.txt may name


def allowed_windows_imports():
    """{(dll in lower case, function): first Windows version} from the list
    beside this script."""
    allowed = {}
    for line in (Path(__file__).resolve().parent / "windows_imports.txt").read_text().splitlines():
        if line.strip() and not line.startswith("#"):
            dll, function, since = line.split()
            allowed[(dll.lower(), function)] = since
    return allowed


def check_windows_imports(image):
    """Every imported function is on the list, and the list holds nothing
    newer than Windows Vista, the minimum the library states."""
    allowed = allowed_windows_imports()
    newer = sorted(function for (_, function), since in allowed.items() if since not in WINDOWS_UP_TO_MINIMUM)
    check(not newer, f"windows_imports.txt allows {newer}, which are not in Windows Vista")
    unlisted = [f"{dll}!{function}" for dll, function in image.imported_functions()
                if (dll.lower(), function) not in allowed]
    check(not unlisted, f"imports {unlisted}, not in windows_imports.txt: find the first Windows version that "
                        f"has each and list it there, or keep the import out")


def check_windows_translation(info):
    """Windows finds the version strings (the Details tab's description and
    product name) through VarFileInfo\\Translation: each (language, code
    page) pair must name a string block that is there, and each block be
    named."""
    named = [f"{language:04X}{code_page:04X}" for language, code_page in info["translations"]]
    tables = [key.upper() for key in info["string_tables"]]
    check(named and sorted(named) == sorted(tables),
          f"VarFileInfo\\Translation names the string blocks {named}, the resource has {tables}")


def check_windows(data, version, product):
    image = PEImage(data)
    check(image.machine == 0x14C, f"machine {image.machine:#x} is not i386")
    function_count, names = image.exports()
    check(names == [EXPORT] and function_count == 1,
          f"exports {function_count} functions named {names}, expected only {EXPORT}")
    imported = [name.lower() for name in image.imports()]
    check(set(imported) == WINDOWS_IMPORTS and len(imported) == len(WINDOWS_IMPORTS),
          f"imports from {image.imports()}, expected only KERNEL32.dll and msvcrt.dll")
    check_windows_imports(image)

    resources = image.version_resources()
    check(len(resources) == 1, f"{len(resources)} version resources, expected 1")
    if not resources:
        return
    info = read_version_info(resources[0])
    check_windows_translation(info)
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


def version_key(text):
    return tuple(int(part) for part in text.split("."))


def dynamic_symbols(path):
    """(binding, section index, name@version) of every dynamic symbol."""
    rows = []
    for line in readelf("--dyn-syms", path).splitlines():
        fields = line.split()
        # Num: Value Size Type Bind Vis Ndx Name
        if len(fields) >= 8 and fields[0].endswith(":"):
            rows.append((fields[4], fields[6], fields[7]))
    return rows


def check_glibc_floor(path, floor, symbols):
    """Every GLIBC_ version the library needs is at most the floor; a
    failure names the symbols that need a newer one."""
    needed = re.findall(r"Name: GLIBC_([0-9.]+)\s", readelf("-V", path))
    check(needed, "needs no GLIBC_ version at all: is it a glibc library?")
    too_new = sorted({v for v in needed if version_key(v) > version_key(floor)}, key=version_key)
    if too_new:
        versions = {f"GLIBC_{v}" for v in too_new}
        names = sorted({name.partition("@")[0] for _, index, name in symbols
                        if index == "UND" and name.partition("@")[2] in versions})
        failures.append(f"needs GLIBC_{', GLIBC_'.join(too_new)}, newer than the floor GLIBC_{floor}"
                        f" (symbols: {', '.join(names)}), so it does not load on glibc {floor}")


def check_linux(path, glibc_floor):
    header = readelf("-h", path)
    machine = re.search(r"Machine:\s+(.*)", header).group(1).strip()
    check(re.search(r"Class:\s+ELF32", header) and machine in LINUX_LOADERS,
          f"not a 32-bit ELF library of {' or '.join(LINUX_LOADERS)}, but {machine}")
    if machine == "ARM":
        check("hard-float ABI" in header, "an ARM library without the hard-float ABI")
    allowed = {"libc.so.6", LINUX_LOADERS.get(machine)}
    needed = re.findall(r"\(NEEDED\)\s+Shared library: \[(.*)\]", readelf("-d", path))
    check(set(needed) <= allowed and "libc.so.6" in needed,
          f"needs {needed}, expected only the C library and the dynamic loader {sorted(allowed - {None})}")
    symbols = dynamic_symbols(path)
    defined = [name.split("@")[0] for binding, index, name in symbols
               if index != "UND" and binding in ("GLOBAL", "WEAK")]
    check(defined == [EXPORT], f"exports {defined}, expected only {EXPORT}")
    # A symbol it must have comes with the version of the library that has
    # it, so it resolves in libc.so.6 or the loader on old systems too
    # (before glibc 2.34, dl* and pthread_* lived in libdl and libpthread).
    unversioned = [name for binding, index, name in symbols
                   if index == "UND" and binding == "GLOBAL" and "@" not in name]
    check(not unversioned, f"needs {unversioned} without a glibc version: they may live outside libc.so.6")
    check_glibc_floor(path, glibc_floor, symbols)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("library", type=Path)
    parser.add_argument("--version", required=True, help="the project's version, such as 21.6")
    parser.add_argument("--marker", required=True, help="the version marker text the build put in")
    parser.add_argument("--product", required=True, help="the product name of the version resource")
    parser.add_argument("--glibc-floor", default=GLIBC_FLOOR,
                        help=f"the newest GLIBC_ version a Linux library may need (default {GLIBC_FLOOR})")
    args = parser.parse_args()
    data = args.library.read_bytes()
    check_marker(data, args.version, args.marker)
    if data[:2] == b"MZ":
        check_windows(data, args.version, args.product)
    else:
        check_linux(args.library, args.glibc_floor)
    for failure in failures:
        print(f"{args.library.name}: {failure}")
    if not failures:
        floor = "" if data[:2] == b"MZ" else f", glibc {args.glibc_floor} and later"
        print(f"{args.library.name}: one export, system runtime only{floor}, version {args.version}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
