#!/usr/bin/env python3
"""The ARM library runs on boards without NEON (VFPv3-D16): outside the NEON
kernel files, whose tables the dispatcher hands out only where AT_HWCAP has
HWCAP_NEON, no instruction of the linked library (the C++ runtime linked in
included) may use a Q register or D16 to D31, which such a board lacks.
The assembler already refuses NEON instructions in the files built for
VFPv3-D16; this reads what the linker put together.

usage: check_neon_isolation.py OBJDUMP NM LIBRARY OBJECT...
OBJECT: the objects of the plug-in's layers, or a build folder to take every
object below it from; those of the files built with -mfpu=neon have
"_kernel_neon" in their names.
"""
import re
import subprocess
import sys
from pathlib import Path

# libgcc's unwinder routines for D16 to D31 run only for frames that saved
# those registers: the NEON kernels' own.
UNWINDER = re.compile(r"^__gnu_Unwind_(Save|Restore)_VFP_D_16_to_31$")
WIDE = re.compile(r"\b(d(1[6-9]|2\d|3[01])|q\d+)\b")
FUNCTION = re.compile(r"^[0-9a-f]+ <(.*)>:$")


def kernel_functions(nm, objects):
    names = set()
    for obj in objects:
        if "_kernel_neon" not in obj:
            continue
        listing = subprocess.run([nm, "-C", "--defined-only", obj], check=True, capture_output=True, text=True).stdout
        for line in listing.splitlines():
            fields = line.split(" ", 2)
            if len(fields) == 3 and fields[1] in "tT":
                names.add(fields[2])
    return names


def main():
    objdump, nm, library, *lists = sys.argv[1:]
    given = [obj for listed in lists for obj in listed.split(";")]  # CMake's lists as they come
    objects = [str(o) for g in given for o in (sorted(Path(g).rglob("*.o")) if Path(g).is_dir() else [g])]
    allowed = kernel_functions(nm, objects)
    listing = subprocess.run([objdump, "-d", "-C", "--no-show-raw-insn", library], check=True,
                             capture_output=True, text=True).stdout
    current, offenders, kernels = None, {}, set()
    for line in listing.splitlines():
        if (m := FUNCTION.match(line)):
            current = m.group(1)
            continue
        fields = line.split("\t", 1)
        if current is None or len(fields) < 2 or not WIDE.search(fields[1]):
            continue
        if current in allowed or UNWINDER.match(current):
            kernels.add(current)
        else:
            offenders.setdefault(current, fields[1].strip())
    for name, instruction in sorted(offenders.items()):
        print(f"{name}: {instruction}")
    if not kernels:
        print("no NEON kernel code found: is this the ARM library, are these its objects?")
        return 1
    if not offenders:
        print(f"Q registers and D16-D31 only in {len(kernels)} functions of the NEON kernel files")
    return 1 if offenders else 0


if __name__ == "__main__":
    sys.exit(main())
