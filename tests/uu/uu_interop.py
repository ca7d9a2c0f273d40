#!/usr/bin/env python3
"""The uu codec against tools written elsewhere: GNU sharutils' uuencode and
uudecode, and Python's binascii.

usage: uu_interop.py [EMULATOR...] UU_CODEC_TOOL
(EMULATOR: the one that runs the tool, as qemu-arm runs the ARM build's)
"""
import binascii
import os
import random
import stat
import subprocess
import sys
import tempfile

TOOL = sys.argv[1:]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


def our_encode(data, name, mode):
    return subprocess.run([*TOOL, "encode", str(mode), name], input=data,
                          stdout=subprocess.PIPE, check=True).stdout


def our_decode(text, workdir):
    path = os.path.join(workdir, "decoded.bin")
    report = subprocess.run([*TOOL, "decode", path], input=text, stdout=subprocess.PIPE,
                            check=True).stdout.split()
    with open(path, "rb") as f:
        data = f.read()
    name = bytes.fromhex(report[2].decode()) if len(report) > 2 else b""
    return report[0] == b"1", data, name, int(report[1])


rng = random.Random(20210600)
SIZES = [0, 1, 2, 3, 4, 44, 45, 46, 89, 90, 91, 1000, 65537]
# GNU keeps only the mode's low nine bits, and refuses a header without a
# name, so these cases carry names and modes up to 0777.
NAMES = ["cat.txt", "a", "data.bin", "caf\u00e9.txt"]
MODES = [0o644, 0o755, 0o600, 0o777, 0o400]


def payload(size):
    return bytes(rng.getrandbits(8) for _ in range(size))


with tempfile.TemporaryDirectory() as work:
    os.umask(0)

    # GNU uudecode takes our text: the bytes, and the file's name and mode.
    for i, size in enumerate(SIZES):
        data = payload(size)
        name, mode = NAMES[i % len(NAMES)], MODES[i % len(MODES)]
        text = our_encode(data, name, mode)
        piped = subprocess.run(["uudecode", "-o", "-"], input=text, stdout=subprocess.PIPE)
        check(piped.returncode == 0 and piped.stdout == data, f"GNU uudecode -o - of our {size} bytes")
        target = os.path.join(work, f"gnu{i}")
        os.mkdir(target)
        subprocess.run(["uudecode"], input=text, cwd=target, check=True)
        written = os.path.join(target, name)
        check(os.path.exists(written), f"GNU uudecode names the file {name!r}")
        if os.path.exists(written):
            with open(written, "rb") as f:
                check(f.read() == data, f"GNU uudecode file bytes, {size} bytes")
            check(stat.S_IMODE(os.stat(written).st_mode) == mode, f"GNU uudecode file mode {mode:o}")

    # Our reader takes GNU uuencode's text: bytes, mode and name.
    for i, size in enumerate(SIZES):
        data = payload(size)
        name, mode = NAMES[i % len(NAMES)], MODES[(i + 1) % len(MODES)]
        source = os.path.join(work, f"source{i}")
        with open(source, "wb") as f:
            f.write(data)
        os.chmod(source, mode)
        text = subprocess.run(["uuencode", source, name], stdout=subprocess.PIPE, check=True).stdout
        complete, decoded, decoded_name, decoded_mode = our_decode(text, work)
        check(complete and decoded == data, f"our decode of GNU uuencode, {size} bytes")
        check(decoded_name == name.encode(), f"our decode of GNU uuencode names {name!r}")
        check(decoded_mode == mode, f"our decode of GNU uuencode, mode {mode:o} (got {decoded_mode:o})")

        # GNU's base64 form is not a uuencoded block.
        text = subprocess.run(["uuencode", "-m", source, name], stdout=subprocess.PIPE, check=True).stdout
        check(our_decode(text, work) == (False, b"", b"", 0), f"begin-base64 is no block, {size} bytes")

    # Python's encoder writes the same body lines, one per 45 bytes.
    for size in SIZES:
        data = payload(size)
        lines = our_encode(data, "x", 0o644).split(b"\n")
        body = b"".join(line + b"\n" for line in lines[1:-3])
        expected = b"".join(binascii.b2a_uu(data[i:i + 45], backtick=True) for i in range(0, size, 45))
        check(body == expected, f"body lines equal binascii.b2a_uu for {size} bytes")
        check(lines[-3:] == [b"`", b"end", b""], f"zero-length and end lines for {size} bytes")

        # Python's blanks for the value 0 read as backquotes do.
        blanks = b"".join(binascii.b2a_uu(data[i:i + 45]) for i in range(0, size, 45))
        text = b"begin 644 x\r\n" + blanks.replace(b"\n", b"\r\n") + b" \r\nend\r\n"
        check(our_decode(text, work) == (True, data, b"x", 0o644), f"our decode of blank-padded lines, {size} bytes")

print(f"{len(failures)} failures")
sys.exit(1 if failures else 0)
