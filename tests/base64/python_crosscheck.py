#!/usr/bin/env python3
"""Cross-checks the codec against Python's base64 and binascii modules.

Usage: python_crosscheck.py [--fewer-lengths] [EMULATOR...] PATH_TO_base64_pipe
(EMULATOR: the one that runs the pipe, as qemu-arm runs the ARM build's;
--fewer-lengths: a third of the short lengths and 5 random ones instead of
25, for a pipe whose every start costs an emulator's)
"""
import base64
import binascii
import random
import subprocess
import sys

FEWER = sys.argv[1:2] == ["--fewer-lengths"]
PIPE = sys.argv[2:] if FEWER else sys.argv[1:]
failures = 0


def run(mode, data, *args):
    done = subprocess.run([*PIPE, mode, *map(str, args)], input=data,
                          stdout=subprocess.PIPE, check=True)
    return done.stdout


def expect(what, got, wanted):
    global failures
    if got != wanted:
        failures += 1
        print(f"FAIL {what}: got {got[:80]!r}, wanted {wanted[:80]!r}")


rng = random.Random(4648)
lengths = (list(range(0, 70, 3 if FEWER else 1)) + [rng.randrange(70, 5000) for _ in range(5 if FEWER else 25)]
           + [57 * 40, 100000])
for n in lengths:
    data = bytes(rng.randrange(256) for _ in range(n))
    standard = base64.b64encode(data)
    expect(f"encode {n}", run("encode", data), standard)
    expect(f"encode-url {n}", run("encode-url", data),
           base64.urlsafe_b64encode(data).rstrip(b"="))
    # Python's MIME lines: 76 characters, "\n" after every line, the
    # short last one too, where ours has none (a line is 19 groups).
    mime = base64.encodebytes(data)
    ours = run("encode", data, 76, "\n")
    if n > 0 and ((n + 2) // 3) % 19 != 0:
        ours += b"\n"
    expect(f"encode lines {n}", ours, mime)
    # The non-strict binascii decoder on valid padded text, plain and in lines.
    for text in (standard, mime):
        wanted = binascii.a2b_base64(text)
        expect(f"a2b_base64 agrees {n}", wanted, data)
        expect(f"decode {n}", run("decode", text), wanted)
    expect(f"decode-url {n}", run("decode-url", base64.urlsafe_b64encode(data).rstrip(b"=")), data)

print(f"{len(lengths)} inputs, {failures} failures")
sys.exit(1 if failures else 0)
