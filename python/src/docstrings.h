/*
 * Holds the help texts that module.cpp passes to pybind11 when it defines the functions and
 * classes of the Python module, and to the call that creates NotationError. The module turns off
 * pybind11's generated function signatures, so the signature opening a text is the one users see,
 * and it has to be kept in step with the py::arg names and defaults by hand. The texts are raw
 * literals: quotes, parentheses and backslashes stand as they are, and only the closing delimiter
 * with its doc tag ends one.
 */
#pragma once
// What help() says about each function and class of the glyphmill package.

namespace glyphmill::python {

// The js example gives three codes for two characters because U+1F600 counts as two UTF-16 units,
// 0xD83D and 0xDE00, or 55357 and 56832. Options are checked before the code page is opened, so a
// bad option raises ValueError even when the code page name is unknown too. A str going into a
// character notation does not pass through the code page, yet an unknown name still raises
// LookupError.
inline constexpr const char* kEncodeDoc =
    R"doc(encode(data: bytes | str, notation: str = "chr$", *, unit: str | None = None, literals: bool = False, width: int | None = None, codepage: str | None = None) -> str

The notation of `data`, as glyphmill-cli encode --notation NOTATION writes it.

    encode(b"abc")                          -> 'CHR$(97, 98, 99)'
    encode("ab\r\n", "vb")                  -> 'Chr(97) & Chr(98) & Chr(13) & Chr(10)'
    encode("ab\r\n", "vb", literals=True)   -> '"ab" & Chr(13) & Chr(10)'
    encode("a\U0001F600", "js")             -> 'String.fromCharCode(97, 55357, 56832)'
    encode("\u00e9", codepage="Windows-1252") -> 'CHR$(233)'

data: bytes-like (read in place) or str (its UTF-8). notation: a name of
notations(). unit: one of the notation's units (its first by default).
literals: printable runs as the language's string literals. width: lines of
about that many characters, as the language continues them. codepage: for a
byte notation, the code page whose bytes the codes count (the text being the
str, or UTF-8 bytes); for a character notation, the code page that
bytes-like data is written in.

Raises ValueError for an option the notation does not have, NotationError
for bytes that are not UTF-8 where a character notation counts characters,
UnicodeEncodeError for a character the code page cannot hold (and, in chr$,
for one that becomes a byte below 9, which decodes as 9), LookupError for an
unknown code page.)doc";

// ResultIsStr picks the return type: str when a byte notation has a code page or a character
// notation has none, bytes otherwise. With "auto" the type therefore depends on the text itself.
inline constexpr const char* kDecodeDoc =
    R"doc(decode(text: str | bytes, notation: str = "chr$", *, codepage: str | None = None) -> bytes | str

What `text` stands for, as glyphmill-cli decode --notation NOTATION gives it.
A byte notation gives bytes, or a str through `codepage`; a character
notation (js, powershell, html) gives a str, or bytes in `codepage`.
notation="auto" reads the notation that detect() finds.

    decode("CHR$(104, 105)")                      -> b'hi'
    decode("Chr(104) & Chr(&H69)", "vb")          -> b'hi'
    decode("String.fromCharCode(104, 105)", "js") -> 'hi'
    decode("CHR$(233)", codepage="Windows-1252")  -> '\u00e9'
    decode("Chr(x)", "vb") -> NotationError: line 1, column 5: read as vb: "x" is a variable: only constant codes can be read

chr$ is lenient and refuses nothing (decode_report tells what it passed
over); the other readers read text as its editor saved it (a UTF-8 byte
order mark is dropped, UTF-16 with its mark is read as its text). Raises
NotationError where a reader stops, UnicodeDecodeError for decoded bytes
that the code page does not hold, UnicodeEncodeError for decoded characters
that it cannot hold, LookupError for an unknown code page.)doc";

// The note's place 1:8 is the comma: CHR$( takes columns 1 to 5 and 72 columns 6 and 7. The report
// and the decode each read the whole input, and a hint without any note is enough to make the
// result true.
inline constexpr const char* kDecodeReportDoc =
    R"doc(decode_report(text: str | bytes, *, codepage: str | None = None) -> DecodeReport

decode(text) in chr$, with what its lenient reading passed over or changed:
the notes and hints that glyphmill-cli decode prints on standard error.

    r = decode_report("CHR$(72,105)")
    r.result -> b'H'
    r.notes  -> [Note(ignored, 1:8, 'ignored after the number 72: ",105"')]
    r.hints  -> ['blank_after_comma', 'notation'];  r.likely_notation -> 'basic'
    bool(decode_report("CHR$(72, 105)")) -> False: nothing passed over)doc";

// The default filter is gn::Notable, applied to each expression after it is found; all=True skips
// that test and does not change how the source is read. In the example x, a blank, = and a blank
// come first, hence column 5.
inline constexpr const char* kScanDoc =
    R"doc(scan(source: str | bytes, *, path: str | None = None, all: bool = False) -> list[Finding]

Every expression built from codes in a source file, as glyphmill-cli scan
finds it. The extension of `path` tells the language (.bas .vbs .js .py .ps1
.sql .cs .html ...); without one it is told from the text. By default only
what an analyst reads: two codes or more, arithmetic, or codes joined with
literals; all=True adds single codes such as &#39;.

    scan("x = Chr(104) & Chr(105)", path="a.bas")
        -> [Finding(line=1, column=5, notation=vb, text='hi')]

Raises NotationError for a UTF-16 source that ends inside a character or
holds a lone surrogate.)doc";

// Notations() copies the units in the order the library lists them, so the promise that the
// default comes first rests on that order.
inline constexpr const char* kNotationsDoc = R"doc(notations() -> dict[str, tuple[str, ...]]

Every notation's name with the units it counts in, its default first:
{'chr$': ('bytes',), ..., 'vb': ('bytes', 'utf16'), 'js': ('utf16',), ...})doc";

// In the examples only the blank after the comma separates 'chr$' from 'basic'.
inline constexpr const char* kDetectDoc = R"doc(detect(text: str | bytes) -> str | None

The notation whose reader reads all of `text`, or None.

    detect("Chr(72) & Chr(105)") -> 'vb'
    detect("CHR$(72, 105)")      -> 'chr$'
    detect("CHR$(72,105)")       -> 'basic'
    detect("/etc/passwd")        -> None)doc";

// The first feed, even an empty one, settles whether pieces are str or bytes-like. A piece of the
// other kind raises TypeError and leaves the Encoder usable, while a refused conversion finishes
// it and later calls raise ValueError.
inline constexpr const char* kEncoderDoc =
    R"doc(Encoder(notation: str = "chr$", *, unit=None, literals=False, width=None, codepage=None)

encode() of an input of any size that arrives in pieces, in constant memory:
feed(data) returns the notation of what the piece completes, finish() the
rest; joined, they are encode() of the whole. Pieces may be cut anywhere,
inside a UTF-8 character too, and are all str or all bytes-like. One thread
at a time: another gets ValueError.)doc";

// The empty result before "auto" decides is bytes even if the notation found later gives str. The
// code page is opened before the notation name is looked up, the reverse of decode(), so with both
// names wrong this raises LookupError and decode() ValueError.
inline constexpr const char* kDecoderDoc = R"doc(Decoder(notation: str = "chr$", *, codepage=None)

decode() of notation of any size that arrives in pieces cut anywhere, in
constant memory: feed(text) returns what the pieces so far complete,
finish() the rest; joined, they are decode() of the whole, refusals
included. With "auto" nothing comes (b'') until the notation is decided, in
the first MiB or at finish(); .notation then names it. One thread at a time:
another gets ValueError.)doc";

// Unlike the Encoder, it does not check that pieces are of one kind, since each is read as bytes.
// finish() marks the Scanner finished before it does its work, so it cannot be called again even
// if it raises.
inline constexpr const char* kScannerDoc =
    R"doc(Scanner(*, path: str | None = None, all: bool = False)

scan() of a source of any size that arrives in pieces cut anywhere, holding
at most one expression (1 MiB) and a few bytes before it: feed(source)
returns the findings that end within what was fed, finish() the rest;
joined, they are scan() of the whole. A str piece is read as its UTF-8.
One thread at a time: another gets ValueError.)doc";

// Offsets count a dropped UTF-8 mark: an expression at the very start of the text after a mark has
// offset 3. `end` is built from end_line and end_column on each access.
inline constexpr const char* kFindingDoc = R"doc(One expression that scan() found.

line, column: where it starts (from 1, the column in characters); end_line,
end_column, and end as the pair: the place after it; offset, end_offset: its
bytes in the source, a str's being its UTF-8 (None for a UTF-16 source); notation: the reader's name;
bytes: what it decodes to; text: those bytes as a str, bytes that are not
UTF-8 as surrogate escapes (text.encode("utf-8", "surrogateescape") ==
bytes); codes: how many codes it holds; computed: a code is arithmetic;
literal: string literals join the codes; partial: it went on with something
not constant, and this is its constant part before that; cut: the scan held
1 MiB of it and stopped there.)doc";

// The kinds named here have to match the strings KindName returns.
inline constexpr const char* kNoteDoc = R"doc(One thing a chr$ decode passed over.

kind: 'ignored' (text after a field's number), 'no_number' (a field without
a number, which gives 9) or 'limited' (a number outside 9..255); line and
column; text: the words glyphmill-cli prints after the place.)doc";

// The three notes shown in `lines` come from kShownNotes in module.cpp, so a change there needs
// one here.
inline constexpr const char* kDecodeReportClassDoc = R"doc(What decode_report() gives.

result: as decode() gives it; notes: the first 16 Notes; note_count: all of
them; hints: 'blank_after_comma', 'one_call', 'lower_case_hex',
'capital_name', 'notation'; likely_notation: the notation that reads the
text as meant, or None; lines: the first three notes, a count of the rest
and the hints, in glyphmill-cli's words (the notation hint without its
command-line option); summary: all that in one line.
False when the decode passed over nothing.)doc";

// The attributes are set on each instance by RaiseNotationError, not on the class. scan() and
// Scanner refusals carry notation None, because they concern the source text before any reader has
// it.
inline constexpr const char* kNotationErrorDoc =
    R"doc(Notation that a reader cannot read, or text that a writer cannot write.

A ValueError; str() is 'line 1, column 5: read as vb: "x" is a
variable: only constant codes can be read'.
line, column: from 1, the column in characters; offset: from 0, in the
input's units (characters of a str, bytes of a bytes-like input; None for a
UTF-16 input; a Decoder counts bytes of everything fed); reason: the words
after the place; notation: the reader's or writer's name, or None when no
reader read the input.)doc";

}  // namespace glyphmill::python
