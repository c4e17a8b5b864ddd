"""Text to the source-code notation of character codes, and back.

    >>> import glyphmill
    >>> glyphmill.encode(b"abc")
    'CHR$(97, 98, 99)'
    >>> glyphmill.decode("Chr(104) & Chr(105)", "vb")
    b'hi'
    >>> glyphmill.encode("ab\\r\\n", "js")
    'String.fromCharCode(97, 98, 13, 10)'

The conversions are glyphmill-cli's own, compiled in: the same results byte
for byte, the same refusals. Bytes-like inputs (bytes, bytearray,
memoryview) are read in place; inputs of 64 KiB or more convert with the
GIL released, so several threads convert at once.

encode, decode, decode_report, detect, scan and notations convert whole
inputs; Encoder, Decoder and Scanner take inputs of any size in pieces. A
reader's refusal raises NotationError (a ValueError) with its line, column and
offset; a code page that cannot hold a character, or decoded bytes that are
not valid in it, raise UnicodeEncodeError or UnicodeDecodeError as Python's
codecs do; an unknown code page name raises LookupError.
"""

from ._glyphmill import (
    DecodeReport,
    Decoder,
    Encoder,
    Finding,
    Note,
    NotationError,
    Scanner,
    decode,
    decode_report,
    detect,
    encode,
    notations,
    scan,
)

__all__ = [
    "DecodeReport",
    "Decoder",
    "Encoder",
    "Finding",
    "Note",
    "NotationError",
    "Scanner",
    "decode",
    "decode_report",
    "detect",
    "encode",
    "notations",
    "scan",
]

# Shown as glyphmill's own by help() and in tracebacks.
for _name in __all__:
    globals()[_name].__module__ = "glyphmill"
del _name
