#!/usr/bin/env python3
"""Checks the installable plug-in as a user gets it: unpacks the archive
with a standard zip reader, checks its layout exactly, checks that this
platform's library in it is the build's own, loads the unpacked library
through plugin-host info and looks for the registrations, and writes the
package again from the same libraries to see the same bytes.

usage: check_package.py PACKAGE --platform "Windows"|"Linux X86"|"Linux ARM" --library LIB
                        --package-script scripts/package -- HOST_COMMAND...
HOST_COMMAND is plugin-host (under wine for the Windows build).
"""
import argparse
import subprocess
import sys
import tempfile
import zipfile
from pathlib import Path

# The layout the IDE expects: the top folder, "Build Resources", one folder
# per platform with its library; directories as entries of their own.
EXPECTED = [
    "ZRKBase64/",
    "ZRKBase64/Build Resources/",
    "ZRKBase64/Build Resources/Linux ARM/",
    "ZRKBase64/Build Resources/Linux ARM/libZRKBase64.Linux-armhf.so",
    "ZRKBase64/Build Resources/Linux X86/",
    "ZRKBase64/Build Resources/Linux X86/libZRKBase64.Linux-i386.so",
    "ZRKBase64/Build Resources/Windows/",
    "ZRKBase64/Build Resources/Windows/libZRKBase64.Win32-intel.dll",
]
LIBRARY_OF = {name.split("/")[2]: name for name in EXPECTED if not name.endswith("/")}
REGISTERED = [
    "class Base64ZRK ",
    "module Base64GlobalsZRK ",
    "method EncodeBase64(",
    "method DecodeBase64(",
    "event Working(",
    "method uuEncodeZRK(",
    "method uuDecodeZRK(",
    "method EncodeBase64ZRK(",
    "method DecodeBase64ZRK(",
    "method EncodeBase64URLZRK(",
    "method DecodeBase64URLZRK(",
]

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def check_layout(archive):
    infos = archive.infolist()
    names = [info.filename for info in infos]
    check(names == EXPECTED, f"entries {names}, expected {EXPECTED}")
    check(archive.testzip() is None, "an entry fails its CRC check")
    for info in infos:
        check(info.date_time == (1980, 1, 1, 0, 0, 0), f"{info.filename}: time stamp {info.date_time} is not fixed")
        check(info.extra == b"", f"{info.filename}: carries extra fields {info.extra!r}")
        check(info.comment == b"", f"{info.filename}: carries a comment")
        is_directory = info.filename.endswith("/")
        mode = info.external_attr >> 16
        check(mode == (0o40755 if is_directory else 0o100644), f"{info.filename}: mode {oct(mode)}")
        check(not is_directory or info.file_size == 0, f"{info.filename}: a directory with data")
    check(archive.comment == b"", "the archive carries a comment")


def load_registrations(host_command, library):
    run = subprocess.run([*host_command, "info", str(library), "--host-version", "2021.03"],
                         capture_output=True, text=True)
    check(run.returncode == 0, f"plugin-host info exit status {run.returncode}: {run.stderr.strip()}")
    text = run.stdout.replace("\r\n", "\n")
    for wanted in REGISTERED:
        check(wanted in text, f"plugin-host info on the unpacked library shows no {wanted.strip()!r}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("package", type=Path)
    parser.add_argument("--platform", required=True, choices=sorted(LIBRARY_OF))
    parser.add_argument("--library", required=True, type=Path, help="the build's library of this platform")
    parser.add_argument("--package-script", required=True, type=Path)
    parser.add_argument("host_command", nargs="+")
    args = parser.parse_args()
    if not args.package.is_file():
        print(f"{args.package} is missing: make plugin writes it")
        return 1

    with tempfile.TemporaryDirectory() as scratch:
        unpacked = Path(scratch) / "unpacked"
        with zipfile.ZipFile(args.package) as archive:
            check_layout(archive)
            archive.extractall(unpacked)
        files = sorted(str(p.relative_to(unpacked)) for p in unpacked.rglob("*") if p.is_file())
        check(files == sorted(n for n in EXPECTED if not n.endswith("/")), f"unpacked files {files}")

        shipped = unpacked / LIBRARY_OF[args.platform]
        if not shipped.is_file():
            failures.append(f"no {LIBRARY_OF[args.platform]} in the package")
        else:
            check(shipped.read_bytes() == args.library.read_bytes(),
                  f"{shipped.name} in the package differs from the build's {args.library} (run make plugin)")
            load_registrations(args.host_command, shipped)

        # The same libraries must give the same archive, byte for byte.
        if not failures:
            again = Path(scratch) / "again.xojo_plugin"
            given = [f"--library={folder}={unpacked / name}" for folder, name in LIBRARY_OF.items()]
            subprocess.run([sys.executable, str(args.package_script), *given, "--out", str(again)],
                           check=True, capture_output=True)
            check(again.read_bytes() == args.package.read_bytes(),
                  "writing the package again from the same libraries gives other bytes")

    for failure in failures:
        print(failure)
    if not failures:
        print(f"{args.package.name}: layout, {args.platform} library and registrations as expected")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
