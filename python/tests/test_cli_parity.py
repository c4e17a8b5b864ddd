"""The module against the real glyphmill-cli: every notation and unit, on
random texts, on edited notation and on the analyst samples."""

import json
import random

import pytest

import glyphmill
from conftest import SAMPLES, encode_args, place_of

NOTATIONS = glyphmill.notations()
# Every notation in each unit it counts in, with and without literals and a
# width; the combinations the writer refuses must be refused alike.
COMBINATIONS = [
    (notation, unit, literals, width)
    for notation, units in NOTATIONS.items()
    for unit in units
    for literals in (False, True)
    for width in (None, 40)
]


def random_bytes(rng, size):
    # Every byte, with runs of printable text so that literals form.
    out = bytearray()
    while len(out) < size:
        if rng.random() < 0.5:
            out += bytes(rng.randrange(256) for _ in range(rng.randrange(1, 8)))
        else:
            out += rng.choice([b"hello", b"a b", b"\r\n", b'"q"', b"\\", b"'", b"$x", b"{}"])
    return bytes(out[:size])


def random_text(rng, size):
    # Code points of every plane but the surrogates, ASCII most often.
    chars = []
    for _ in range(size):
        pick = rng.random()
        if pick < 0.6:
            chars.append(chr(rng.randrange(1, 128)))
        elif pick < 0.8:
            chars.append(chr(rng.randrange(128, 0xD800)))
        elif pick < 0.9:
            chars.append(chr(rng.randrange(0xE000, 0x10000)))
        else:
            chars.append(chr(rng.randrange(0x10000, 0x110000)))
    return "".join(chars)


def sample_for(rng, notation, unit):
    if unit == "bytes" or (unit is None and NOTATIONS[notation][0] == "bytes"):
        return random_bytes(rng, 600)
    return random_text(rng, 300).encode("utf-8")


@pytest.mark.parametrize("notation,unit,literals,width", COMBINATIONS)
def test_encode_and_decode_as_cli(cli, notation, unit, literals, width):
    rng = random.Random(f"{notation}/{unit}/{literals}/{width}")
    data = sample_for(rng, notation, unit)
    status, expected, err = cli.run(*encode_args(notation, unit, literals, width), data=data)
    if status == 2:
        with pytest.raises(ValueError):
            glyphmill.encode(data, notation, unit=unit, literals=literals, width=width)
        return
    assert status == 0, err
    written = glyphmill.encode(data, notation, unit=unit, literals=literals, width=width)
    assert written.encode("utf-8") == expected
    # The str of the same text writes the same notation.
    if unit != "bytes":
        assert glyphmill.encode(data.decode("utf-8"), notation, unit=unit, literals=literals,
                                width=width) == written
    back = cli.ok("decode", "--notation", notation, data=expected)
    decoded = glyphmill.decode(written, notation)
    assert (decoded if isinstance(decoded, bytes) else decoded.encode("utf-8")) == back


def edited(rng, notation_text):
    """`notation_text` with a few characters changed, dropped or doubled."""
    pieces = list(notation_text)
    for _ in range(rng.randrange(1, 4)):
        at = rng.randrange(len(pieces))
        pieces[at] = rng.choice(["", pieces[at] * 2, "x", ",", " ", "(", ")", "&", "+", "\n",
                                 "9", "&h", "0x", "'", '"', "\\", ";"])
    return "".join(pieces).encode("utf-8")


@pytest.mark.parametrize("notation", list(NOTATIONS))
def test_edited_notation_reads_or_is_refused_as_cli(cli, notation):
    rng = random.Random(notation)
    for round_ in range(12):
        text = glyphmill.encode(random_bytes(rng, 30) if NOTATIONS[notation][0] == "bytes"
                                else random_text(rng, 20), notation)
        source = edited(rng, text)
        for name in (notation, "auto"):
            status, out, err = cli.run("decode", "--quiet", "--notation", name, data=source)
            if status == 0:
                decoded = glyphmill.decode(source, name)
                got = decoded if isinstance(decoded, bytes) else decoded.encode("utf-8")
                assert got == out, (round_, name, source)
            else:
                with pytest.raises(glyphmill.NotationError) as refused:
                    glyphmill.decode(source, name)
                expected = err.splitlines()[0].removeprefix("glyphmill-cli: decode: ")
                expected = expected.removeprefix("standard input: ")
                assert str(refused.value) == expected.replace("--notation", "notation="), source


def test_auto_names_the_notation_cli_reads(cli):
    for text, name in [("Chr(72) & Chr(105)", "vb"), ("String.fromCharCode(72, 105)", "js"),
                       ("72, 105", "decimal"), ("CHR$(72, 105)", "chr$"), ("48 69", "hex")]:
        _, out, err = cli.run("decode", "--notation", "auto", data=text.encode())
        assert f"read as {name} " in err
        decoder = glyphmill.Decoder("auto")
        # Nothing comes before the notation is decided, as b"".
        assert decoder.feed(text) == b""
        result = decoder.finish()
        assert decoder.notation == name
        assert (result if isinstance(result, bytes) else result.encode()) == out
        assert glyphmill.detect(text) == name


def test_core_notation_and_its_notes_as_cli(cli):
    rng = random.Random(7)
    data = bytes(rng.randrange(256) for _ in range(5000))
    assert glyphmill.encode(data).encode() == cli.ok("encode", data=data)
    for text in [b"CHR$(72,105)", b"chr$(72, 105)", b"CHR$(&H41, 300, 7, , 65)",
                 b"CHR$(65) + CHR$(66)", b"CHR$(72)\nCHR$(105)\n", b"CHR$(1, 2, 3, 4, 5,6,7)",
                 edited(rng, glyphmill.encode(data[:200]))]:
        _, out, err = cli.run("decode", data=text)
        report = glyphmill.decode_report(text)
        assert report.result == out == glyphmill.decode(text)
        lines = [line.removeprefix("glyphmill-cli: ") for line in err.splitlines()]
        # The module words the notation hint without the command-line option.
        lines = [line.split(": try --notation")[0] for line in lines]
        assert report.lines == lines


# Characters each code page holds, and one it does not.
CODE_PAGES = {
    "Windows-1252": ("abc XYZ 019 \t\r\n éàüßñ€Œ™", "Ж"),
    "ISO-8859-5": ("abc XYZ 019 \t\r\n АБВабвЖжЯя", "é"),
    "CP1251": ("abc XYZ 019 \t\r\n АБВабвЖжЯя€", "ß"),
    "UTF-8": ("abc XYZ 019 \t\r\n éЖ€😀", None),
}


@pytest.mark.parametrize("codepage", list(CODE_PAGES))
def test_code_pages_as_cli(cli, codepage):
    rng = random.Random(codepage)
    alphabet, foreign = CODE_PAGES[codepage]
    for notation in ["chr$", "basic", "vb", "js", "html", "python"]:
        text = "".join(rng.choice(alphabet) for _ in range(200))
        if NOTATIONS[notation][0] == "bytes":
            expected = cli.ok(*encode_args(notation, codepage=codepage), data=text.encode())
            assert glyphmill.encode(text, notation, codepage=codepage).encode() == expected
            back = cli.ok("decode", "--notation", notation, "--codepage", codepage, data=expected)
            assert glyphmill.decode(expected, notation, codepage=codepage).encode() == back
        else:
            # A character notation reads bytes in the code page, and gives them back.
            page_text = text.encode(codepage)
            expected = cli.ok(*encode_args(notation, codepage=codepage), data=page_text)
            assert glyphmill.encode(page_text, notation, codepage=codepage).encode() == expected
            back = cli.ok("decode", "--notation", notation, "--codepage", codepage, data=expected)
            assert glyphmill.decode(expected, notation, codepage=codepage) == back
        if foreign is None or NOTATIONS[notation][0] != "bytes":
            continue
        # A character the code page cannot hold, at the same place.
        bad = text[:50] + "\n" + text[50:90] + foreign + text[90:]
        status, _, err = cli.run(*encode_args(notation, codepage=codepage), data=bad.encode())
        assert status == 1
        with pytest.raises(UnicodeEncodeError) as refused:
            glyphmill.encode(bad, notation, codepage=codepage)
        assert (refused.value.line, refused.value.column) == place_of(err)
        assert bad[refused.value.start] == foreign
        assert refused.value.encoding == codepage


def sample_files():
    folders = (SAMPLES, SAMPLES.parent / "scan_samples")
    return sorted(p for folder in folders for p in folder.iterdir()
                  if p.suffix not in (".md", ".tsv", ".txt"))


@pytest.mark.parametrize("path", sample_files(), ids=lambda p: f"{p.parent.name}/{p.name}")
def test_samples_scan_and_decode_as_cli(cli, path):
    source = path.read_bytes()
    for every in (False, True):
        args = ["scan", "--json", str(path)] + (["--all"] if every else [])
        expected = [json.loads(line) for line in cli.ok(*args).splitlines()]
        found = glyphmill.scan(source, path=str(path), all=every)
        got = [{"line": f.line, "column": f.column,
                "end": {"line": f.end_line, "column": f.end_column},
                "offset": f.offset, "end_offset": f.end_offset, "notation": f.notation,
                "hex": f.bytes.hex(), "codes": f.codes, "cut": f.cut,
                **({"partial": True} if f.partial else {})} for f in found]
        for row in expected:
            del row["file"], row["text"]
        assert got == expected
        for f in found:
            assert f.text.encode("utf-8", "surrogateescape") == f.bytes
        # In random pieces, the same findings.
        rng = random.Random(path.name)
        for _ in range(3):
            scanner = glyphmill.Scanner(path=str(path), all=every)
            pieces, at = [], 0
            while at < len(source):
                step = rng.choice([1, 2, 5, 64, 300, 4096])
                pieces += scanner.feed(source[at:at + step])
                at += step
            pieces += scanner.finish()
            assert [(f.line, f.column, f.offset, f.bytes) for f in pieces] == \
                [(f.line, f.column, f.offset, f.bytes) for f in found]
    # Each finding's span read on its own by its notation's reader.
    for f in glyphmill.scan(source, path=str(path)):
        if f.partial or f.cut or f.offset is None:
            continue
        span = source[f.offset:f.end_offset]
        status, out, err = cli.run("decode", "--notation", f.notation, data=span)
        if status == 0:
            decoded = glyphmill.decode(memoryview(source)[f.offset:f.end_offset], f.notation)
            assert (decoded if isinstance(decoded, bytes) else decoded.encode()) == out
        else:
            with pytest.raises(glyphmill.NotationError):
                glyphmill.decode(span, f.notation)


def test_utf16_source_as_cli(cli, tmp_path):
    script = '$a = [char]73 + [string][char]69 + [char]88\n$b = "I$([char]69)X"\n'
    path = tmp_path / "run.ps1"
    path.write_bytes(b"\xff\xfe" + script.encode("utf-16-le"))
    expected = [json.loads(line) for line in cli.ok("scan", "--json", str(path)).splitlines()]
    found = glyphmill.scan(path.read_bytes(), path=str(path))
    assert [(f.line, f.column, f.bytes.hex(), f.offset) for f in found] == \
        [(e["line"], e["column"], e["hex"], None) for e in expected]
    assert found
    # Cut anywhere, inside the mark and the units too.
    data = path.read_bytes()
    for step in (1, 3, 7):
        scanner = glyphmill.Scanner(path=str(path))
        pieces = [f for at in range(0, len(data), step) for f in scanner.feed(data[at:at + step])]
        pieces += scanner.finish()
        assert [(f.line, f.column, f.bytes) for f in pieces] == \
            [(f.line, f.column, f.bytes) for f in found]


def test_big_inputs_as_cli(cli):
    # Past the sizes from which the module releases the GIL and converts in pieces.
    rng = random.Random(11)
    data = random_bytes(rng, 700_000)
    text = random_text(rng, 300_000)
    for notation, given in [("chr$", data), ("vb", data), ("hex", data), ("js", text),
                            ("html", text)]:
        raw = given if isinstance(given, bytes) else given.encode()
        written = glyphmill.encode(given, notation)
        assert written.encode() == cli.ok(*encode_args(notation), data=raw)
        decoded = glyphmill.decode(written, notation)
        assert (decoded if isinstance(decoded, bytes) else decoded.encode()) == \
            cli.ok("decode", "--quiet", "--notation", notation, data=written.encode())
    source = glyphmill.encode(data, "vb") + " & Chr(x)"
    _, _, err = cli.run("decode", "--notation", "vb", data=source.encode())
    with pytest.raises(glyphmill.NotationError) as refused:
        glyphmill.decode(source, "vb")
    assert "glyphmill-cli: decode: standard input: " + str(refused.value) == err.splitlines()[0]
    assert refused.value.offset == len(source) - 2


@pytest.mark.parametrize("text,codepage", [("ab\nc\x01d", "Windows-1252"), ("A", "UTF-16")])
def test_bytes_below_nine_through_a_code_page_refused_as_cli(cli, text, codepage):
    status, _, err = cli.run("encode", "--codepage", codepage, data=text.encode())
    assert status == 1
    with pytest.raises(UnicodeEncodeError) as refused:
        glyphmill.encode(text, codepage=codepage)
    assert err.rstrip("\n").endswith(": " + refused.value.reason)
    if "line" in err:
        assert (refused.value.line, refused.value.column) == place_of(err)
