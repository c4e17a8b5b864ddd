"""Shared pieces of the module's tests: the real glyphmill-cli to compare with."""

import os
import pathlib
import re
import subprocess

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
SAMPLES = ROOT / "notations" / "tests" / "analyst_samples"
PLACE = re.compile(r"line (\d+), column (\d+)")


class Cli:
    """glyphmill-cli as built beside the module (GLYPHMILL_CLI names it)."""

    def __init__(self, path):
        self.path = path

    def run(self, *args, data=b""):
        """(status, stdout bytes, stderr text) of one run with `data` on stdin."""
        done = subprocess.run([self.path, *args], input=data, capture_output=True, check=False)
        return done.returncode, done.stdout, done.stderr.decode("utf-8", "replace")

    def ok(self, *args, data=b""):
        status, out, err = self.run(*args, data=data)
        assert status == 0, err
        return out


@pytest.fixture(scope="session")
def cli():
    path = os.environ.get("GLYPHMILL_CLI")
    if not path:
        pytest.skip("GLYPHMILL_CLI does not name a glyphmill-cli")
    return Cli(path)


def encode_args(notation, unit=None, literals=False, width=None, codepage=None):
    """The glyphmill-cli words for the keywords of glyphmill.encode."""
    args = ["encode", "--notation", notation]
    if unit:
        args += ["--unit", unit]
    if literals:
        args.append("--literals")
    if width:
        args += ["--width", str(width)]
    if codepage:
        args += ["--codepage", codepage]
    return args


def place_of(message):
    """(line, column) that a glyphmill-cli message names."""
    found = PLACE.search(message)
    assert found, message
    return int(found.group(1)), int(found.group(2))
