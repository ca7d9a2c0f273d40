#!/usr/bin/env python3
"""Instructions per 48 bytes of the kernel loops, read from the built
objects: on ARM the NEON steps against the scalar kernels they stand in
for, on x86 the AVX-512 VBMI steps against the AVX2 ones.

A timing under qemu says nothing about a board, so the ARM build's
steady-state loops are counted instead; on x86 the counts show where the
measured speeds come from. For each loop the disassembly is cut into basic
blocks and the shortest cycle through the block that holds the loop's
marker instruction is taken: the path one iteration follows when nothing
leaves the loop (a call on it counts as one instruction). Where a function
has several loops with the marker (the x86 kernels' unrolled rounds), the
bytes are given per marker, and the cycle with the fewest instructions per
byte is the steady state. 48 bytes are 16 groups: binary bytes for encoders
and decoders alike (64 characters of Base64 text).

usage: bench/kernel_instruction_counts.py [BUILD] [--arch arm|x86] [--list]
BUILD is the build directory (default build/linux-armhf, or build/linux32
for x86); --list prints each loop's instructions.
"""
import argparse
import heapq
import re
import subprocess
import sys
from pathlib import Path

BASE64 = "src/base64_codec/CMakeFiles/zrk_base64_codec_objects.dir"
UU = "src/uu_codec/CMakeFiles/zrk_uu_codec_objects.dir"
# A Q-register load or store of a structure lists every other D register:
# {d0,d2,d4} against a D-register form's {d16-d18}.
Q_FORM = r"\{d\d+,d\d+,d\d+"
B64 = "zrk::base64::(anonymous namespace)::"


class PerMarker(float):
    """Bytes that each marker of a loop's iteration stands for."""

# Per architecture: the objdump, its branches, and the loops as (what,
# object, function name start, marker of the loop, bytes an iteration), or
# with PerMarker(bytes each marker in an iteration stands for); then the
# pairs of loops whose ratio is printed.
ARCHES = {
    "arm": {
        "objdump": "arm-linux-gnueabihf-objdump",
        "build": "build/linux-armhf",
        "branch": re.compile(r"^(b|b[a-z]{2}|cbz|cbnz)(\.[nw])?$"),
        "unconditional": ("b", "b.n", "b.w"),
        "calls": ("bl", "bx"),
        "ends": lambda m, o: m == "bx" or (m.startswith(("pop", "ldm")) and "pc" in o),
        "loops": [
            ("Base64 encode, scalar", f"{BASE64}/base64_scalar.cpp.o", "zrk::base64::EncodeGroupsScalar(", r"^ldrb", 3),
            ("Base64 encode, NEON", f"{BASE64}/base64_kernel_neon.cpp.o",
             f"{B64}EncodeSpan(", r"^vld3\.8\s+" + Q_FORM, 48),
            ("Base64 clean decode, scalar", f"{BASE64}/base64_scalar.cpp.o", "zrk::base64::DecodeGroupsScalar(", r"^ldrb", 3),
            ("Base64 clean decode, NEON", f"{BASE64}/base64_kernel_neon.cpp.o",
             f"{B64}DecodeCleanBlocks(", r"^vld4\.8\s+" + Q_FORM, 48),
            # Text with bytes to skip anywhere: a round of the loop that packs
            # each 16 bytes' characters (two steps, 32 text bytes), then the
            # decoding of the packed values (64 a step, 48 bytes, loaded by two
            # vld4.8 of 32; the steps are unrolled, several a round).
            ("Base64 scattered pack, NEON", f"{BASE64}/base64_kernel_neon.cpp.o",
             f"{B64}SkipLoopEnd {B64}DecodeScattered<", r"^vpadd", 32),
            ("Base64 scattered values, NEON", f"{BASE64}/base64_kernel_neon.cpp.o",
             f"{B64}StagedValues<", r"^vld4\.8\s+" + Q_FORM, PerMarker(24)),
            ("uu encode, scalar", f"{UU}/uu_kernel_scalar.cpp.o", "zrk::uu::uuEncodeLineScalar(", r"^ldrb", 3),
            ("uu encode, NEON", f"{UU}/uu_kernel_neon.cpp.o",
             "zrk::uu::(anonymous namespace)::EncodeLinesNeon(", r"^vld3\.8", 45),
            # The scalar side is the line reader's own code, not a kernel loop.
            ("uu decode, NEON", f"{UU}/uu_kernel_neon.cpp.o",
             "zrk::uu::(anonymous namespace)::DecodeLinesNeon(", r"^vld4\.8", 45),
        ],
        "ratios": [(k, "NEON", "scalar") for k in ("Base64 encode", "Base64 clean decode", "uu encode")],
    },
    "x86": {
        "objdump": "objdump",
        "build": "build/linux32",
        "branch": re.compile(r"^j[a-z]+$"),
        "unconditional": ("jmp",),
        "calls": (),
        "ends": lambda m, o: m == "ret",
        # The markers: one split or join per block of groups (24 bytes in a
        # 256-bit register, 48 in a 512-bit one); in the line rounds the
        # loads of the lanes that hold the breaks and the last groups (two
        # for two lines of 76 + CR LF, six for four); one look-up per uu line.
        "loops": [
            ("Base64 encode, AVX2", f"{BASE64}/base64_kernel_avx2.cpp.o",
             f"void {B64}EncodeGroups256<(zrk::base64::Alphabet)0>(", r"^vpmulhuw .*%ymm", PerMarker(24)),
            ("Base64 encode, AVX-512 VBMI", f"{BASE64}/base64_kernel_avx512vbmi.cpp.o",
             f"void {B64}EncodeGroups512<(zrk::base64::Alphabet)0>(", r"^vpmultishiftqb", PerMarker(48)),
            ("Base64 clean decode, AVX2", f"{BASE64}/base64_kernel_avx2.cpp.o",
             f"void {B64}CleanBlocks<", r"^vpmaddwd .*%ymm", PerMarker(24)),
            ("Base64 clean decode, AVX-512 VBMI", f"{BASE64}/base64_kernel_avx512vbmi.cpp.o",
             f"void {B64}CleanBlocks<", r"^vpmaddwd .*%zmm", PerMarker(48)),
            ("Base64 decode 76 + CR LF, AVX2", f"{BASE64}/base64_kernel_avx2.cpp.o",
             f"void {B64}DecodeLines<{B64}Block256, 76>(", r"^vinserti128", PerMarker(57)),
            ("Base64 decode 76 + CR LF, AVX-512 VBMI", f"{BASE64}/base64_kernel_avx512vbmi.cpp.o",
             f"void {B64}DecodeLines<{B64}Block512, 76>(", r"^vinserti32x4", PerMarker(38)),
            ("uu encode, AVX2", f"{UU}/uu_kernel_avx2.cpp.o",
             "zrk::uu::(anonymous namespace)::EncodeLinesAvx2(", r"^vpermd", PerMarker(22.5)),
            ("uu encode, AVX-512 VBMI", f"{UU}/uu_kernel_avx512vbmi.cpp.o",
             "zrk::uu::(anonymous namespace)::EncodeLinesAvx512Vbmi(", r"^vpermi2b|^vpermt2b", PerMarker(45)),
            ("uu decode, AVX2", f"{UU}/uu_kernel_avx2.cpp.o",
             "zrk::uu::(anonymous namespace)::DecodeLinesAvx2(", r"^vpmaddwd", PerMarker(22.5)),
            ("uu decode, AVX-512 VBMI", f"{UU}/uu_kernel_avx512vbmi.cpp.o",
             "zrk::uu::(anonymous namespace)::DecodeLinesAvx512Vbmi(", r"^vpmaddwd", PerMarker(45)),
        ],
        "ratios": [(k, "AVX-512 VBMI", "AVX2") for k in
                   ("Base64 encode", "Base64 clean decode", "Base64 decode 76 + CR LF", "uu encode", "uu decode")],
    },
}

LINE = re.compile(r"^\s*([0-9a-f]+):\s+(\S+)\s*(.*)$")
FUNCTION = re.compile(r"^[0-9a-f]+ <(.*)>:$")


def disassemble(arch, obj):
    """{function name: [(address, mnemonic, operands)]}"""
    out = subprocess.run([arch["objdump"], "-d", "-C", "--no-show-raw-insn", str(obj)], check=True,
                         capture_output=True, text=True).stdout
    functions, current = {}, None
    for line in out.splitlines():
        if (m := FUNCTION.match(line)):
            current = functions.setdefault(m.group(1), [])
        elif current is not None and (m := LINE.match(line)) and not m.group(2).startswith("."):
            current.append((int(m.group(1), 16), m.group(2), m.group(3).split("@")[0].strip()))
    return functions


def branch_target(arch, mnemonic, operands):
    if not arch["branch"].match(mnemonic) or mnemonic in arch["calls"]:
        return None
    m = re.search(r"\b([0-9a-f]+) <", operands)
    return int(m.group(1), 16) if m else None


def basic_blocks(arch, code):
    """{start: [instructions]} and {start: [successor starts]}"""
    addresses = [a for a, _, _ in code]
    leaders = {addresses[0]}
    for k, (a, mnemonic, operands) in enumerate(code):
        target = branch_target(arch, mnemonic, operands)
        if target is not None:
            leaders.add(target)
            if k + 1 < len(code):
                leaders.add(addresses[k + 1])
    blocks, start = {}, None
    for k, instruction in enumerate(code):
        if instruction[0] in leaders:
            start = instruction[0]
            blocks[start] = []
        blocks[start].append(instruction)
    successors = {}
    starts = sorted(blocks)
    for i, s in enumerate(starts):
        a, mnemonic, operands = blocks[s][-1]
        target = branch_target(arch, mnemonic, operands)
        following = starts[i + 1] if i + 1 < len(starts) else None
        nexts = []
        if target is not None:
            nexts.append(target)
        if not arch["ends"](mnemonic, operands) and mnemonic not in arch["unconditional"] and following:
            nexts.append(following)
        successors[s] = [n for n in nexts if n in blocks]
    return blocks, successors


def shortest_cycle(blocks, successors, home):
    """The instructions of the shortest cycle through the block `home`, or None."""
    # Dijkstra from the home block's successors back to it, weighted by
    # the instructions of the blocks entered.
    best = {}
    queue = [(len(blocks[home]) + len(blocks[n]) if n != home else len(blocks[home]), n, [home] + ([n] if n != home else []))
             for n in successors[home]]
    heapq.heapify(queue)
    while queue:
        cost, block, path = heapq.heappop(queue)
        if block == home:
            return [i for b in path for i in blocks[b]]
        if block in best:
            continue
        best[block] = cost
        for n in successors[block]:
            heapq.heappush(queue, (cost + (len(blocks[n]) if n != home else 0), n, path + ([n] if n != home else [])))
    return None


def steady_loop(arch, code, marker, size):
    """The loop through the first block with the marker, or with
    PerMarker sizes the one of fewest instructions per byte; and the bytes
    it covers."""
    blocks, successors = basic_blocks(arch, code)
    found = None
    for home in sorted(blocks):
        if not any(re.search(marker, f"{m} {o}") for _, m, o in blocks[home]):
            continue
        loop = shortest_cycle(blocks, successors, home)
        if loop is None:
            continue
        if not isinstance(size, PerMarker):
            return loop, size
        covered = size * sum(1 for _, m, o in loop if re.search(marker, f"{m} {o}"))
        if found is None or len(loop) / covered < len(found[0]) / found[1]:
            found = (loop, covered)
    if found is None:
        raise SystemExit(f"no loop through a block that holds {marker}")
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", type=Path)
    parser.add_argument("--arch", choices=sorted(ARCHES), default="arm")
    parser.add_argument("--list", action="store_true", help="print each loop's instructions")
    args = parser.parse_args()
    arch = ARCHES[args.arch]
    build = args.build or Path(arch["build"])
    counts = {}
    for what, obj, name, marker, per_marker in arch["loops"]:
        functions = disassemble(arch, build / obj)
        matches = [f for f in functions if f.startswith(name)]
        if len(matches) != 1:
            sys.exit(f"{obj}: {len(matches)} functions named {name}...")
        loop, covered = steady_loop(arch, functions[matches[0]], marker, per_marker)
        counts[what] = len(loop) * 48 / covered
        print(f"{what:40} {len(loop):4} instructions per {covered:5g} bytes = {counts[what]:6.1f} per 48 bytes")
        if args.list:
            for a, m, o in loop:
                print(f"    {a:6x}  {m} {o}")
    print()
    for kind, new, old in arch["ratios"]:
        print(f"{kind:40} {new} / {old}: {counts[f'{kind}, {new}'] / counts[f'{kind}, {old}']:.3f}")
    if "Base64 scattered pack, NEON" in counts:
        # Per 64 text bytes that are all characters, the densest case for the
        # values' share; each byte to skip saves its share of the values and
        # costs the scalar step more. (The pack counts per 48 text bytes, the
        # values and the scalar kernel per 48 bytes decoded, which 64
        # characters make.)
        scattered = counts["Base64 scattered pack, NEON"] * 64 / 48 + counts["Base64 scattered values, NEON"]
        scalar = counts["Base64 clean decode, scalar"]
        print(f"{'Base64 scattered decode':40} NEON {scattered:.0f} per 64 text bytes, the scalar kernel's "
              f"clean groups {scalar:.0f}: {scattered / scalar:.3f}")


if __name__ == "__main__":
    main()
