#!/usr/bin/env python3
"""Prints the benchmark medians (MB/s of binary bytes) and the goal ratios
from a Google Benchmark JSON file written by bench/base64_bench. A second
file, if given, holds the whole-call rows run again with an allocator that
keeps freed blocks for reuse (as a host's heap does); its ratios are
printed beside the first."""
import json
import sys

SIZES = {1 << 20: "1 MiB", 64 << 20: "64 MiB"}


def load(path):
    medians = {}
    with open(path) as f:
        for b in json.load(f)["benchmarks"]:
            if b.get("aggregate_name") != "median":
                continue
            parts = [p for p in b["run_name"].split("/") if not p.startswith("min_time:")]
            medians[("/".join(parts[:-1]), int(parts[-1]))] = b["bytes_per_second"] / 1e6
    return medians


def main():
    m = load(sys.argv[1])
    kept = load(sys.argv[2]) if len(sys.argv) > 2 else {}
    names = sorted({name for name, _ in m})
    print(f"{'case':32} {'1 MiB':>10} {'64 MiB':>10}   (MB/s, medians)")
    for name in names:
        cells = [f"{m[(name, s)]:10.0f}" if (name, s) in m else f"{'-':>10}" for s in SIZES]
        print(f"{name:32} {' '.join(cells)}")

    def ratio(a, b, size=1 << 20):
        return m[(a, size)] / m[(b, size)]

    mib = 1 << 20
    rows = [
        ("encode, no breaks, 1 MiB", "encode/plain/dispatched", 0.7, 10, "encode/plain/openssl"),
        ("encode, 76 + CR LF, 1 MiB", "encode/lines/dispatched", 0.5, 10, "encode/lines/openssl"),
        ("decode, clean, 1 MiB", "decode/plain/dispatched", 0.5, 10, "decode/plain/openssl"),
        ("decode, 76 + CR LF, 1 MiB", "decode/lines/dispatched", 0.3, 20, "decode/lines/openssl"),
    ]
    print()
    print(f"{'goal':30} {'x memcpy':>9} {'goal':>6} {'x OpenSSL':>10} {'goal':>6}")
    for label, case, mem_goal, ssl_goal, ssl in rows:
        print(f"{label:30} {ratio(case, 'memcpy'):9.2f} {mem_goal:6.2f} "
              f"{ratio(case, ssl):10.1f} {ssl_goal:6.0f}")
    big = 64 << 20
    for case in ("encode/plain", "encode/lines", "decode/plain", "decode/lines"):
        full = f"{case}/dispatched"
        print(f"{case + ', 64 MiB':30} {ratio(full, 'memcpy', big):9.2f} {0.8:6.2f}")
    for case, std in (("encode/url/dispatched", "encode/plain/dispatched"),
                      ("decode/url/dispatched", "decode/plain/dispatched")):
        print(f"{case.split('/')[0] + ' URL-safe vs standard':30} {ratio(case, std):9.2f} "
              f"{'>=0.90':>6}")
    for case, ref in (("uuencode/codec", "uuencode/reference"), ("uudecode/codec", "uudecode/reference")):
        print(f"{case.split('/')[0] + ' vs byte-at-a-time':30} {ratio(case, ref):9.1f} {5:6.0f}")
    print()
    print("whole method call through the host stand-in vs the codec alone, 1 MiB (goal 0.5):")
    for case in ("encode/plain", "encode/lines", "decode/plain", "decode/lines", "encode/url", "decode/url"):
        line = f"  {case:14} {ratio(case + '/call', case + '/dispatched'):5.2f}"
        if (case + "/call", mib) in kept:
            line += f"   allocator keeping blocks {kept[(case + '/call', mib)] / m[(case + '/dispatched', mib)]:5.2f}"
        print(line)
    print()
    print("kernels against the scalar reference, 1 MiB:")
    for case in ("encode/plain", "encode/lines", "decode/plain", "decode/lines"):
        cells = [f"{k} {ratio(f'{case}/{k}', f'{case}/scalar', mib):5.1f}x"
                 for k in ("ssse3", "avx2") if (f"{case}/{k}", mib) in m]
        print(f"  {case:14} {'   '.join(cells)}")


if __name__ == "__main__":
    main()
