#!/usr/bin/env python3
"""Measures the page in headless Chromium, side by side in one run:

1. 10 MiB (--mib) of random bytes encoded, and their notation decoded, by the
   WebAssembly core and by the JavaScript one-liners
   Array.from(bytes).join(", ") and Uint8Array.from(s.split(", "), Number),
   all in the same worker, median of --runs runs;
2. the page's own commands on a 100 MiB (--big-mib) file: open, Text to CHR$,
   Save and Copy of the notation, CHR$ to Text, the same with "detect", Save
   and Copy of the text, each with its longest task (over 50 ms) on the
   page's thread, and the peak resident memory of all of Chromium's processes.

  /usr/bin/python3 web/bench/measure.py build/web/web/glyphmill.html [--mib 10] [--big-mib 100] [--runs 5]
"""
import argparse
import os
import random
import sys
import tempfile
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
from browser import Browser  # noqa: E402

# Appended to the page's worker script: the same core, the same thread kind.
SIDE_BY_SIDE = r"""
onmessage = async (event) => {
  const {size, runs} = event.data;
  const core = await corePromise;
  // Pages before the ES modules named it in PascalCase: kept, to measure them side by side.
  const whole = typeof convertWhole === "function" ? convertWhole : ConvertWhole;
  const bytes = new Uint8Array(size);
  let state = 12345;
  for (let i = 0; i < size; ++i) {
    state ^= state << 13; state ^= state >>> 17; state ^= state << 5;
    bytes[i] = state & 255;
  }
  const notation = whole(core, false, bytes);
  const joined = Array.from(bytes).join(", ");
  const cases = {
    "encode, wasm core": () => whole(core, false, bytes).length,
    "encode, Array.from(bytes).join(\", \")": () => Array.from(bytes).join(", ").length,
    "decode, wasm core": () => whole(core, true, notation).length,
    "decode, Uint8Array.from(s.split(\", \"), Number)": () => Uint8Array.from(joined.split(", "), Number).length,
  };
  const times = {};
  for (const name of Object.keys(cases)) times[name] = [];
  for (let run = 0; run < runs; ++run) {
    for (const [name, work] of Object.entries(cases)) {
      const start = performance.now();
      const produced = work();
      times[name].push(performance.now() - start);
      if (produced === 0) throw new Error(name + " produced nothing");
    }
  }
  postMessage({times, notationSize: notation.length});
};
"""

# The names of SIDE_BY_SIDE's cases, core first.
CASES = [
    "encode, wasm core", 'encode, Array.from(bytes).join(", ")',
    "decode, wasm core", 'decode, Uint8Array.from(s.split(", "), Number)',
]

START_SIDE_BY_SIDE = r"""
const [size, runs, extra, done] = arguments;
const source = typeof workerSource === "function" ? workerSource : WorkerSource;  // PascalCase before the ES modules
const worker = new Worker(URL.createObjectURL(new Blob([...source(), extra], {type: "text/javascript"})));
worker.onmessage = (event) => { worker.terminate(); done(event.data); };
worker.onerror = (event) => done({error: event.message});
worker.postMessage({size, runs});
"""

WATCH_LONG_TASKS = r"""
window.longTasks = [];
// When a command ends, on the page's clock (the driver's polling is too coarse).
window.finishedAt = 0;
new MutationObserver(() => { window.finishedAt = performance.now(); })
  .observe(document.body, {attributes: true, attributeFilter: ["data-finished"]});
new PerformanceObserver((list) => {
  for (const entry of list.getEntries()) window.longTasks.push(entry.duration);
}).observe({type: "longtask"});
window.progressShown = 0;
new MutationObserver(() => {
  if (!document.getElementById("progress").hidden) ++window.progressShown;
}).observe(document.getElementById("progress"), {attributes: true});
"""


def median(values):
    values = sorted(values)
    return values[len(values) // 2]


def side_by_side(browser, size, runs):
    browser.driver.set_script_timeout(3600)
    result = browser.driver.execute_async_script(START_SIDE_BY_SIDE, size, runs, SIDE_BY_SIDE)
    if "error" in result:
        sys.exit("side by side run failed: " + result["error"])
    print(f"\n{size / 2**20:.0f} MiB of random bytes ({result['notationSize']:,} bytes of notation), "
          f"median of {runs} runs in one worker:")
    print(f"| what | ms | MB/s of input |")
    print(f"|---|---:|---:|")
    medians = {name: median(t) for name, t in result["times"].items()}
    for name in CASES:
        input_size = size if name.startswith("encode") else result["notationSize"]
        print(f"| {name} | {medians[name]:.1f} | {input_size / medians[name] / 1000:.1f} |")
    for way in ("encode", "decode"):
        core, one_liner = (medians[n] for n in CASES if n.startswith(way))
        print(f"{way}: the core is {one_liner / core:.1f}x as fast as the one-liner")


class PeakMemory:
    """The most resident memory that the processes under `root` held at once,
    sampled every 50 ms from /proc while the block runs."""

    def __init__(self, root):
        self.root = root
        self.peak = 0
        self.stop = threading.Event()

    def tree_rss(self):
        children = {}
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open(f"/proc/{entry}/stat") as f:
                    fields = f.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            children.setdefault(int(fields[1]), []).append((int(entry), int(fields[21])))
        total, todo = 0, [self.root]
        while todo:
            for pid, rss_pages in children.get(todo.pop(), []):
                total += rss_pages * os.sysconf("SC_PAGE_SIZE")
                todo.append(pid)
        return total

    def watch(self):
        while not self.stop.wait(0.05):
            self.peak = max(self.peak, self.tree_rss())

    def __enter__(self):
        self.thread = threading.Thread(target=self.watch, daemon=True)
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.stop.set()
        self.thread.join()


def text_bytes(seed, size):
    """Random bytes from 9 to 255: what CHR$ gives back (the page refuses 0 to 8 on encode)."""
    table = bytes(range(9, 256))
    return random.Random(seed).randbytes(size).translate(bytes(table[b % len(table)] for b in range(256)))


def big_commands(browser, page, big):
    with tempfile.NamedTemporaryFile(suffix=".bin", delete=False) as f:
        f.write(text_bytes(1, big))
    with tempfile.NamedTemporaryFile(suffix=".bin", delete=False) as small:
        small.write(text_bytes(2, min(big, 8 << 20)))
    try:
        browser.open(page)
        browser.js(WATCH_LONG_TASKS)
        d = browser.driver
        timings = []
        downloads = browser.downloads

        def click(button):
            return lambda: browser.js("window.startedAt = performance.now();"
                                      "document.getElementById(arguments[0]).click()", button)

        def open_file(name):
            def act():
                browser.js("window.startedAt = performance.now()")
                d.find_element("id", "upper-file").send_keys(name)
            return act

        def choose_detect():
            browser.js("const s = document.getElementById('notation'); s.value = 'detect';"
                       "s.dispatchEvent(new Event('change'));")
            click("decode")()

        steps = (
            ("open the file", open_file(f.name)),
            ("Text to CHR$", click("encode")),
            ("Save the notation", click("lower-save")),
            ("Copy the notation", click("lower-copy")),
            ("CHR$ to Text", click("decode")),
            ("detect, CHR$ to Text", choose_detect),
            ("Save the text", click("upper-save")),
            ("Copy the text", click("upper-copy")),
            # The largest text Copy takes (the page's COPY_LIMIT, 8 MiB).
            ("open 8 MiB", open_file(small.name)),
            ("Copy 8 MiB", click("upper-copy")),
        )
        with PeakMemory(browser.driver.service.process.pid) as memory:
            for what, act in steps:
                browser.js("window.longTasks = []")
                before = browser.finished()
                act()
                browser.wait_finished(before)
                seconds = browser.js("return (window.finishedAt - window.startedAt) / 1000")
                browser.driver.execute_async_script("requestAnimationFrame(() => setTimeout(arguments[0], 0))")
                longest = max(browser.js("return window.longTasks"), default=0)
                timings.append((what, seconds, longest, d.find_element("id", "status-text").text))
                for name in os.listdir(downloads):
                    os.unlink(os.path.join(downloads, name))
        print(f"\nThe page's commands on a {big / 2**20:.0f} MiB file:")
        print("| command | s | longest task, ms | status |")
        print("|---|---:|---:|---|")
        for what, seconds, longest, status in timings:
            print(f"| {what} | {seconds:.2f} | {longest:.0f} | {status[:70]} |")
        notes = [d.find_element("id", n).text for n in ("upper-note", "lower-note")]
        print("  boxes:", *notes, sep="\n    ")
        longest = max(t[2] for t in timings)
        print(f"  longest task on the page's thread: {longest:.0f} ms")
        print(f"  peak resident memory of Chromium's processes: {memory.peak / 2**20:.0f} MiB")
        print(f"  progress updates shown: {browser.js('return window.progressShown')}")
        return longest
    finally:
        os.unlink(f.name)
        os.unlink(small.name)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("page")
    parser.add_argument("--mib", type=int, default=10)
    parser.add_argument("--big-mib", type=int, default=100)
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    print(f"page: {args.page}, {os.path.getsize(args.page):,} bytes")
    browser = Browser()
    try:
        print("browser:", browser.driver.capabilities["browserVersion"])
        browser.open(args.page)
        side_by_side(browser, args.mib << 20, args.runs)
        big_commands(browser, args.page, args.big_mib << 20)
    finally:
        browser.close()


if __name__ == "__main__":
    main()
