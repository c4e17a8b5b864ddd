#!/usr/bin/env python3
"""Puts the page together as one self-contained HTML file.

  bundle_page.py PAGE_DIR CORE_JS OUT_HTML

The page's scripts are ES modules (node's tests import them as they are).
A page opened from disk may load no module from a file, so each of the
page's two scripts is bundled: its modules in the order of their imports,
each once, with the import lines and the word "export" taken out; all of
them share one scope, so two modules may not declare the same top-level
name (the browser refuses the script if they do, which the tests see).
The worker's script (its modules, with the core's glue and the wasm inside
it just before the worker's own) stands in a script element the browser
does not run; the page makes a Blob worker of its text. The two boxes are
one piece of markup (box.html) filled in twice.
"""
import pathlib
import re
import sys

IMPORT = re.compile(r'^import\s*\{[^}]*\}\s*from\s*"\./([\w.]+)";\n', re.M)
EXPORT = re.compile(r"^export (?=(?:async )?(?:const|let|class|function)\b)", re.M)


def inline(text, what):
    # The text sits inside a <script> element: it must not end it early.
    if "</script" in text.lower():
        sys.exit(f"bundle_page.py: {what} contains </script")
    return text


def bundle(page_dir, entry, before_entry=""):
    """The modules that `entry` imports, in order, then `before_entry`, then `entry`."""
    done, parts = set(), []

    def add(name, stack):
        if name in done:
            return
        if name in stack:
            sys.exit(f"bundle_page.py: modules import each other: {' -> '.join(stack + [name])}")
        text = (page_dir / name).read_text(encoding="utf-8")
        for imported in IMPORT.findall(text):
            add(imported, stack + [name])
        body = EXPORT.sub("", IMPORT.sub("", text))
        if re.search(r"^\s*(import|export)\b", body, re.M):
            sys.exit(f"bundle_page.py: {name} has an import or export this bundler does not take")
        if name == entry and before_entry:
            parts.append(before_entry)
        parts.append(f"// --- {name}\n" + inline(body, name))
        done.add(name)

    add(entry, [])
    return "\n".join(parts)


def main():
    page_dir, core_js, out = map(pathlib.Path, sys.argv[1:4])
    read = lambda name: (page_dir / name).read_text(encoding="utf-8")
    html = read("index.html")
    # Each box from one piece of markup: <!--BOX name label-->.
    box = read("box.html")
    html = re.sub(r"<!--BOX (\w+) ([^>]*?)-->\n",
                  lambda m: box.replace("{name}", m.group(1)).replace("{label}", m.group(2)), html)
    core = inline(core_js.read_text(encoding="utf-8"), core_js.name)
    parts = (("/*STYLE*/", read("style.css")),
             ("/*WORKER*/", bundle(page_dir, "worker.js", core)),
             ("/*APP*/", bundle(page_dir, "app.js")))
    for marker, text in parts:
        if html.count(marker) != 1:
            sys.exit(f"bundle_page.py: index.html must hold {marker} once")
        html = html.replace(marker, text)
    out.write_text(html, encoding="utf-8")


if __name__ == "__main__":
    main()
