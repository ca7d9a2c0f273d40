#!/usr/bin/env python3
"""Prints the benchmark medians (MB/s of binary bytes) and the ratios
against the goals, from the round files that scripts/bench writes into one
folder: <label>-fresh-<round>-<group>.json (the C library's allocator as it
is) and <label>-kept-<round>.json (freed blocks kept on the heap), label
"new" and, with a baseline, "old". Every figure is the median over the
rounds; every ratio sets two figures of the same run against each other,
and the line forms' ratios to their plain forms are the medians of the
ratios within each process."""
import glob
import json
import os
import statistics
import sys

B64, KIB1, KIB16, MIB, MIB64 = 64, 1 << 10, 16 << 10, 1 << 20, 64 << 20
SIZES = {B64: "64 B", KIB1: "1 KiB", KIB16: "16 KiB", MIB: "1 MiB", MIB64: "64 MiB"}
# The whole calls' sizes below 1 MiB, of tokens, keys and small files.
SMALL_CALL_SIZES = (B64, KIB1, KIB16)
FORMS = ("plain", "lines", "lines64")
FORM_NAMES = {"plain": "no breaks", "lines": "76 + CR LF", "lines64": "64 + LF"}


def load_runs(folder, label, mode):
    """[{(case, size): MB/s}], one for each file of one binary and mode: the
    cases that ran in one process."""
    runs = []
    for path in sorted(glob.glob(os.path.join(folder, f"{label}-{mode}-*.json"))):
        run = {}
        with open(path) as f:
            for b in json.load(f)["benchmarks"]:
                if b.get("run_type", "iteration") != "iteration" or "error_occurred" in b:
                    continue
                parts = [p for p in b["run_name"].split("/") if not p.startswith("min_time:")]
                run[("/".join(parts[:-1]), int(parts[-1]))] = b["bytes_per_second"] / 1e6
        runs.append(run)
    return runs


def medians(runs):
    """{(case, size): median MB/s} over the runs."""
    values = {}
    for run in runs:
        for key, value in run.items():
            values.setdefault(key, []).append(value)
    return {key: statistics.median(v) for key, v in values.items()}


class Figures:
    def __init__(self, folder):
        self.new_runs = load_runs(folder, "new", "fresh")
        self.new = medians(self.new_runs)
        self.old_runs = load_runs(folder, "old", "fresh")
        self.old = medians(self.old_runs)
        self.new_kept = medians(load_runs(folder, "new", "kept"))
        self.old_kept = medians(load_runs(folder, "old", "kept"))

    @staticmethod
    def ratio(table_a, a, table_b, b, size):
        if (a, size) in table_a and (b, size) in table_b:
            return table_a[(a, size)] / table_b[(b, size)]
        return None

    @staticmethod
    def side_by_side(runs, a, b, size):
        """The median of a / b over the processes that ran both: each ratio
        of two figures measured on one core under one load."""
        ratios = [run[(a, size)] / run[(b, size)] for run in runs if (a, size) in run and (b, size) in run]
        return statistics.median(ratios) if ratios else None


def cell(value, width=8, digits=2):
    return f"{value:{width}.{digits}f}" if value is not None else f"{'-':>{width}}"


def verdict(value, goal):
    if value is None:
        return ""
    return "  met" if value >= goal else "  MISSED"


LAYOUT = "decode/layout/"
TABLES = ("scalar", "ssse3", "avx2", "neon", "dispatched")
# Goals of the dispatched table, against its plain form; every other
# layout: at least the scalar table's speed on the same text.
LAYOUT_GOALS = {"mixed-lines": 0.6, "stray64": 0.5, "blank4": 0.2}


def layouts_of(folder, new):
    """[(name, description)] of the layout rows measured, in the benchmark's
    order (its manifest of the texts), else by name."""
    measured = {case[len(LAYOUT):].split("/")[0] for case, _ in new if case.startswith(LAYOUT)}
    described = []
    path = os.path.join(folder, "texts", "manifest.tsv")
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            for line in f:
                case, _, _, _, description = line.rstrip("\n").split("\t")
                name = case[len(LAYOUT):]
                if case.startswith(LAYOUT) and name in measured and name not in dict(described):
                    described.append((name, description))
    return described + [(name, "") for name in sorted(measured - set(dict(described)))]


def print_layouts(fig, folder):
    """The layouts of user text: each table's speed and its ratio to its own
    plain form, within one process; the dispatched table's goals."""
    layouts = layouts_of(folder, fig.new)
    if not layouts:
        return
    tables = [t for t in TABLES if any((f"{LAYOUT}{name}/{t}", MIB) in fig.new for name, _ in layouts)]
    print()
    print("Layouts with bytes to skip against the same table's plain text: MB/s (medians) and")
    print("/ plain (the median of the ratios of each process that ran both):")
    for name, description in layouts:
        print(f"  {name:12} {description}")
    for size in (MIB, KIB16):
        print(f"  {SIZES[size]:12}" + "".join(f"{t:>16}" for t in tables))
        for name, _ in layouts:
            cells = []
            for t in tables:
                case = f"{LAYOUT}{name}/{t}"
                r = Figures.side_by_side(fig.new_runs, case, f"decode/plain/{t}", size)
                cells.append(f"{cell(fig.new.get((case, size)), 9, 0)}{cell(r, 7)}")
            print(f"  {name:12}" + "".join(cells))
    if "dispatched" not in tables:
        return
    print()
    print("Goals of the dispatched table, 1 MiB: / plain as above; x scalar, the median of the")
    print("ratios to the scalar table on the same text in each process (goal 1 for every layout):")
    for name, _ in layouts:
        case = f"{LAYOUT}{name}/dispatched"
        plain = Figures.side_by_side(fig.new_runs, case, "decode/plain/dispatched", MIB)
        scalar = Figures.side_by_side(fig.new_runs, case, f"{LAYOUT}{name}/scalar", MIB)
        goal = LAYOUT_GOALS.get(name)
        line = f"  {name:12} / plain {cell(plain, 5)}"
        line += f" goal {goal:4.2f}{verdict(plain, goal):9}" if goal else f"{'':19}"
        print(line + f" x scalar {cell(scalar, 5)}{verdict(scalar, 1.0)}")


CALL_GOAL_SMALL = 0.9
CALL_GOAL_MIB = 0.85
# The URL decoder's call reads its text in place: no copy left to excuse.
CALL_GOALS_MIB = {"decode/url": 0.95}


def print_calls(fig, names, baseline):
    """Each method call against its floor: at the small sizes and at 1 MiB
    with fresh and with kept blocks, and against the codec alone."""
    new, old = fig.new, fig.old
    # In the benchmark's order of the forms (plain, lines, url, uu, class),
    # each way's encoder first.
    measured = [name[:-len("/call")] for name in names if name.endswith("/call")]
    order = ("plain", "lines", "url", "uu", "class")
    cases = sorted(measured, key=lambda case: (order.index(case.split("/")[1]) if case.split("/")[1] in order
                                               else len(order), case.split("/")[0] != "encode", case))
    if not cases:
        return
    print()
    print("Whole method call against its floor (the floor: one zero-filled block of the result's")
    print("size written with memcpy, the host's string made of it, the block freed), fresh blocks;")
    print(f"goal {CALL_GOAL_SMALL:.2f} at the small sizes:")
    print(f"  {'case':14}" + "".join(f"{SIZES[s]:>16}" for s in SMALL_CALL_SIZES)
          + ("   baseline:" + "".join(f"{SIZES[s]:>8}" for s in SMALL_CALL_SIZES) if baseline else ""))
    for case in cases:
        call, floor = case + "/call", case + "/floor"
        line = f"  {case:14}"
        for size in SMALL_CALL_SIZES:
            r = Figures.ratio(new, call, new, floor, size)
            line += f"{cell(r, 7)}{verdict(r, CALL_GOAL_SMALL):9}"
        if baseline:
            # The baseline's call against this run's floor: the floor is the
            # same memory work in both.
            line += "          " + "".join(cell(Figures.ratio(old, call, new, floor, s)) for s in SMALL_CALL_SIZES)
        print(line)
    print()
    print(f"The same at 1 MiB (goal {CALL_GOAL_MIB:.2f}, " +
          ", ".join(f"{case} {goal:.2f}" for case, goal in CALL_GOALS_MIB.items()) + "),")
    print("fresh and kept blocks, and the call against the codec alone:")
    print(f"  {'case':14} {'fresh blocks':>13}{'':9} {'kept blocks':>12}{'':9}{'call/codec':>10}"
          + (f"   baseline: {'fresh':>6} {'kept':>6}" if baseline else ""))
    for case in cases:
        call, floor = case + "/call", case + "/floor"
        goal = CALL_GOALS_MIB.get(case, CALL_GOAL_MIB)
        fresh = Figures.ratio(new, call, new, floor, MIB)
        kept = Figures.ratio(fig.new_kept, call, fig.new_kept, floor, MIB)
        codec = Figures.ratio(new, call, new, case + "/dispatched", MIB)
        line = (f"  {case:14} {cell(fresh, 13)}{verdict(fresh, goal):9} {cell(kept, 12)}{verdict(kept, goal):9}"
                f"{cell(codec, 10)}")
        if baseline:
            line += (f"             {cell(Figures.ratio(old, call, new, floor, MIB), 6)}"
                     f" {cell(Figures.ratio(fig.old_kept, call, fig.new_kept, floor, MIB), 6)}")
        print(line)


def main():
    fig = Figures(sys.argv[1])
    new, old = fig.new, fig.old
    baseline = bool(old)
    names = sorted({name for name, _ in new})
    # The vector tables this machine ran, from their rows.
    kernels = sorted({name.split("/")[2] for name in names if name.startswith("encode/plain/")} -
                     {"scalar", "dispatched", "openssl", "call", "floor"})

    width = max([28] + [len(name) + 1 for name in names])
    # The sizes some case ran at.
    sizes = [s for s in SIZES if any(size == s for _, size in new)]
    print()
    print(f"{'case':{width}}" + "".join(f"{SIZES[s]:>10}" for s in sizes)
          + ("   new/old:" + "".join(f"{SIZES[s]:>8}" for s in sizes) if baseline else "")
          + "   (MB/s, medians)")
    for name in names:
        line = f"{name:{width}}" + "".join(cell(new.get((name, s)), 10, 0) for s in sizes)
        if baseline:
            line += "          " + "".join(cell(Figures.ratio(new, name, old, name, s)) for s in sizes)
        print(line)

    print()
    print("Goals (each a ratio of two figures of this run; \"-\": not measurable here)")
    print()
    print("AVX2 against today's kernels (new/old, baseline rounds interleaved):")
    for case, goal in (("encode/plain/avx2", 1.45), ("decode/plain/avx2", 1.3),
                       ("encode/plain/ssse3", None), ("decode/plain/ssse3", None)):
        for size in (KIB16, MIB):
            r = Figures.ratio(new, case, old, case, size)
            mark = f" goal {goal:4.2f}{verdict(r, goal)}" if goal else " (for reference)"
            print(f"  {case:22} {SIZES[size]:>7} {cell(r)}{mark}")
    if not baseline:
        print("  (run with BENCH_BASELINE=<rev> for these)")

    print()
    print("AVX-512 VBMI against AVX2, the median of the ratios of each process that ran both")
    print("(\"-\": this CPU has no AVX-512 VBMI):")
    for case, goal in (("encode/plain", 1.5), ("decode/plain", 1.5), ("encode/lines", 1.4), ("decode/lines", 1.4),
                       ("encode/lines64", None), ("decode/lines64", None)):
        for size in (KIB16, MIB):
            r = Figures.side_by_side(fig.new_runs, f"{case}/avx512vbmi", f"{case}/avx2", size)
            mark = f" goal {goal:4.2f}{verdict(r, goal)}" if goal else " (for reference)"
            print(f"  {case:22} {SIZES[size]:>7} {cell(r)}{mark}")
    kept_runs = load_runs(sys.argv[1], "new", "kept")
    for way in ("uuencode", "uudecode"):
        for mode, runs in (("fresh", fig.new_runs), ("kept", kept_runs)):
            r = Figures.side_by_side(runs, f"{way}/avx512vbmi", f"{way}/avx2", MIB)
            print(f"  {way + ' kernel rows':22} {'1 MiB':>7} {cell(r)} goal 1.20{verdict(r, 1.2)} ({mode} blocks)")

    print()
    print("Line forms against the same kernel's plain form, 1 MiB (goal 0.85; the median of")
    print("the ratios of each process that ran both):")
    for kernel in kernels + ["dispatched"]:
        for way in ("encode", "decode"):
            for form in ("lines", "lines64"):
                a, b = f"{way}/{form}/{kernel}", f"{way}/plain/{kernel}"
                r = Figures.side_by_side(fig.new_runs, a, b, MIB)
                line = f"  {kernel:10} {way} {FORM_NAMES[form]:10} {cell(r)}{verdict(r, 0.85):9}"
                if baseline:
                    line += f"  baseline {cell(Figures.side_by_side(fig.old_runs, a, b, MIB))}"
                print(line)

    print_layouts(fig, sys.argv[1])

    print_calls(fig, names, baseline)

    print()
    print("64 MiB, every form against OpenSSL's plain form and memcpy (goal: 0.95 x the strict")
    print("SIMD library's plain speed; that library is not built here, so these stand in):")
    for way in ("encode", "decode"):
        for form in FORMS:
            case = f"{way}/{form}/dispatched"
            ssl = Figures.ratio(new, case, new, f"{way}/plain/openssl", MIB64)
            mem = Figures.ratio(new, case, new, "memcpy", MIB64)
            print(f"  {way} {FORM_NAMES[form]:10}  x OpenSSL {cell(ssl, 6, 1)}   x memcpy {cell(mem)}")

    print()
    print("uu at 1 MiB: new against today's codec (goal 3), against its floor (the buffer")
    print("reserved as the method reserves it, its result written with memset) and the")
    print("byte-at-a-time loops:")
    print(f"  {'':10} {'new/old fresh':>14} {'new/old kept':>13} {'codec/floor fresh':>18} {'kept':>6} {'x bytewise':>11}")
    for way in ("uuencode", "uudecode"):
        codec = f"{way}/codec"
        fresh = Figures.ratio(new, codec, old, codec, MIB)
        kept = Figures.ratio(fig.new_kept, codec, fig.old_kept, codec, MIB)
        floor = Figures.ratio(new, codec, new, f"{way}/floor", MIB)
        floor_kept = Figures.ratio(fig.new_kept, codec, fig.new_kept, f"{way}/floor", MIB)
        bytewise = Figures.ratio(new, codec, new, f"{way}/reference", MIB)
        print(f"  {way:10} {cell(fresh, 14)} {cell(kept, 13)} {cell(floor, 18)} {cell(floor_kept, 6)} "
              f"{cell(bytewise, 11, 1)}")
    if baseline:
        for way in ("uuencode", "uudecode"):
            codec = f"{way}/codec"
            print(f"  {way} MB/s: old {cell(old.get((codec, MIB)), 6, 0)} new {cell(new.get((codec, MIB)), 6, 0)}"
                  f" (fresh), old {cell(fig.old_kept.get((codec, MIB)), 6, 0)} new "
                  f"{cell(fig.new_kept.get((codec, MIB)), 6, 0)} (kept)")

    print()
    print("Kernels against the scalar reference, 1 MiB:")
    for way in ("encode", "decode"):
        for form in FORMS:
            case = f"{way}/{form}"
            cells = [f"{k} {cell(Figures.ratio(new, f'{case}/{k}', new, f'{case}/scalar', MIB), 5, 1)}x"
                     for k in kernels if (f"{case}/{k}", MIB) in new]
            print(f"  {case:16} {'   '.join(cells)}")


if __name__ == "__main__":
    main()
