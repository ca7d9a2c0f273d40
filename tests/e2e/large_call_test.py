#!/usr/bin/env python3
"""A 600 MiB EncodeBase64ZRK through plugin-host call and the built
library: the input string, the plug-in's working block and the result,
about 2.2 GB at once, which only a 32-bit host with more than 2 GiB of
addresses has room for (large-address-aware under Windows). The input is a
3 MiB pattern repeated, so the result is its text repeated, compared as it
streams out.

usage: large_call_test.py [--emulator RUNNER] PLUGIN_HOST LIBRARY
"""
import argparse
import base64
import os
import subprocess
import sys
import tempfile

PIECE = bytes((i * 7919) >> 5 & 0xFF for i in range(3 << 20))  # a multiple of 3: whole groups
PIECES = 200  # 600 MiB


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--emulator", help="what runs PLUGIN_HOST (wine for the Windows build)")
    parser.add_argument("plugin_host")
    parser.add_argument("library")
    args = parser.parse_args()
    runner = [os.path.abspath(args.emulator)] if args.emulator else []
    host, library = os.path.abspath(args.plugin_host), os.path.abspath(args.library)
    text = base64.b64encode(PIECE)
    failures = []
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "input.bin"), "wb") as f:
            for _ in range(PIECES):
                f.write(PIECE)
        call = subprocess.Popen(runner + [host, "call", library, "EncodeBase64ZRK", "@input.bin"], cwd=work,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        for piece in range(PIECES + 1):
            got = call.stdout.read(len(text))
            wanted = text if piece < PIECES else b""
            if got != wanted:
                failures.append("the result's piece %d of %d differs (%d bytes, expected %d)"
                                % (piece, PIECES, len(got), len(wanted)))
                break
        call.stdout.close()
        status_line = call.stderr.read().replace(b"\r\n", b"\n")
        status = call.wait()
    wanted_line = b"result: %d bytes, encoding 0x00000600\n" % (len(text) * PIECES)
    if status_line != wanted_line:
        failures.append("standard error is %r, expected %r" % (status_line[:300], wanted_line))
    if status != 0:
        failures.append("exit status %d, expected 0" % status)
    for failure in failures:
        print(failure)
    print("EncodeBase64ZRK of %d MiB: %s" % (len(PIECE) * PIECES >> 20, "failed" if failures else "passed"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
