#!/usr/bin/env python3
"""plugin-host as people use it: one row per command line, checking the
exact bytes on standard output, the exact standard error (the status line
last), the exit status and any file written.

usage: plugin_host_cli_test.py [--emulator RUNNER] PLUGIN_HOST LIBRARY
"""
import base64
import concurrent.futures
import os
import subprocess
import sys
import tempfile

OK, FAILED, USAGE, RAISED = 0, 1, 2, 3


def broken(data, width, brk):
    """The encoder's line breaking: brk after every complete line."""
    text = base64.b64encode(data)
    lines = [text[i:i + width] for i in range(0, len(text), width)]
    return b"".join(line + brk if len(line) == width else line for line in lines)


class PerSystem:
    """An expectation that differs between the Linux host and the Windows
    one (under wine)."""

    def __init__(self, linux, windows):
        self.linux, self.windows = linux, windows


DIRECTORY = object()  # in a row's files: make a directory of that name

SAMPLE = bytes(range(256)) * 3  # 768 bytes, every value
LARGE = bytes((i * 7919) >> 5 & 0xFF for i in range(3 << 20))

# name, arguments, standard input, files to create, expected standard
# output, expected standard error, exit status, files expected afterwards
CASES = [
    ("encode literal", ["EncodeBase64ZRK", "abc"], None, {}, b"YWJj",
     b"result: 4 bytes, encoding 0x00000600\n", OK, {}),
    ("nil result", ["DecodeBase64ZRK", ""], None, {}, b"", b"result: nil\n", OK, {}),
    ("one byte, not 7-bit", ["DecodeBase64ZRK", "/w=="], None, {}, b"\xff",
     b"result: 1 byte, encoding 0x0000FFFF\n", OK, {}),
    ("@FILE with line breaks", ["EncodeBase64ZRK", "@sample.bin", "76", "\r\n"], None,
     {"sample.bin": SAMPLE}, broken(SAMPLE, 76, b"\r\n"),
     b"result: %d bytes, encoding 0x00000600\n" % len(broken(SAMPLE, 76, b"\r\n")), OK, {}),
    ("- reads standard input", ["DecodeBase64ZRK", "-"], base64.b64encode(SAMPLE), {}, SAMPLE,
     b"result: 768 bytes, encoding 0x0000FFFF\n", OK, {}),
    ("- of several MiB, read in growing steps", ["DecodeBase64ZRK", "-"], base64.b64encode(LARGE), {}, LARGE,
     b"result: %d bytes, encoding 0x0000FFFF\n" % len(LARGE), OK, {}),
    ("@FILE of no bytes", ["EncodeBase64ZRK", "@empty.bin"], None, {"empty.bin": b""}, b"", b"result: nil\n", OK,
     {}),
    ("--out writes the file, not standard output", ["EncodeBase64URLZRK", "???>>", "--out", "out.txt"],
     None, {}, b"", b"result: 7 bytes, encoding 0x00000600\n", OK, {"out.txt": b"Pz8_Pj4"}),
    ("--out of nil empties the file", ["DecodeBase64ZRK", "", "--out", "old.txt"], None,
     {"old.txt": b"stale"}, b"", b"result: nil\n", OK, {"old.txt": b""}),
    ("by-reference values before the status line",
     ["uuDecodeZRK", "begin 644 f\n#86)C\n`\nend\n", "", "0"], None, {}, b"abc",
     b"name: f\nmode: 420\nresult: 3 bytes, encoding 0x00000600\n", OK, {}),
    # The name's byte 0xE9 needs the host's UTF-8, which it lacks (a file
    # carries the byte: wine does not pass it on a command line).
    ("the method raised", ["uuEncodeZRK", "abc", "@name.txt", "420", "--missing", "PluginGetStringData"],
     None, {"name.txt": b"n\xe9"}, b"",
     b'result: nil; raised RuntimeException "C++ Exception: the file name has no UTF-8 text" error 0\n',
     RAISED, {}),
    # Strings of more than N bytes get no memory during the call: the
    # 3-byte result fails, the 1-byte name is made; with 0 even the
    # exception's message has none.
    ("--no-memory-above: only the result fails", ["uuDecodeZRK", "begin 644 f\n#86)C\n`\n", "", "0",
                                                  "--no-memory-above", "2"], None, {}, b"",
     b"name: f\nmode: 420\nresult: nil; host had no memory for 3 bytes in REALBuildStringWithEncoding\n", OK, {}),
    ("--no-memory-above 0: no string at all", ["uuEncodeZRK", "abc", "@name.txt", "420", "--no-memory-above", "0"],
     None, {"name.txt": b"n\xe9"}, b"",
     b'result: nil; raised RuntimeException "" error 0; host had no memory for 2 bytes in '
     b'REALBuildStringWithEncoding (2 failures)\n', RAISED, {}),
    ("--no-memory-above needs a number", ["EncodeBase64ZRK", "abc", "--no-memory-above", "-1"], None, {}, b"",
     b'plugin-host call: --no-memory-above needs a number of bytes, not "-1"\n', USAGE, {}),
    ("--no-memory-above needs a digit", ["EncodeBase64ZRK", "abc", "--no-memory-above", ""], None, {}, b"",
     b'plugin-host call: --no-memory-above needs a number of bytes, not ""\n', USAGE, {}),
    ("-- ends the options", ["EncodeBase64ZRK", "--", "--x"], None, {}, b"LS14",
     b"result: 4 bytes, encoding 0x00000600\n", OK, {}),
    ("-- ends the names of --missing", ["EncodeBase64ZRK", "--missing", "PluginGetStringData", "--", "abc"], None,
     {}, b"YWJj", b"result: 4 bytes, encoding 0x00000600\n", OK, {}),
    ("-- is not an option's value", ["EncodeBase64ZRK", "abc", "--out", "--", "76"], None, {}, b"",
     b"plugin-host call: --out needs FILE\n", USAGE, {}),
    ("class method with events", ["Base64ZRK.EncodeBase64", "ABC", "76", "", "--events"], None, {}, b"QUJD",
     b"Start\nWorking 0.0000\nFinished canceled=false\nresult: 4 bytes, encoding 0x00000600\n", OK, {}),
    ("unknown option", ["EncodeBase64ZRK", "abc", "--bogus"], None, {}, b"",
     b"plugin-host call: unknown option --bogus\n", USAGE, {}),
    ("option without its value", ["EncodeBase64ZRK", "abc", "--out"], None, {}, b"",
     b"plugin-host call: --out needs FILE\n", USAGE, {}),
    ("bad host version", ["EncodeBase64ZRK", "abc", "--host-version", "new"], None, {}, b"",
     b'plugin-host call: --host-version needs a number, not "new"\n', USAGE, {}),
    ("bad integer", ["EncodeBase64ZRK", "abc", "x"], None, {}, b"",
     b'plugin-host call: breakposition needs an integer, not "x"\n', USAGE, {}),
    ("one argument too many", ["DecodeBase64ZRK", "QUJD", "more"], None, {}, b"",
     b'plugin-host call: DecodeBase64ZRK takes 1 argument; "more" is one too many\n', USAGE, {}),
    ("unreadable file", ["EncodeBase64ZRK", "@absent.bin"], None, {}, b"",
     b"plugin-host call: cannot read absent.bin\n", USAGE, {}),
    # A directory opens on Linux but gives no bytes: an input that failed,
    # not bad usage. Windows does not open a directory as a file at all.
    ("@DIR opens but cannot be read", ["EncodeBase64ZRK", "@dir"], None, {"dir": DIRECTORY}, b"",
     PerSystem(b"plugin-host call: cannot read dir: read error\n", b"plugin-host call: cannot read dir\n"),
     PerSystem(FAILED, USAGE), {}),
    ("method not registered", ["NoSuchZRK", "abc"], None, {}, b"",
     b"plugin-host call: no registered method NoSuchZRK\n", USAGE, {}),
    ("--yield on a global method", ["EncodeBase64ZRK", "abc", "--yield"], None, {}, b"",
     b"plugin-host call: --yield is for a class method (Class.Method)\n", USAGE, {}),
    ("result cannot be written", ["EncodeBase64ZRK", "abc", "--out", "no-such-dir/out.txt"], None, {}, b"",
     b"result: 4 bytes, encoding 0x00000600\nplugin-host call: cannot write no-such-dir/out.txt\n", FAILED, {}),
]

# Rows without the library in front: (name, arguments, stderr, status).
USAGE_CASES = [
    ("no command", [], b"plugin-host: needs a command (info, call); see plugin-host --help\n", USAGE),
    ("unknown command", ["frob"], b"plugin-host: unknown command frob; see plugin-host --help\n", USAGE),
    ("call without a library", ["call"], b"plugin-host call: needs a library and a method\n", USAGE),
    ("info with two libraries", ["info", "a.so", "b.so"],
     b'plugin-host info: takes one library, not also "b.so"\n', USAGE),
]

OPTIONS = {
    "call": ["--out FILE", "--events", "--yield", "--no-memory-above N", "--host-version V", "--runtime",
             "--missing NAME...", "--help", "--"],
    "info": ["--host-version V", "--runtime", "--missing NAME...", "--help", "--"],
}


def main():
    args = sys.argv[1:]
    runner = []
    if args[:1] == ["--emulator"]:
        runner, args = [os.path.abspath(args[1])], args[2:]
    host, library = (os.path.abspath(a) for a in args)
    windows = host.lower().endswith(".exe")
    failures = []

    def run(arguments, stdin, cwd):
        command = runner + [host] + arguments
        done = subprocess.run(command, input=stdin or b"", capture_output=True, cwd=cwd, timeout=120)
        return done.stdout, done.stderr.replace(b"\r\n", b"\n") if runner else done.stderr, done.returncode

    def expect(name, what, got, wanted, into=failures):
        if got != wanted:
            shown = [v[:300] if isinstance(v, bytes) else v for v in (got, wanted)]
            into.append("%s: %s is %r, expected %r" % (name, what, shown[0], shown[1]))

    def on_this_system(value):
        if isinstance(value, PerSystem):
            return value.windows if windows else value.linux
        return value

    def check_call(case):
        name, arguments, stdin, files, out, err, status, after = (on_this_system(v) for v in case)
        found = []
        with tempfile.TemporaryDirectory() as work:
            for file, data in files.items():
                if data is DIRECTORY:
                    os.mkdir(os.path.join(work, file))
                    continue
                with open(os.path.join(work, file), "wb") as f:
                    f.write(data)
            got_out, got_err, got_status = run(["call", library] + arguments, stdin, work)
            expect(name, "standard output", got_out, out, found)
            expect(name, "standard error", got_err, err, found)
            expect(name, "exit status", got_status, status, found)
            for file, data in after.items():
                path = os.path.join(work, file)
                written = open(path, "rb").read() if os.path.exists(path) else "no file"
                expect(name, file, written, data, found)
        return found

    def check_usage(case):
        name, arguments, err, status = case
        found = []
        with tempfile.TemporaryDirectory() as work:
            got_out, got_err, got_status = run(arguments, None, work)
            expect(name, "standard error", got_err, err, found)
            expect(name, "exit status", got_status, status, found)
        return found

    # A few at a time: each run under wine costs seconds of start-up.
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        for found in pool.map(check_call, CASES):
            failures.extend(found)
        for found in pool.map(check_usage, USAGE_CASES):
            failures.extend(found)

    with tempfile.TemporaryDirectory() as work:
        got_out, got_err, got_status = run(["call", os.path.join(work, "absent.so"), "EncodeBase64ZRK"], None, work)
        expect("library cannot be loaded", "exit status", got_status, FAILED)
        if not got_err.startswith(b"plugin-host call: cannot load ") or got_err.count(b"\n") != 1:
            failures.append("library cannot be loaded: standard error is %r" % got_err)

        # Every option the parser accepts is in the help, the overview's too.
        overview, _, overview_status = run(["--help"], None, work)
        expect("plugin-host --help", "exit status", overview_status, OK)
        for command, options in OPTIONS.items():
            text, _, help_status = run([command, "--help"], None, work)
            expect(command + " --help", "exit status", help_status, OK)
            for option in options:
                for source, where in ((text, command + " --help"), (overview, "plugin-host --help")):
                    if ("  " + option + " ").encode() not in source:
                        failures.append("%s does not describe %s" % (where, option))

    for failure in failures:
        print(failure)
    print("%d cases, %d failures" % (len(CASES) + len(USAGE_CASES) + 1, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
