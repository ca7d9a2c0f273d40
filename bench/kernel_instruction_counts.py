#!/usr/bin/env python3
"""Instructions per 48 bytes of the ARM build's kernel loops, read from the
built objects: the NEON steps against the scalar kernels they stand in for.

A timing under qemu says nothing about a board, so the steady-state loops
are counted instead. For each loop the disassembly is cut into basic blocks
and the shortest cycle through the block that holds the loop's marker
instruction is taken: the path one iteration follows when nothing leaves the
loop (a call on it counts as one instruction). 48 bytes are 16 groups:
binary bytes for encoders and decoders alike.

usage: bench/kernel_instruction_counts.py [BUILD] [--list]
BUILD is the ARM build directory (default build/linux-armhf); --list prints
each loop's instructions.
"""
import argparse
import heapq
import re
import subprocess
import sys
from pathlib import Path

OBJDUMP = "arm-linux-gnueabihf-objdump"
BASE64 = "src/base64/CMakeFiles/zrk_base64_codec_objects.dir"
UU = "src/uu/CMakeFiles/zrk_uu_objects.dir"
# A Q-register load or store of a structure lists every other D register:
# {d0,d2,d4} against a D-register form's {d16-d18}.
Q_FORM = r"\{d\d+,d\d+,d\d+"

# (what, object, function name start, marker of the loop, bytes an iteration)
LOOPS = [
    ("Base64 encode, scalar", f"{BASE64}/base64_scalar.cpp.o", "zrk::base64::EncodeGroupsScalar(", r"^ldrb", 3),
    ("Base64 encode, NEON", f"{BASE64}/base64_kernel_neon.cpp.o",
     "zrk::base64::(anonymous namespace)::EncodeSpan(", r"^vld3\.8\s+" + Q_FORM, 48),
    ("Base64 clean decode, scalar", f"{BASE64}/base64_scalar.cpp.o", "zrk::base64::DecodeGroupsScalar(", r"^ldrb", 3),
    ("Base64 clean decode, NEON", f"{BASE64}/base64_kernel_neon.cpp.o",
     "zrk::base64::(anonymous namespace)::DecodeCleanBlocks(", r"^vld4\.8\s+" + Q_FORM, 48),
    # Text with bytes to skip anywhere: a round of the loop that packs each
    # 16 bytes' characters (two steps, 32 text bytes), then the decoding of
    # the packed values (64 a round, 48 bytes).
    ("Base64 scattered pack, NEON", f"{BASE64}/base64_kernel_neon.cpp.o",
     "zrk::base64::(anonymous namespace)::SkipLoopEnd zrk::base64::(anonymous namespace)::DecodeScattered<",
     r"^vpadd", 32),
    ("Base64 scattered values, NEON", f"{BASE64}/base64_kernel_neon.cpp.o",
     "zrk::base64::(anonymous namespace)::StagedValues<", r"^vld4\.8\s+" + Q_FORM, 48),
    ("uu encode, scalar", f"{UU}/uu_kernel_scalar.cpp.o", "zrk::uu::uuEncodeLineScalar(", r"^ldrb", 3),
    ("uu encode, NEON", f"{UU}/uu_kernel_neon.cpp.o",
     "zrk::uu::(anonymous namespace)::EncodeLinesNeon(", r"^vld3\.8", 45),
    # The scalar side is the line reader's own code, not a kernel loop.
    ("uu decode, NEON", f"{UU}/uu_kernel_neon.cpp.o",
     "zrk::uu::(anonymous namespace)::DecodeLinesNeon(", r"^vld4\.8", 45),
]

LINE = re.compile(r"^\s*([0-9a-f]+):\s+(\S+)\s*(.*)$")
FUNCTION = re.compile(r"^[0-9a-f]+ <(.*)>:$")
BRANCH = re.compile(r"^(b|b[a-z]{2}|cbz|cbnz)(\.[nw])?$")


def disassemble(obj):
    """{function name: [(address, mnemonic, operands)]}"""
    out = subprocess.run([OBJDUMP, "-d", "-C", "--no-show-raw-insn", str(obj)], check=True,
                         capture_output=True, text=True).stdout
    functions, current = {}, None
    for line in out.splitlines():
        if (m := FUNCTION.match(line)):
            current = functions.setdefault(m.group(1), [])
        elif current is not None and (m := LINE.match(line)) and not m.group(2).startswith("."):
            current.append((int(m.group(1), 16), m.group(2), m.group(3).split("@")[0].strip()))
    return functions


def branch_target(mnemonic, operands):
    if not BRANCH.match(mnemonic) or mnemonic in ("bl", "bx"):
        return None
    m = re.search(r"\b([0-9a-f]+) <", operands)
    return int(m.group(1), 16) if m else None


def ends_function(mnemonic, operands):
    return mnemonic == "bx" or (mnemonic.startswith(("pop", "ldm")) and "pc" in operands)


def shortest_cycle(code, marker):
    """The instructions of the shortest cycle through the marker's block."""
    addresses = [a for a, _, _ in code]
    leaders = {addresses[0]}
    for k, (a, mnemonic, operands) in enumerate(code):
        target = branch_target(mnemonic, operands)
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
        target = branch_target(mnemonic, operands)
        following = starts[i + 1] if i + 1 < len(starts) else None
        nexts = []
        if target is not None:
            nexts.append(target)
        if not ends_function(mnemonic, operands) and mnemonic not in ("b", "b.n", "b.w") and following:
            nexts.append(following)
        successors[s] = [n for n in nexts if n in blocks]
    # The first block with the marker that a loop goes through (a loop's
    # first round may be peeled off in front of it).
    for home in (s for s in starts if any(re.search(marker, f"{m} {o}") for _, m, o in blocks[s])):
        cycle = cycle_through(blocks, successors, home)
        if cycle is not None:
            return cycle
    raise SystemExit(f"no loop through a block with {marker}")


def cycle_through(blocks, successors, home):
    """The instructions of the shortest cycle from the block at `home` back to it, or None."""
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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default="build/linux-armhf", type=Path)
    parser.add_argument("--list", action="store_true", help="print each loop's instructions")
    args = parser.parse_args()
    counts = {}
    for what, obj, name, marker, step in LOOPS:
        functions = disassemble(args.build / obj)
        matches = [f for f in functions if f.startswith(name)]
        if len(matches) != 1:
            sys.exit(f"{obj}: {len(matches)} functions named {name}...")
        loop = shortest_cycle(functions[matches[0]], marker)
        counts[what] = len(loop) * 48 / step
        print(f"{what:30} {len(loop):4} instructions per {step:2} bytes = {counts[what]:6.1f} per 48 bytes")
        if args.list:
            for a, m, o in loop:
                print(f"    {a:6x}  {m} {o}")
    print()
    for kind in ("Base64 encode", "Base64 clean decode", "uu encode"):
        print(f"{kind:30} NEON / scalar: {counts[kind + ', NEON'] / counts[kind + ', scalar']:.3f}")
    # Per 64 text bytes that are all characters, the densest case for the
    # values' share; each byte to skip saves its share of the values and
    # costs the scalar step more.
    # (The pack counts per 48 text bytes, the values and the scalar kernel
    # per 48 bytes decoded, which 64 characters make.)
    scattered = counts["Base64 scattered pack, NEON"] * 64 / 48 + counts["Base64 scattered values, NEON"]
    scalar = counts["Base64 clean decode, scalar"]
    print(f"{'Base64 scattered decode':30} NEON {scattered:.0f} per 64 text bytes, the scalar kernel's "
          f"clean groups {scalar:.0f}: {scattered / scalar:.3f}")


if __name__ == "__main__":
    main()
