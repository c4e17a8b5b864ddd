#!/usr/bin/env python3
"""The module against the obvious pure-Python one-liners on 8 MiB.

    PYTHONPATH=build/release/python /usr/bin/python3 python/bench/measure.py [MiB]

Random bytes (seeded), each conversion timed as the median of 5 runs (3 for
the one-liners), after checking that both give the same result. Then four
threads encoding at once against one after another, which shows the GIL
released during a conversion.
"""

import concurrent.futures
import random
import statistics
import sys
import time

import glyphmill


def median_seconds(function, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        function()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def main():
    mib = int(sys.argv[1]) if len(sys.argv) > 1 else 8
    size = mib << 20
    data = random.Random(1).randbytes(size)
    chr_dollar = glyphmill.encode(data)
    vb = glyphmill.encode(data, "vb")
    decimal = glyphmill.encode(data, "decimal")
    python = glyphmill.encode(data, "python")
    c = glyphmill.encode(data, "c")
    # chr$ gives 9 for the bytes below 9; the one-liner gives them as they are.
    chr_dollar_back = data.translate(bytes(max(b, 9) for b in range(256)))

    rows = [
        ("encode chr$", lambda: glyphmill.encode(data), None,
         "'CHR$(' + ', '.join(map(str, data)) + ')'",
         lambda: "CHR$(" + ", ".join(map(str, data)) + ")"),
        ("decode chr$", lambda: glyphmill.decode(chr_dollar), chr_dollar_back,
         "bytes(map(int, s[5:-1].split(', ')))",
         lambda: bytes(map(int, chr_dollar[5:-1].split(", ")))),
        ("encode vb", lambda: glyphmill.encode(data, "vb"), None,
         "' & '.join(f'Chr({b})' for b in data)",
         lambda: " & ".join(f"Chr({b})" for b in data)),
        ("decode vb", lambda: glyphmill.decode(vb, "vb"), None,
         "bytes(int(x[4:-1]) for x in s.split(' & '))",
         lambda: bytes(int(x[4:-1]) for x in vb.split(" & "))),
        ("encode decimal", lambda: glyphmill.encode(data, "decimal"), None,
         "', '.join(map(str, data))", lambda: ", ".join(map(str, data))),
        ("decode decimal", lambda: glyphmill.decode(decimal, "decimal"), None,
         "bytes(map(int, s.split(', ')))", lambda: bytes(map(int, decimal.split(", ")))),
        ("encode python", lambda: glyphmill.encode(data, "python"), None,
         "'bytes([' + ', '.join(map(str, data)) + '])'",
         lambda: "bytes([" + ", ".join(map(str, data)) + "])"),
        ("decode python", lambda: glyphmill.decode(python, "python"), None,
         "bytes(map(int, s[7:-2].split(', ')))", lambda: bytes(map(int, python[7:-2].split(", ")))),
        ("encode c", lambda: glyphmill.encode(data, "c"), None,
         "'{' + ', '.join(map(str, data)) + '}'", lambda: "{" + ", ".join(map(str, data)) + "}"),
        ("decode c", lambda: glyphmill.decode(c, "c"), None,
         "bytes(map(int, s[1:-1].split(', ')))", lambda: bytes(map(int, c[1:-1].split(", ")))),
        ("encode hex", lambda: glyphmill.encode(data, "hex"), None,
         "data.hex(' ') (C code inside CPython)", lambda: data.hex(" ")),
    ]
    print(f"{mib} MiB of random bytes; medians of 5 (module) and 3 (one-liner) runs")
    print("| conversion | module ms | text MB/s | one-liner | one-liner ms | x |")
    print("|---|---:|---:|---|---:|---:|")
    for name, ours, expected, liner_text, liner in rows:
        got, want = ours(), liner()
        assert got == (want if expected is None else expected), name
        del got, want
        mine = median_seconds(ours, 5)
        theirs = median_seconds(liner, 3)
        print(f"| {name} | {mine * 1e3:.1f} | {size / mine / 1e6:.0f} | `{liner_text}` "
              f"| {theirs * 1e3:.0f} | {theirs / mine:.0f} |", flush=True)

    inputs = [random.Random(seed).randbytes(size) for seed in range(4)]
    serial = median_seconds(lambda: [glyphmill.encode(d, "vb") for d in inputs], 3)
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        threaded = median_seconds(
            lambda: list(pool.map(lambda d: glyphmill.encode(d, "vb"), inputs)), 3)
    print(f"\nencode vb of 4 x {mib} MiB: one after another {serial * 1e3:.0f} ms, "
          f"4 threads at once {threaded * 1e3:.0f} ms ({serial / threaded:.1f}x)")


if __name__ == "__main__":
    main()
