#!/usr/bin/env python3
"""Keeps docs/reference.md, and the documents given with --also (the guide,
the README), true to the built library.

1. Every declaration that plugin-host info prints (methods, events and
   properties, on a host that gathers the global methods into a module and
   on one that registers them one by one) stands in the reference verbatim.
2. Every example table of the reference (a table whose first column is
   "Xojo call") is run through plugin-host call, and the result, and where
   the table has them the encoding, the by-reference values and the
   events, must be exactly what the table says, with nothing raised. A
   row with a "When" cell runs a second time in the situation it names,
   which plugin-host makes with the options HOST_CONDITIONS gives; there
   the result must be the "Then" cell, the events (where the table has
   them) those of the first run, and the call must raise the "Raises"
   cell's host exception (CLASS "MESSAGE"), or nothing when that cell is
   empty. At least one row must raise. A "Yield" among the events turns
   the instance's Yield property on and stands where the plug-in yields.
3. CHANGELOG.md names the project's version in its newest entry, every
   entry carries a version and a date, newest first, and the reference
   links it.

The cells are Xojo expressions of a small kind: string literals, integer
literals (also &h, &o, &b), Chr and ChrB, EndOfLine.Windows/Unix/Macintosh,
the reference's own Repeat(text, count), joined with +.

Lines of the reference's xojo code blocks that end in "// gives RESULT"
are run in the same way, and the version it states must be the build's.
The example tables and code lines of every --also document run the same
way, and their xojo code is held to the classic API as the reference's is.

usage: check_reference.py REFERENCE LIBRARY --version 21.6 --changelog CHANGELOG.md [--also DOC]... -- HOST_COMMAND...
       check_reference.py --only-classic-api REFERENCE
HOST_COMMAND is plugin-host (under wine for the Windows build). With
--only-classic-api only the xojo code's API 2.0 names are looked for (the
check's own fixture).
"""
import argparse
import hashlib
import os
import re
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

HOST_VERSIONS = ["2021.03", "2012.0"]  # module with Debugging; methods one by one
DECLARATION_LINES = [
    re.compile(r"^\s*method (.+) flags 0x[0-9A-Fa-f]+$"),
    re.compile(r"^\s*event (.+) id \d+$"),
    re.compile(r"^\s*property (\S+ as \S+) flags "),
]
# What each uuDecodeZRK row starts from; the reference says so in these words.
BYREF_START = {"name": b"unchanged", "mode": -1}
BYREF_START_TEXT = ['Dim name As String = "unchanged"', "Dim mode As Integer = -1"]
# The situations a "When" cell may name, as plugin-host makes them: the
# host answers the plug-in's request with nothing, as a host that cannot.
HOST_CONDITIONS = {
    "Xojo cannot convert the name to UTF-8": ["--missing", "PluginGetStringData"],
}
# The situations of memory: the host has no memory for strings larger than
# a limit made from the row, so that the string named fails and every
# smaller one is made. Each gives (limit, the size of the first string the
# host must have had no memory for, None for any) from the row's call and
# its first run.
def _utf8_of_name(arguments, first):
    """uuEncodeZRK's name as Xojo's UTF-8 data: bytes of 128 and above of
    a name with no encoding are read as Windows-1252, as the plug-in
    declares them. The host's UTF-8 data carries a zero byte after the text."""
    name = arguments[1]
    utf8 = name if max(name, default=0) < 0x80 else name.decode("cp1252").encode("utf-8")
    return len(utf8), len(utf8) + 1


MEMORY_CONDITIONS = {
    "Xojo has no memory for the result string": lambda arguments, first: (len(first["result"]) - 1,
                                                                          len(first["result"])),
    "Xojo has no memory for the name's string": lambda arguments, first: (len(first["name"]) - 1,
                                                                          len(first["name"])),
    "Xojo has no memory for the name's UTF-8 text": _utf8_of_name,
    "Xojo has no memory for any new string": lambda arguments, first: (0, None),
}
HOST_NO_MEMORY = re.compile(r"; host had no memory for (\d+) bytes in \w+")
# Names of the API 2.0 (Xojo 2019r2 on) that the reference's xojo code may
# not use: the IDEs that load the plug-in are older. The reference's table
# of equivalents gives them beside their classic forms.
API2_ONLY = re.compile(r"\b(Var|AddUserInterfaceUpdate|UserInterfaceUpdate|DesktopProgressBar|MaximumValue|EndOfFile|"
                       r"BinaryStream\.(?:Create|Open)|IndexOf|Pressed|RunModes?|Middle|\w+\.Start)\b")
# The text of the reference's SafeFileName function (its lines with the
# blanks at their ends dropped), which safe_file_name transcribes.
SAFE_FILE_NAME_DIGEST = "9e0779bee496a7d1"
DEVICE_NAMES = {"CON", "PRN", "AUX", "NUL"} | {f"{kind}{n}" for kind in ("COM", "LPT") for n in range(1, 10)}
CHANGELOG_ENTRY = re.compile(r"^## (?P<version>\d+(?:\.\d+)+) [-\u2013\u2014] (?P<date>\d{4}-\d{2}-\d{2})$")
RAISED_STATUS = 3  # plugin-host call: the method raised a host exception
RAISES = re.compile(r'(?P<class>\w+) "(?P<message>.*)"')
GIVES = re.compile(r"^.*?=\s*(?P<call>[A-Za-z][\w.]*\(.*\))\s*//\s*gives\s+(?P<result>.+?)\s*$")
ENCODINGS = {"Encodings.ASCII": 0x00000600, "Encodings.UTF8": 0x08000100, "Nil": 0x0000FFFF}
CONSTANTS = {"EndOfLine.Windows": b"\r\n", "EndOfLine.Unix": b"\n", "EndOfLine.Macintosh": b"\r"}
TOKEN = re.compile(r'\s*(?:(?P<string>"(?:[^"]|"")*")|(?P<number>-?\d+|&[hH][0-9A-Fa-f]+|&[oO][0-7]+|&[bB][01]+)'
                   r"|(?P<name>[A-Za-z_][A-Za-z0-9_.]*)|(?P<punct>[(),+]))")


class Expression:
    """A parser of one cell's Xojo expression into bytes or an integer."""

    def __init__(self, text):
        self.text = text
        self.tokens = []
        at = 0
        while at < len(text.rstrip()):
            match = TOKEN.match(text, at)
            if not match:
                raise ValueError(f"cannot read {text[at:]!r} in {text!r}")
            kind = match.lastgroup
            self.tokens.append((kind, match.group(kind)))
            at = match.end()
        self.at = 0

    def peek(self):
        return self.tokens[self.at] if self.at < len(self.tokens) else (None, None)

    def take(self, value=None):
        token = self.peek()
        if token[0] is None or (value is not None and token[1] != value):
            raise ValueError(f"expected {value or 'more'} in {self.text!r}")
        self.at += 1
        return token

    def done(self):
        if self.at != len(self.tokens):
            raise ValueError(f"left over in {self.text!r}: {self.tokens[self.at:]}")

    def call(self):
        """NAME(expression, ...): the name and the argument values (variables as names)."""
        _, name = self.take()
        self.take("(")
        arguments = []
        while self.peek()[1] != ")":
            arguments.append(self.expression(variables=True))
            if self.peek()[1] == ",":
                self.take(",")
        self.take(")")
        self.done()
        return name, arguments

    def expression(self, variables=False):
        value = self.term(variables)
        while self.peek()[1] == "+":
            self.take("+")
            right = self.term(variables)
            if not isinstance(value, bytes) or not isinstance(right, bytes):
                raise ValueError(f"+ joins strings only, in {self.text!r}")
            value += right
        return value

    def term(self, variables):
        kind, token = self.take()
        if kind == "string":
            return token[1:-1].replace('""', '"').encode("utf-8")
        if kind == "number":
            if token.startswith("&"):
                return int(token[2:], {"h": 16, "o": 8, "b": 2}[token[1].lower()])
            return int(token)
        if kind == "name" and token in CONSTANTS:
            return CONSTANTS[token]
        if kind == "name" and variables and token in BYREF_START:
            return ("variable", token)
        if kind == "name" and token in ("Chr", "ChrB", "Repeat"):
            self.take("(")
            arguments = [self.expression()]
            while self.peek()[1] == ",":
                self.take(",")
                arguments.append(self.expression())
            self.take(")")
            return self.function(token, arguments)
        raise ValueError(f"unknown {token!r} in {self.text!r}")

    def function(self, name, arguments):
        if name == "Repeat":
            text, count = arguments
            return text * count
        (code,) = arguments
        if name == "Chr" and not 0 <= code < 0x80:
            raise ValueError(f"Chr({code}) is not one byte; write ChrB, in {self.text!r}")
        if not 0 <= code <= 0xFF:
            raise ValueError(f"ChrB({code}) is not a byte, in {self.text!r}")
        return bytes([code])


def value_of(cell):
    parser = Expression(cell)
    value = parser.expression()
    parser.done()
    return value


def code_of(cell):
    """The text of a cell that is one code span."""
    cell = cell.strip()
    if not (cell.startswith("`") and cell.endswith("`")):
        raise ValueError(f"cell {cell!r} is not a code span")
    return cell.strip("`").strip()


def example_tables(markdown):
    """Every table whose first header cell is "Xojo call": (line number, {column: cell}) per row."""
    rows = []
    header = None
    for number, line in enumerate(markdown.splitlines(), 1):
        if not line.startswith("|"):
            header = None
            continue
        cells = [cell.strip() for cell in re.split(r"(?<!\\)\|", line.strip())[1:-1]]
        cells = [cell.replace("\\|", "|") for cell in cells]
        if header is None:
            header = cells if cells and cells[0] == "Xojo call" else []
        elif header and not set(line) <= set("|-: "):
            rows.append((number, dict(zip(header, cells))))
    return rows


def code_examples(markdown):
    """Lines of the xojo code blocks that state their result, such as
    `Dim text As String = EncodeBase64ZRK("ABC")  // gives "QUJD"`, as rows."""
    rows = []
    in_xojo = False
    for number, line in enumerate(markdown.splitlines(), 1):
        if line.startswith("```"):
            in_xojo = line.strip() == "```xojo" if not in_xojo else False
            continue
        match = GIVES.match(line) if in_xojo else None
        if match:
            rows.append((number, {"Xojo call": f"`{match.group('call')}`", "Result": f"`{match.group('result')}`"}))
        elif in_xojo and "// gives" in line:
            rows.append((number, {"Xojo call": "`unreadable`", "Result": "``"}))
    return rows


def run_host(host_command, arguments, cwd):
    """Status, standard output, standard error as lines of text, and
    standard error as bytes (by-reference strings are compared byte for byte)."""
    run = subprocess.run([*host_command, *arguments], capture_output=True, cwd=cwd)
    raw = run.stderr.replace(b"\r\n", b"\n")
    return run.returncode, run.stdout, raw.decode("utf-8", "replace").splitlines(), raw.split(b"\n")


def check_declarations(markdown, host_command, library, failures):
    for version in HOST_VERSIONS:
        status, out, err, _ = run_host(host_command, ["info", str(library), "--host-version", version], None)
        if status != 0:
            failures.append(f"plugin-host info --host-version {version}: status {status}: {err}")
            continue
        found = 0
        for line in out.replace(b"\r\n", b"\n").decode().splitlines():
            for pattern in DECLARATION_LINES:
                match = pattern.match(line)
                if match:
                    found += 1
                    if match.group(1) not in markdown:
                        failures.append(f"host {version}: the reference lacks the declaration {match.group(1)!r}")
        if found < 11:
            failures.append(f"host {version}: only {found} declarations read from plugin-host info")


EVENT_NAMES = ("Start", "Yield", "Working", "Finished")


def expected_events(cell):
    events = []
    for item in (part.strip() for part in code_of(cell).split(",")):
        match = re.fullmatch(r"(Start|Yield|Working|Finished)(?:\((.*)\))?", item)
        if not match:
            raise ValueError(f"unknown event {item!r}")
        events.append((match.group(1), match.group(2)))
    return events


def events_match(expected, printed):
    """The table's events against plugin-host's "Start", "Yield", "Working 0.4800",
    "Finished canceled=false" lines; a Working value matches when it rounds
    to the digits the table gives."""
    if len(expected) != len(printed):
        return False
    for (name, argument), line in zip(expected, printed):
        parts = line.split(" ", 1)
        if parts[0] != name:
            return False
        if name == "Working":
            digits = len(argument.split(".")[1]) if "." in argument else 0
            if round(float(parts[1]), digits) != float(argument):
                return False
        if name == "Finished" and parts[1] != f"canceled={argument.lower()}":
            return False
    return True


def host_quoted(message):
    """MESSAGE as plugin-host's status line writes it."""
    out = []
    for character in message:
        if character in '\\"':
            out.append("\\" + character)
        elif ord(character) < 0x20 or ord(character) == 0x7F:
            out.append(f"\\x{ord(character):02X}")
        else:
            out.append(character)
    return "".join(out)


def raised_status(cell):
    """The text the status line ends with for a Raises cell; None for an empty one."""
    if not cell.strip():
        return None
    match = RAISES.fullmatch(code_of(cell))
    if not match:
        raise ValueError(f'Raises cell {cell!r} is not CLASS "MESSAGE"')
    return f'; raised {match.group("class")} "{host_quoted(match.group("message"))}" error 0'


def host_arguments(name, arguments, scratch):
    """plugin-host call's method and argument words for a Xojo call."""
    is_class_method = name.startswith("b.")
    words = ["Base64ZRK." + name[2:] if is_class_method else name]
    for index, argument in enumerate(arguments):
        if isinstance(argument, tuple):
            argument = BYREF_START[argument[1]]
        if isinstance(argument, int):
            words.append(str(argument))
        else:
            # Every string goes through a file: command lines do not carry
            # every byte (and wine rewrites the ones above 0x7F).
            file = Path(scratch) / f"argument{index}.bin"
            file.write_bytes(argument)
            words.append("@" + file.name)
    return words


def check_run(where, shown, row, command, expected, encoding, raises, host_command, scratch, failures):
    """One plugin-host call: its result, encoding (a cell or None), raised
    exception and events; standard error as bytes, None when the call failed."""
    events = expected_events(row["Events"]) if row.get("Events") else None
    if events is not None:
        command = [*command, "--events"] + (["--yield"] if ("Yield", None) in events else [])
    status, out, err, raw_err = run_host(host_command, command, scratch)
    if status != (RAISED_STATUS if raises else 0):
        failures.append(f"{where}: {shown}plugin-host status {status}: {err}")
        return
    if out != expected:
        failures.append(f"{where}: {shown}gives {out!r}, the reference says {expected!r}")
    status_lines = [line for line in err if line.startswith("result: ")]
    if status_lines:
        said = status_lines[-1]
        if expected == b"" and said.split(";", 1)[0] != "result: nil":
            failures.append(f"{where}: {shown}the reference says nil, plugin-host says {said!r}")
        if encoding:
            identifier = ENCODINGS[code_of(encoding)]
            if f"encoding 0x{identifier:08X}" not in said:
                failures.append(f"{where}: {shown}encoding {code_of(encoding)}, plugin-host says {said!r}")
        if raises is None and "raised" in said:
            failures.append(f"{where}: {shown}raised what the reference does not say: {said!r}")
        if raises is not None and (said.count("; raised ") != 1 or raises not in said):
            failures.append(f"{where}: {shown}the reference says {raises[2:]!r}, plugin-host says {said!r}")
    elif encoding or raises is not None:
        failures.append(f"{where}: {shown}plugin-host printed no result line to check on")
    if events is not None:
        printed = [line for line in err if line.split(" ")[0] in EVENT_NAMES]
        if not events_match(events, printed):
            failures.append(f"{where}: {shown}events {printed}, the reference says {code_of(row['Events'])}")
    return raw_err


def check_byref(where, shown, row, columns, raw_err, failures):
    """The by-reference values plugin-host printed against the row's cells
    (columns: {variable: column})."""
    for variable, column in columns.items():
        if column in row and raw_err is not None:
            value = value_of(code_of(row[column]))
            printed = f"{variable}: ".encode() + (str(value).encode() if isinstance(value, int) else value)
            if printed not in raw_err:
                failures.append(f"{where}: {shown}the reference says {printed!r}, plugin-host: {raw_err}")


def safe_file_name(name):
    """The reference's SafeFileName, line for line, on bytes."""
    last = name.replace(b"\\", b"/").split(b"/")[-1]
    kept = bytes(c if (0x30 <= c <= 0x39 or 0x41 <= c <= 0x5A or 0x61 <= c <= 0x7A or c in b"-_.") else 0x5F
                 for c in last)
    kept = kept[:100].rstrip(b".")
    if kept.startswith(b"."):
        kept = b"_" + kept[1:]
    if kept.split(b".")[0].upper().decode() in DEVICE_NAMES:
        kept = b"_" + kept
    return kept


def safe_file_name_text(markdown):
    """The SafeFileName function's lines in the reference, blanks at their ends dropped."""
    match = re.search(r"^Function SafeFileName\(.*?^End Function$", markdown, re.MULTILINE | re.DOTALL)
    return "\n".join(line.rstrip() for line in match.group(0).splitlines()) if match else None


def check_example(where, row, host_command, library, scratch, failures):
    shown = f"{row['Xojo call']}: "
    name, arguments = Expression(code_of(row["Xojo call"])).call()
    command = ["call", str(library), *host_arguments(name, arguments, scratch)]
    when = row.get("When", "").strip()
    # Without a "When" cell the row's one run may raise; with one, the
    # first run is the ordinary one and the raising belongs to the situation.
    raises = raised_status(row["Raises"]) if row.get("Raises") and not when else None
    result = value_of(code_of(row["Result"]))
    raw_err = check_run(where, shown, row, command, result, row.get("Encoding"), raises,
                        host_command, scratch, failures)
    check_byref(where, shown, row, {"name": "name", "mode": "mode"}, raw_err, failures)
    if "SafeFileName(name)" in row:
        named = value_of(code_of(row["name"]))
        said = value_of(code_of(row["SafeFileName(name)"]))
        if safe_file_name(named) != said:
            failures.append(f"{where}: SafeFileName({named!r}) gives {safe_file_name(named)!r}, the reference says "
                            f"{said!r}")
    if when:
        shown = f"{row['Xojo call']} when {when}: "
        if when in HOST_CONDITIONS:
            situation, size = HOST_CONDITIONS[when], None
        elif when in MEMORY_CONDITIONS:
            first = {"result": result, "name": value_of(code_of(row["name"])) if "name" in row else b""}
            limit, size = MEMORY_CONDITIONS[when]([a for a in arguments if not isinstance(a, tuple)], first)
            if limit < 0:
                raise ValueError(f"{when!r} needs a string of at least one byte")
            situation = ["--no-memory-above", str(limit)]
        else:
            raise ValueError(f"no host situation {when!r}")
        raises = raised_status(row.get("Raises", ""))
        raw_err = check_run(where, shown, row, [*command, *situation], value_of(code_of(row["Then"])), None, raises,
                            host_command, scratch, failures)
        check_byref(where, shown, row, {"name": "Then name", "mode": "Then mode"}, raw_err, failures)
        if when in MEMORY_CONDITIONS and raw_err is not None:
            status = [line for line in raw_err if line.startswith(b"result: ")][-1].decode("utf-8", "replace")
            noted = HOST_NO_MEMORY.search(status)
            if not noted:
                failures.append(f"{where}: {shown}the host never ran out of memory: {status!r}")
            elif size is not None and int(noted.group(1)) != size:
                failures.append(f"{where}: {shown}the first string without memory had {noted.group(1)} bytes, not "
                                f"the {size} of the one the situation names: {status!r}")


def run_example(where, row, host_command, library):
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        try:
            check_example(where, row, host_command, library, scratch, failures)
        except (ValueError, KeyError) as problem:
            failures.append(f"{where}: {problem}")
    return failures


def check_classic_api(markdown, document, failures):
    """No line of the xojo code blocks uses an API 2.0 name outside its comment."""
    in_xojo = False
    for number, line in enumerate(markdown.splitlines(), 1):
        if line.startswith("```"):
            in_xojo = line.strip() == "```xojo" if not in_xojo else False
            continue
        if not in_xojo:
            continue
        code = re.sub(r'"(?:[^"]|"")*"', '""', line).split("//")[0]
        found = API2_ONLY.search(code)
        if found:
            failures.append(f"{document} line {number}: {found.group(0)} is API 2.0, which the IDEs that load the "
                            f"plug-in do not compile; write its classic form")


def check_changelog(markdown, changelog, version, failures):
    """Every entry a version and a date, newest first, the newest this build's; the reference links it."""
    entries = [CHANGELOG_ENTRY.match(line) for line in changelog.splitlines() if line.startswith("## ")]
    if not entries or None in entries:
        failures.append("CHANGELOG.md: every entry heading must be '## VERSION - YYYY-MM-DD'")
        return
    if entries[0].group("version") != version:
        failures.append(f"CHANGELOG.md: the newest entry is {entries[0].group('version')}, the build is {version}")
    dates = [entry.group("date") for entry in entries]
    if dates != sorted(dates, reverse=True):
        failures.append(f"CHANGELOG.md: entries are not newest first: {dates}")
    if "(../CHANGELOG.md)" not in markdown:
        failures.append("the reference does not link ../CHANGELOG.md")


def only_classic_api(arguments):
    """The API 2.0 check alone, on a reference that needs no library."""
    parser = argparse.ArgumentParser(prog="check_reference.py --only-classic-api")
    parser.add_argument("reference", type=Path)
    args = parser.parse_args(arguments)
    failures = []
    check_classic_api(args.reference.read_text(encoding="utf-8"), args.reference.name, failures)
    for failure in failures:
        print(failure)
    print(f"{len(failures)} failures")
    return 1 if failures else 0


def main():
    if sys.argv[1:2] == ["--only-classic-api"]:
        return only_classic_api(sys.argv[2:])
    parser = argparse.ArgumentParser()
    parser.add_argument("reference", type=Path)
    parser.add_argument("library", type=Path)
    parser.add_argument("--version", required=True, help="the project's version, which the reference states")
    parser.add_argument("--changelog", required=True, type=Path, help="CHANGELOG.md, whose newest entry is it")
    parser.add_argument("--also", action="append", type=Path, default=[],
                        help="a document whose examples run too (the guide, the README)")
    parser.add_argument("host_command", nargs="+")
    args = parser.parse_args()
    markdown = args.reference.read_text(encoding="utf-8")
    documents = {"reference": markdown, **{doc.name: doc.read_text(encoding="utf-8") for doc in args.also}}
    library = args.library.resolve()
    failures = []
    check_declarations(markdown, args.host_command, library, failures)
    rows = []
    for document, text in documents.items():
        document_rows = [(f"{document} line {number}", row)
                         for number, row in example_tables(text) + code_examples(text)]
        byref_rows = any("uuDecodeZRK" in row["Xojo call"] for _, row in document_rows) or document == "reference"
        for start in BYREF_START_TEXT if byref_rows else []:
            if start not in text:
                failures.append(f"{document} no longer says {start!r}, which its uuDecodeZRK rows start from")
        check_classic_api(text, document, failures)
        rows += document_rows
    match = re.search(r"Its version is (\d+(?:\.\d+)*)", markdown)
    if not match or match.group(1) != args.version:
        failures.append(f"the reference does not say 'Its version is {args.version}'")
    check_changelog(markdown, args.changelog.read_text(encoding="utf-8"), args.version, failures)
    text = safe_file_name_text("\n".join(documents.values()))
    digest = hashlib.sha256(text.encode()).hexdigest()[:16] if text else None
    if digest != SAFE_FILE_NAME_DIGEST:
        failures.append(f"the reference's SafeFileName is not the one safe_file_name transcribes (digest {digest}): "
                        f"make safe_file_name do what it does, then set SAFE_FILE_NAME_DIGEST")
    if not any(row.get("Raises") for _, row in rows):
        failures.append("the reference has no example of a raised exception")
    # Each example is its own plugin-host process (under wine, a slow
    # start), so they run side by side; failures are listed in row order.
    with ThreadPoolExecutor(max_workers=max(8, os.cpu_count() or 1)) as pool:
        for row_failures in pool.map(lambda numbered: run_example(*numbered, args.host_command, library), rows):
            failures.extend(row_failures)
    for failure in failures:
        print(failure)
    print(f"{len(rows)} examples run, {len(failures)} failures")
    return 1 if failures or not rows else 0


if __name__ == "__main__":
    sys.exit(main())
