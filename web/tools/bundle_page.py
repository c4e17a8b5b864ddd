#!/usr/bin/env python3
"""Puts the page together as one self-contained HTML file.

  bundle_page.py PAGE_DIR CORE_JS OUT_HTML

The two boxes are one piece of markup (box.html) filled in twice. The
worker's script (the code pages, box text rules and the list of notations
that the page runs too,
then the core's glue with the wasm inside and the worker itself) comes from
the text of two script elements, the second of which the browser does not
run; the page makes a Blob worker of it, since a page opened from disk
may start no worker from a file.
"""
import pathlib
import re
import sys

# Run by the page and, from the same element's text, by the worker.
SHARED_PARTS = ["code_pages.js", "box_text.js", "notations.js"]
WORKER_PARTS = ["core_api.js", "{core}", "worker.js"]
APP_PARTS = ["boxes.js", "app.js"]


def inline(text, what):
    # The text sits inside a <script> element: it must not end it early.
    if "</script" in text.lower():
        sys.exit(f"bundle_page.py: {what} contains </script")
    return text


def main():
    page_dir, core_js, out = map(pathlib.Path, sys.argv[1:4])
    read = lambda name: (core_js if name == "{core}" else page_dir / name).read_text(encoding="utf-8")
    html = read("index.html")
    # Each box from one piece of markup: <!--BOX name label-->.
    box = read("box.html")
    html = re.sub(r"<!--BOX (\w+) ([^>]*?)-->\n",
                  lambda m: box.replace("{name}", m.group(1)).replace("{label}", m.group(2)), html)
    joined = lambda names: "\n".join(inline(read(n), n) for n in names)
    parts = (("/*STYLE*/", read("style.css")), ("/*SHARED*/", joined(SHARED_PARTS)),
             ("/*WORKER*/", joined(WORKER_PARTS)), ("/*APP*/", joined(APP_PARTS)))
    for marker, text in parts:
        if html.count(marker) != 1:
            sys.exit(f"bundle_page.py: index.html must hold {marker} once")
        html = html.replace(marker, text)
    out.write_text(html, encoding="utf-8")


if __name__ == "__main__":
    main()
