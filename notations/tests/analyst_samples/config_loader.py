"""Hand-written test sample for the glyphmill scanner: a settings loader from
a typosquatted package that runs a hidden second stage."""
import json
import os

DEFAULTS = {"timeout": 30, "retries": 2, "color": True}


def load(path="~/.toolrc"):
    full = os.path.expanduser(path)
    if not os.path.exists(full):
        return dict(DEFAULTS)
    with open(full, encoding="utf-8") as fh:
        return {**DEFAULTS, **json.load(fh)}


def _stage2():
    host = bytearray([49, 57, 50, 46, 48, 46, 50, 46, 49, 52]).decode()
    ext = "".join(map(chr, (0x2e, 0x73, 0x6f)))
    up = b"\x2e\x2e".decode("ascii")
    letters = [chr(i + 65) for i in range(26)]
    code = bytes([112, 114, 105, 110, 116, 40, 49, 41]).decode()
    exec(code)
    return host, ext, up, letters, chr(0x41)


if __name__ == "__main__":
    cfg = load()
    print("loaded", len(cfg), "settings; see bytes([104, 105]) in the docs")
    _stage2()
