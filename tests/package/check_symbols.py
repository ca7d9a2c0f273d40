#!/usr/bin/env python3
"""A shipped library is stripped, and its debug file still names an address
in it, as a developer names one from a user's crash report:

- the library has no .debug_* section and no static symbol table (only the
  dynamic symbols or the export table that loading needs);
- what loads is the linked library's own: the same sections at the same
  addresses, byte for byte;
- its .gnu_debuglink names the debug file and carries that file's CRC;
- on Linux, the library, the debug file and the linked library carry the
  same GNU build-id;
- addr2line (the target toolchain's) on the debug file names REALPluginMain
  at the address the library exports it at: the dynamic symbol's value, or
  the DLL's image base plus the export's RVA.

usage: check_symbols.py LIBRARY --debug-file FILE --linked FILE --addr2line TOOL
LIBRARY is the stripped library, --linked the one the linker wrote.
"""
import argparse
import re
import subprocess
import sys
import zlib
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from elf_image import SHT_SYMTAB, ELFImage  # noqa: E402
from pe_image import PEImage  # noqa: E402

EXPORT = "REALPluginMain"
EXPORT_SOURCE = re.compile(r"(^|/)plugin_main\.cpp:\d+( |$)")
DEBUG_LINK = ".gnu_debuglink"

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def read_image(data):
    return PEImage(data) if data[:2] == b"MZ" else ELFImage(data)


def section_names(image):
    return [section[0] for section in image.sections]


def check_stripped(image):
    debug = [name for name in section_names(image) if name.startswith(".debug")]
    check(not debug, f"carries debug sections {', '.join(debug)}")
    if isinstance(image, PEImage):
        check(image.symbol_count == 0, f"has a COFF symbol table of {image.symbol_count} entries")
    else:
        tables = [name for name, kind in image.section_types().items() if kind == SHT_SYMTAB]
        check(not tables, f"has a static symbol table ({', '.join(tables)})")


def loaded_parts(image):
    """(name, address, bytes) of what the loader maps: the ELF sections that
    occupy memory, the DLL's sections other than the debug ones."""
    if isinstance(image, ELFImage):
        return image.allocated_sections()
    return [(name, address, image.section_data(name)) for name, address, *_ in image.sections
            if not name.startswith(".debug") and name != DEBUG_LINK]


def check_debug_link(image, debug_file):
    link = image.section_data(DEBUG_LINK)
    if link is None:
        failures.append(f"has no {DEBUG_LINK} section")
        return
    name = link[:link.index(b"\0")].decode()
    # The name, padded with zeros to a multiple of 4, then the file's CRC-32.
    crc = int.from_bytes(link[-4:], "little")
    actual = zlib.crc32(debug_file.read_bytes())
    check(name == debug_file.name, f"the debug link names {name}, not {debug_file.name}")
    check(crc == actual, f"the debug link's CRC {crc:#010x} is not that of {debug_file.name} ({actual:#010x})")


def check_build_ids(image, debug, linked, debug_name):
    own = image.build_id()
    check(own is not None, "has no GNU build-id")
    if own is None:
        return
    check(debug.build_id() == own, f"build-id {own} is not that of {debug_name} ({debug.build_id()})")
    check(linked.build_id() == own, f"build-id {own} is not that of the linked library ({linked.build_id()})")


def export_address(image):
    if isinstance(image, PEImage):
        rva = image.export_addresses().get(EXPORT)
        return None if rva is None else image.image_base + rva
    return image.dynamic_symbols().get(EXPORT)


def check_named(addr2line, debug_file, address):
    """addr2line -f -i gives the function and its line, innermost inlined
    call first: the last pair is the function the address lies in."""
    run = subprocess.run([addr2line, "-f", "-i", "-e", str(debug_file), f"{address:#x}"],
                         capture_output=True, text=True)
    lines = run.stdout.splitlines()
    check(run.returncode == 0 and len(lines) >= 2 and len(lines) % 2 == 0,
          f"addr2line on {debug_file.name} at {address:#x}: status {run.returncode}, {run.stdout!r} {run.stderr!r}")
    if len(lines) < 2:
        return None
    function, line = lines[-2], lines[-1]
    check(function == EXPORT and EXPORT_SOURCE.search(line),
          f"addr2line on {debug_file.name} names {function} at {line} for {address:#x}, expected {EXPORT}"
          f" in plugin_main.cpp")
    return line


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("library", type=Path)
    parser.add_argument("--debug-file", required=True, type=Path)
    parser.add_argument("--linked", required=True, type=Path)
    parser.add_argument("--addr2line", required=True)
    args = parser.parse_args()
    for path in (args.library, args.debug_file, args.linked):
        if not path.is_file():
            print(f"{path} is missing: make plugin writes it")
            return 1
    image = read_image(args.library.read_bytes())
    linked = read_image(args.linked.read_bytes())
    debug = read_image(args.debug_file.read_bytes())

    check_stripped(image)
    check(loaded_parts(image) == loaded_parts(linked), "what loads differs from the linked library's")
    check_debug_link(image, args.debug_file)
    check(".debug_info" in section_names(debug), f"{args.debug_file.name} holds no .debug_info")
    if isinstance(image, ELFImage):
        check_build_ids(image, debug, linked, args.debug_file.name)
    address = export_address(image)
    line = None
    if address is None:
        failures.append(f"exports no {EXPORT}")
    else:
        line = check_named(args.addr2line, args.debug_file, address)

    for failure in failures:
        print(f"{args.library.name}: {failure}")
    if not failures:
        build_id = f", build-id {image.build_id()}" if isinstance(image, ELFImage) else ""
        print(f"{args.library.name}: stripped, linked to {args.debug_file.name}{build_id}; "
              f"addr2line names {EXPORT} at {address:#x} ({line})")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
