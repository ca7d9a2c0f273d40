#!/usr/bin/env python3
"""CPython's binascii.a2b_base64 on the very texts the benchmark's decode
rows read (written by base64_bench --write-texts), and the dispatched
table's speed against it. scripts/bench times it once in every round,
after that round's benchmark processes, so that both meet the same load.

  bench_cpython.py time TEXTS OUT.json [--filter REGEX]
      checks that binascii gives each text's data, then writes the median
      MB/s of output of each text: {"interpreter": ..., "figures": {case:
      {size: MB/s}}}. With a filter (BENCH_FILTER), only the texts whose
      dispatched row it selects. scripts/bench runs this mode with
      BENCH_PYTHON (python3 by default): builds of one CPython version
      differ by as much as 2x here.
  bench_cpython.py report ROUNDS
      the medians over the rounds (ROUNDS/cpython-<round>.json), and the
      dispatched rows' ratios to them: the median over the rounds of the
      ratio within each round."""
import binascii
import glob
import json
import os
import platform
import re
import statistics
import sys
import time

from bench_ratios import SIZES, cell, load_runs, verdict

SAMPLES = 5
SAMPLE_SECONDS = 0.02
# Goals of the dispatched table against CPython, by layout; every other
# layout: 2. The regular forms are there for reference.
GOALS = {"decode/layout/mixed-lines": 10, "decode/layout/stray64": 10, "decode/layout/blank4": 4}
OTHER_LAYOUT_GOAL = 2


def manifest(folder):
    """[(case, size, text file, data file, description)] in the benchmark's order."""
    with open(os.path.join(folder, "manifest.tsv"), encoding="utf-8") as f:
        rows = [line.rstrip("\n").split("\t") for line in f if line.strip()]
    return [(case, int(size), text, data, description) for case, size, text, data, description in rows]


def median_mbps(text, output_bytes):
    """Median MB/s of output over SAMPLES samples of enough calls to take SAMPLE_SECONDS."""
    calls = 1
    while True:
        start = time.perf_counter()
        for _ in range(calls):
            binascii.a2b_base64(text)
        if time.perf_counter() - start >= SAMPLE_SECONDS:
            break
        calls *= 2
    rates = []
    for _ in range(SAMPLES):
        start = time.perf_counter()
        for _ in range(calls):
            binascii.a2b_base64(text)
        rates.append(output_bytes * calls / (time.perf_counter() - start) / 1e6)
    return statistics.median(rates)


def time_texts(folder, out_path, pattern):
    figures = {}
    for case, size, text_file, data_file, _ in manifest(folder):
        if pattern and not re.search(pattern, f"{case}/dispatched/{size}"):
            continue
        with open(os.path.join(folder, text_file), "rb") as f:
            text = f.read()
        with open(os.path.join(folder, data_file), "rb") as f:
            data = f.read()
        if binascii.a2b_base64(text) != data:
            sys.exit(f"bench_cpython: binascii does not decode {text_file} to {data_file}")
        figures.setdefault(case, {})[str(size)] = median_mbps(text, len(data))
    with open(out_path, "w") as f:
        json.dump({"interpreter": f"{platform.python_implementation()} {platform.python_version()}",
                   "figures": figures}, f)


def report(folder):
    rounds = []  # [(CPython {(case, size): MB/s}, ours {(case, size): MB/s})], one per round
    interpreters = set()
    for path in sorted(glob.glob(os.path.join(folder, "cpython-*.json"))):
        r = re.search(r"cpython-(\d+)\.json$", path).group(1)
        with open(path) as f:
            timed = json.load(f)
        interpreters.add(timed["interpreter"])
        cpython = {(case, int(size)): v for case, sizes in timed["figures"].items() for size, v in sizes.items()}
        ours = {}
        for run in load_runs(folder, "new", f"fresh-{r}"):
            ours.update(run)
        rounds.append((cpython, ours))
    if not rounds:
        return
    texts = manifest(os.path.join(folder, "texts"))

    def median_of(values):
        values = [v for v in values if v is not None]
        return statistics.median(values) if values else None

    print()
    print(f"CPython's binascii.a2b_base64 ({', '.join(sorted(interpreters))}) on the same texts, and the")
    print("dispatched table against it (MB/s of output, medians over the rounds; x CPython: the")
    print("median of the ratios within each round; goals for the layouts, the regular forms for")
    print("reference):")
    print(f"  {'layout':12} {'':48}{'size':>7} {'CPython':>8} {'ours':>7} {'x CPython':>9}")
    for case, size, _, _, description in texts:
        key = (case, size)
        if not any(key in cpython for cpython, _ in rounds):
            continue
        mine = (f"{case}/dispatched", size)
        cpython_mbps = median_of(cpython.get(key) for cpython, _ in rounds)
        ours_mbps = median_of(ours.get(mine) for _, ours in rounds)
        ratio = median_of(ours[mine] / cpython[key] for cpython, ours in rounds if key in cpython and mine in ours)
        name = case.split("/")[-1]
        goal = GOALS.get(case, OTHER_LAYOUT_GOAL if case.startswith("decode/layout/") else None)
        mark = f"  goal {goal:2}{verdict(ratio, goal)}" if goal is not None and size == 1 << 20 else ""
        print(f"  {name:12} {description:48}{SIZES[size]:>7} {cell(cpython_mbps, 8, 0)} {cell(ours_mbps, 7, 0)}"
              f" {cell(ratio, 9, 1)}{mark}")


def main():
    if len(sys.argv) >= 4 and sys.argv[1] == "time":
        pattern = sys.argv[5] if len(sys.argv) == 6 and sys.argv[4] == "--filter" else None
        time_texts(sys.argv[2], sys.argv[3], pattern)
    elif len(sys.argv) == 3 and sys.argv[1] == "report":
        report(sys.argv[2])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
