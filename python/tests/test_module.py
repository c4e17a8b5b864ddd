"""The module's own face: refusals and their places, the types it takes and
gives, streaming in pieces, and threads converting at once."""

import ast
import concurrent.futures
import random
import re

import pytest

import glyphmill

NOTATIONS = glyphmill.notations()


# (name, text, notation, line, column, offset, reason); offsets count
# characters of a str and bytes of bytes, worked out by hand.
REFUSALS = [
    ("variable", "Chr(104) & Chr(x)", "vb", 1, 16, 15, '"x" is a variable: only constant codes can be read'),
    ("second line", "Chr(104) & _\r\n  Chr(x)", "vb", 2, 7, 20, '"x" is a variable: only constant codes can be read'),
    ("after a wide character", "\"€\" & Chr(x)", "vb", 1, 11, 10, '"x" is a variable: only constant codes can be read'),
    ("lone surrogate", "String.fromCharCode(55357)", "js", 1, 21, 20, None),
    ("float", "chr(104.0)", "python", 1, 5, 4, None),
]


@pytest.mark.parametrize("name,text,notation,line,column,offset,reason", REFUSALS,
                         ids=[r[0] for r in REFUSALS])
def test_refusal_place(name, text, notation, line, column, offset, reason):
    with pytest.raises(glyphmill.NotationError) as refused:
        glyphmill.decode(text, notation)
    e = refused.value
    assert isinstance(e, ValueError)
    assert (e.line, e.column, e.offset, e.notation) == (line, column, offset, notation)
    if reason:
        assert e.reason == reason
    assert str(e).startswith(f"line {line}, column {column}: read as {notation}: ")
    # As bytes the offset counts the UTF-8 bytes before it.
    with pytest.raises(glyphmill.NotationError) as as_bytes:
        glyphmill.decode(text.encode(), notation)
    assert as_bytes.value.offset == len(text[:offset].encode())


def test_refusal_after_a_byte_order_mark():
    with pytest.raises(glyphmill.NotationError) as refused:
        glyphmill.decode(b"\xef\xbb\xbfChr(x)", "vb")
    assert (refused.value.line, refused.value.column, refused.value.offset) == (1, 5, 7)


def test_encode_refusal_of_bytes_that_are_not_utf8():
    with pytest.raises(glyphmill.NotationError) as refused:
        glyphmill.encode(b"ab\ncd\xffe", "js")
    assert (refused.value.line, refused.value.column, refused.value.offset) == (2, 3, 5)


def test_code_page_refusals_as_codecs_give_them():
    with pytest.raises(UnicodeEncodeError) as refused:
        glyphmill.encode("ab\ncd€", codepage="ISO-8859-1")
    e = refused.value
    assert (e.encoding, e.object, e.start, e.end) == ("ISO-8859-1", "ab\ncd€", 5, 6)
    assert (e.line, e.column) == (2, 3)
    # Decoded bytes that the code page does not hold: the code's index.
    with pytest.raises(UnicodeDecodeError) as refused:
        glyphmill.decode("CHR$(65, 66, 174)", codepage="ISO-8859-7")
    assert (refused.value.object, refused.value.start) == (b"AB\xae", 2)
    # The core's notation through a code page: bytes below 9 do not come back.
    with pytest.raises(UnicodeEncodeError) as refused:
        glyphmill.encode("ab\x01", codepage="Windows-1252")
    assert refused.value.start == 2
    assert glyphmill.encode("ab\x01", "basic", codepage="Windows-1252") == \
        "CHR$(97) + CHR$(98) + CHR$(1)"
    with pytest.raises(LookupError):
        glyphmill.encode("a", codepage="no-such-page")


def test_arguments_refused():
    with pytest.raises(ValueError, match="unknown notation 'cobol'"):
        glyphmill.encode(b"a", "cobol")
    with pytest.raises(ValueError, match="does not count in bytes"):
        glyphmill.encode(b"a", "js", unit="bytes")
    with pytest.raises(ValueError, match="unknown unit"):
        glyphmill.encode(b"a", "vb", unit="words")
    with pytest.raises(ValueError):
        glyphmill.encode(b"a", "auto")
    with pytest.raises(TypeError):
        glyphmill.encode(12)
    with pytest.raises(TypeError):
        glyphmill.decode(memoryview(b"CHR$(65, 66)")[::2])


def test_inputs_and_results_by_type():
    data = bytearray(b"hi")
    for given in (b"hi", data, memoryview(data), memoryview(b"xhix")[1:3], "hi"):
        assert glyphmill.encode(given) == "CHR$(104, 105)"
    assert glyphmill.decode("CHR$(104, 105)") == b"hi"
    assert glyphmill.decode(b"Chr(104) & ChrW(&H20AC)", "vb") == b"h\xe2\x82\xac"
    assert glyphmill.decode("String.fromCharCode(104, 8364)", "js") == "h€"
    assert glyphmill.decode("CHR$(233)", codepage="Windows-1252") == "é"
    assert glyphmill.decode("String.fromCharCode(233)", "js", codepage="Windows-1252") == b"\xe9"
    assert glyphmill.encode("é") == "CHR$(195, 169)"
    assert glyphmill.encode("") == ""
    assert glyphmill.decode("") == b""


def test_report_of_a_clean_and_a_lenient_decode():
    assert not glyphmill.decode_report("CHR$(72, 105)")
    report = glyphmill.decode_report("CHR$(72,105, 300)")
    assert report.result == b"H\xff"
    assert [(n.kind, n.line, n.column) for n in report.notes] == \
        [("ignored", 1, 8), ("limited", 1, 14)]
    assert report.note_count == 2
    assert "blank_after_comma" in report.hints


def test_findings():
    source = 'x = "ab" & Chr(13)\ny = Chr(104) & Chr(k)\n'
    found = glyphmill.scan(source, path="a.bas", all=True)
    assert [(f.line, f.column, f.end, f.text, f.partial, f.literal) for f in found] == [
        (1, 5, (1, 19), "ab\r", False, True), (2, 5, (2, 13), "h", True, False)]
    assert found[0].offset == 4 and found[0].end_offset == 18
    assert glyphmill.scan(b"MyChr(104), Chr(x)", path="a.bas") == []
    assert [f.text for f in glyphmill.scan("&#39;", path="a.html", all=True)] == ["'"]


def cut_at_random(rng, data):
    pieces, at = [], 0
    while at < len(data):
        step = rng.choice([0, 1, 1, 2, 3, 7, 64, 1000])
        pieces.append(data[at:at + step])
        at += step
    return pieces


def test_streaming_in_random_pieces_equals_whole():
    rng = random.Random(3)
    text = bytes(rng.randrange(9, 256) for _ in range(3000))
    utf8 = "".join(chr(rng.choice([65, 0x20AC, 0x1F600, 10, 13, 34, 92])) for _ in range(800))
    for notation, units in NOTATIONS.items():
        for unit in units:
            data = text if unit == "bytes" else utf8.encode()
            whole = glyphmill.encode(data, notation, unit=unit)
            for _ in range(3):
                encoder = glyphmill.Encoder(notation, unit=unit)
                written = "".join(encoder.feed(memoryview(data)[0:0]) for _ in range(1))
                written += "".join(encoder.feed(p) for p in cut_at_random(rng, data))
                assert written + encoder.finish() == whole, (notation, unit)
                decoder = glyphmill.Decoder(notation)
                pieces = [decoder.feed(p) for p in cut_at_random(rng, whole.encode())]
                pieces.append(decoder.finish())
                joined = b"".join(pieces) if isinstance(pieces[-1], bytes) else "".join(pieces)
                assert joined == glyphmill.decode(whole, notation), (notation, unit)


def test_streaming_refusal_equals_whole():
    source = b"Chr(104) & _\r\n Chr(105) & Chr(x)"
    with pytest.raises(glyphmill.NotationError) as whole:
        glyphmill.decode(source, "vb")
    for cut in range(len(source)):
        decoder = glyphmill.Decoder("vb")
        with pytest.raises(glyphmill.NotationError) as pieces:
            decoder.feed(source[:cut])
            decoder.feed(source[cut:])
            decoder.finish()
        assert str(pieces.value) == str(whole.value)
        assert pieces.value.offset == whole.value.offset
        with pytest.raises(ValueError, match="finished"):
            decoder.feed(b"")


def test_threads_convert_at_once():
    rng = random.Random(5)
    # Over the size from which the GIL is released.
    inputs = [bytes(rng.randrange(256) for _ in range(1 << 17)) for _ in range(4)]
    notations = ["chr$", "vb", "decimal", "sql"]
    expected = {(i, n): glyphmill.encode(d, n) for i, d in enumerate(inputs) for n in notations}

    def work(key):
        index, notation = key
        written = glyphmill.encode(inputs[index], notation)
        back = glyphmill.decode(written, notation)
        found = glyphmill.scan(written, path="x.sql") if notation == "sql" else []
        return written, back, len(found)

    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        keys = list(expected) * 3
        for key, (written, back, _) in zip(keys, pool.map(work, keys)):
            assert written == expected[key]
            assert back == bytes(max(b, 9) for b in inputs[key[0]]) or key[1] != "chr$"
            if key[1] != "chr$":
                assert back == inputs[key[0]]


def test_one_stream_from_two_threads_is_refused_not_mixed():
    encoder = glyphmill.Encoder("vb")
    big = bytes(range(256)) * 4096
    results = []

    def feed():
        try:
            results.append(encoder.feed(big))
        except ValueError as e:
            results.append(e)

    with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
        for _ in pool.map(lambda _: feed(), range(2)):
            pass
    written = [r for r in results if isinstance(r, str)]
    refused = [r for r in results if isinstance(r, ValueError)]
    assert written and len(written) + len(refused) == 2
    assert all("in use" in str(r) for r in refused)


EXAMPLE = re.compile(r"^\s+((?:encode|decode|detect|scan)\(.*\))\s+-> (.+)$")


def test_docstring_examples():
    """Every `call -> result` line of help() holds."""
    checked = 0
    for function in (glyphmill.encode, glyphmill.decode, glyphmill.detect):
        for line in function.__doc__.splitlines():
            found = EXAMPLE.match(line)
            if not found:
                continue
            call, result = found.groups()
            checked += 1
            if result.startswith("NotationError: "):
                with pytest.raises(glyphmill.NotationError) as refused:
                    eval(call, vars(glyphmill))  # pylint: disable=eval-used
                assert str(refused.value) == result.removeprefix("NotationError: ")
            else:
                assert eval(call, vars(glyphmill)) == ast.literal_eval(result), line
    assert checked >= 12


def test_encoder_takes_nothing_after_a_refusal():
    encoder = glyphmill.Encoder("js")
    assert encoder.feed(b"ab") == "String.fromCharCode(97, 98"
    with pytest.raises(glyphmill.NotationError) as refused:
        encoder.feed(b"c\xff")
    assert refused.value.offset == 3
    with pytest.raises(ValueError, match="finished"):
        encoder.feed(b"d")
    # Pieces are all bytes-like or all str.
    mixed = glyphmill.Encoder("vb")
    assert mixed.feed(b"a") == "Chr(97)"
    with pytest.raises(TypeError):
        mixed.feed("b")


def test_streaming_through_a_code_page_equals_whole():
    rng = random.Random(9)
    text = "".join(rng.choice("ab\r\néàü€Œ ") for _ in range(500))
    whole = glyphmill.encode(text, codepage="Windows-1252")
    pieces = cut_at_random(rng, text)
    encoder = glyphmill.Encoder(codepage="Windows-1252")
    assert "".join(encoder.feed(p) for p in pieces) + encoder.finish() == whole
    # UTF-8 bytes cut inside a character wait for the rest.
    encoder = glyphmill.Encoder(codepage="Windows-1252")
    written = "".join(encoder.feed(p) for p in cut_at_random(rng, text.encode()))
    assert written + encoder.finish() == whole
    decoder = glyphmill.Decoder(codepage="Windows-1252")
    decoded = "".join(decoder.feed(p) for p in cut_at_random(rng, whole)) + decoder.finish()
    assert decoded == text
    # A refusal names the same line and column whatever the pieces.
    bad = text[:300] + "Ж" + text[300:]
    with pytest.raises(UnicodeEncodeError) as at_once:
        glyphmill.encode(bad, codepage="Windows-1252")
    encoder = glyphmill.Encoder(codepage="Windows-1252")
    with pytest.raises(UnicodeEncodeError) as in_pieces:
        for piece in cut_at_random(rng, bad):
            encoder.feed(piece)
    assert (in_pieces.value.line, in_pieces.value.column) == \
        (at_once.value.line, at_once.value.column)
    assert in_pieces.value.object[in_pieces.value.start] == "Ж"
    # Also when the pieces are bytes cut inside the character.
    for _ in range(20):
        encoder = glyphmill.Encoder(codepage="Windows-1252")
        with pytest.raises(UnicodeEncodeError) as in_bytes:
            for piece in cut_at_random(rng, bad.encode()):
                encoder.feed(piece)
        assert (in_bytes.value.line, in_bytes.value.column) == \
            (at_once.value.line, at_once.value.column)
        assert in_bytes.value.object[in_bytes.value.start] == "Ж"


def test_decoder_refusal_of_a_character_its_pieces_cut():
    # 195 begins a UTF-8 character; 40 cannot go on with it.
    decoder = glyphmill.Decoder(codepage="UTF-8")
    assert decoder.feed("CHR$(65, 195, ") == "A"
    with pytest.raises(UnicodeDecodeError) as refused:
        decoder.feed("40, 66)")
        decoder.finish()
    e = refused.value
    assert e.object[e.start] == 195
    assert e.object[e.start + 1:].startswith(b"(")
