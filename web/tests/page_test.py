"""The page in real headless Chromium, opened from disk: typing, clicks,
access keys, the copy button, files, code pages, large texts, zoom.

  /usr/bin/python3 web/tests/page_test.py PAGE.html [SCREENSHOT_DIR]
"""
import functools
import http.server
import os
import random
import sys
import tempfile
import threading
import unittest

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select, WebDriverWait

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import TIMEOUT, Browser  # noqa: E402

PAGE = None
SHOTS = None

# The Info dialog's help: one paragraph for each of these, after the first.
INFORMATION_HEADS = ["Notation: ", "Code page: ", "Line breaks: ", "Files: "]


def notation(data):
    """Code notation written out independently of the page."""
    return "CHR$(" + ", ".join(str(b) for b in data) + ")" if data else ""


def characters_1252(data):
    """The characters Windows-1252 bytes stand for, line breaks as they are."""
    return "".join(chr(b) if b in (0x81, 0x8D, 0x8F, 0x90, 0x9D) else bytes([b]).decode("cp1252") for b in data)


def box_text_1252(data):
    """How a box shows Windows-1252 bytes: CR LF a line break, lone LF and CR as symbols."""
    text, i = [], 0
    while i < len(data):
        b = data[i]
        if b == 13 and i + 1 < len(data) and data[i + 1] == 10:
            text.append("\n")
            i += 2
            continue
        if b == 13:
            text.append("\u240d")
        elif b == 10:
            text.append("\u240a\n")
        elif b in (0x81, 0x8D, 0x8F, 0x90, 0x9D):
            text.append(chr(b))  # unassigned: the C1 control of the same number
        else:
            text.append(bytes([b]).decode("cp1252"))
        i += 1
    return "".join(text)


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.browser = Browser()
        cls.d = cls.browser.driver

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()

    def setUp(self):
        self.browser.open(PAGE)

    # --- helpers ------------------------------------------------------------

    def box(self, name):
        return self.d.find_element("id", name)

    def value(self, name):
        return self.box(name).get_property("value")

    def status(self):
        return self.box("status-text").text

    def run_command(self, act):
        """Does `act` (a click or key) and waits for the command it starts to end."""
        before = self.browser.finished()
        act()
        self.browser.wait_finished(before)

    def click(self, button_id):
        self.run_command(lambda: self.box(button_id).click())

    def alt(self, key):
        self.run_command(lambda: ActionChains(self.d).key_down(Keys.ALT).send_keys(key).key_up(Keys.ALT).perform())

    def set_box(self, name, text):
        self.browser.js("document.getElementById(arguments[0]).value = arguments[1]", name, text)

    def open_file(self, name, data):
        with tempfile.NamedTemporaryFile(suffix=".txt", delete=False) as f:
            f.write(data)
        self.addCleanup(os.unlink, f.name)
        self.run_command(lambda: self.box(f"{name}-file").send_keys(f.name))

    def saved(self, file_name):
        path = os.path.join(self.browser.downloads, file_name)
        # Chromium writes a .crdownload file first and renames it when done.
        WebDriverWait(self.d, TIMEOUT).until(lambda d: os.path.exists(path))
        with open(path, "rb") as f:
            data = f.read()
        os.unlink(path)
        return data

    def screenshot(self, name):
        if SHOTS:
            self.d.save_screenshot(os.path.join(SHOTS, name))

    # --- the dialog ---------------------------------------------------------

    def test_starts_with_empty_boxes_and_the_caret_in_the_upper_box(self):
        self.assertEqual(self.d.title, "Glyphmill")
        self.assertEqual(self.browser.js("return document.activeElement.id"), "upper")
        self.assertEqual((self.value("upper"), self.value("lower")), ("", ""))
        labels = [self.box(i).text for i in ("encode", "decode", "info")]
        self.assertEqual(labels, ["Text to CHR$", "CHR$ to Text", "Info"])
        self.assertEqual(Select(self.box("code-page")).first_selected_option.text, "Windows-1252")
        self.assertEqual(self.box("notation").get_property("value"), "chr$")

    def test_typed_text_converts_both_ways(self):
        rows = [
            ("letters", "abc", "CHR$(97, 98, 99)"),
            ("Enter is CR LF", "a" + Keys.ENTER + "b", "CHR$(97, 13, 10, 98)"),
            ("Windows-1252 letters", "é€ÿ", "CHR$(233, 128, 255)"),
            ("blank and no-break space", " \u00a0", "CHR$(32, 160)"),
        ]
        for name, keys, expected in rows:
            with self.subTest(name):
                self.browser.open(PAGE)
                self.box("upper").send_keys(keys)
                typed = self.value("upper")
                self.click("encode")
                self.assertEqual(self.value("lower"), expected)
                self.assertEqual(self.value("upper"), typed)
                self.set_box("upper", "")
                self.click("decode")
                self.assertEqual(self.value("upper"), typed)
                self.assertEqual(self.value("lower"), expected)

    def test_access_keys_run_the_commands(self):
        self.box("upper").send_keys("Hi")
        self.alt("t")
        self.assertEqual(self.value("lower"), "CHR$(72, 105)")
        self.box("lower").send_keys(Keys.END, Keys.BACKSPACE, ", 33)")
        self.alt("c")
        self.assertEqual(self.value("upper"), "Hi!")
        ActionChains(self.d).key_down(Keys.ALT).send_keys("i").key_up(Keys.ALT).perform()
        self.browser.wait_for("document.getElementById('info-box').open")
        self.assertEqual(self.box("info-title").text, "Information")
        # It describes this page: its help for notation, code page and detect, not a right-click menu.
        paragraphs = [p.get_property("textContent")
                      for p in self.box("info-text").find_elements("css selector", "p")]
        self.assertEqual([p[:len(h)] for p, h in zip(paragraphs[1:], INFORMATION_HEADS)], INFORMATION_HEADS)
        self.assertIn('"detect"', paragraphs[1])
        self.assertNotIn("right-click", " ".join(paragraphs))
        self.screenshot("web-information.png")
        # While the information box is open the dialog takes no command: a
        # command would have started within the key's own handling.
        finished = self.browser.finished()
        ActionChains(self.d).key_down(Keys.ALT).send_keys("c").key_up(Keys.ALT).perform()
        self.assertEqual(self.browser.js("return [document.body.dataset.busy, document.body.dataset.finished]"),
                         [None, str(finished)])
        ActionChains(self.d).send_keys(Keys.ESCAPE).perform()
        self.browser.wait_for("!document.getElementById('info-box').open")
        self.assertEqual((self.value("upper"), self.value("lower")), ("Hi!", "CHR$(72, 105, 33)"))

    def test_every_control_has_a_name_of_its_own_for_screen_readers(self):
        controls = self.d.find_elements("css selector", "button, textarea, select")
        names = [c.accessible_name for c in controls if c.is_displayed()]
        # four buttons per box, two boxes, three commands, swap, the notation, the code page
        self.assertEqual(len(names), 16)
        self.assertNotIn("", names)
        self.assertEqual(len(set(names)), len(names), names)
        self.assertEqual(self.box("upper").accessible_name, "Text")
        self.assertEqual(self.box("lower-copy").accessible_name, "Copy CHR$ notation")

    def test_keyboard_alone_reaches_and_presses_the_buttons(self):
        self.box("upper").send_keys("a")
        ActionChains(self.d).send_keys(Keys.TAB).perform()
        self.assertEqual(self.browser.js("return document.activeElement.id"), "encode")
        self.run_command(lambda: ActionChains(self.d).send_keys(Keys.SPACE).perform())
        self.assertEqual(self.value("lower"), "CHR$(97)")
        # The button keeps the focus through the command, which disables it meanwhile.
        self.assertEqual(self.browser.js("return document.activeElement.id"), "encode")

    def test_shift_enter_types_a_lone_line_feed(self):
        self.box("upper").send_keys("a", Keys.SHIFT, Keys.ENTER, Keys.SHIFT, "b", Keys.ENTER, "c")
        self.click("encode")
        self.assertEqual(self.value("lower"), "CHR$(97, 10, 98, 13, 10, 99)")

    def test_lone_line_feed_and_carriage_return_survive_the_box(self):
        self.set_box("lower", "CHR$(97, 10, 98, 13, 99, 13, 10, 100, 13)")
        self.click("decode")
        self.assertEqual(self.value("upper"), "a\u240a\nb\u240dc\nd\u240d")
        self.set_box("lower", "")
        self.click("encode")
        self.assertEqual(self.value("lower"), "CHR$(97, 10, 98, 13, 99, 13, 10, 100, 13)")

    def test_every_byte_from_9_to_255_round_trips_in_windows_1252(self):
        data = bytes(range(9, 256))
        self.set_box("lower", notation(data))
        self.click("decode")
        self.assertEqual(self.value("upper"), box_text_1252(data))
        self.set_box("lower", "")
        self.click("encode")
        self.assertEqual(self.value("lower"), notation(data))
        self.click("upper-copy")
        self.assertEqual(self.browser.clipboard(), characters_1252(data))

    def test_copy_button_puts_the_box_text_on_the_clipboard(self):
        self.box("upper").send_keys("ok")
        self.alt("t")
        self.click("lower-copy")
        self.assertEqual(self.browser.clipboard(), "CHR$(111, 107)")
        self.assertEqual(self.status(), "Copied.")

    def test_refusals_name_the_character_or_code_and_change_no_box(self):
        Select(self.box("code-page")).select_by_visible_text("ISO-8859-1")
        self.set_box("lower", "kept")
        self.box("upper").send_keys("ab", Keys.ENTER, "cd€")
        self.click("encode")
        self.assertEqual(self.status(), "Upper box, line 2, column 3: character U+20AC cannot be written in ISO-8859-1")
        self.assertEqual(self.value("lower"), "kept")
        self.screenshot("web-refusal.png")
        Select(self.box("code-page")).select_by_visible_text("Windows-1250")
        self.set_box("lower", "CHR$(97, 129)")
        self.click("decode")
        self.assertEqual(self.status(), "Code 2 of the lower box: byte 129 (0x81) is not valid in Windows-1250")
        self.assertEqual(self.value("upper"), "ab\ncd€")

    def test_code_page_chooser_changes_what_bytes_mean(self):
        rows = [
            ("Windows-1251", "Жж", "CHR$(198, 230)"),
            ("ISO-8859-7", "Ωω", "CHR$(217, 249)"),
            ("UTF-8", "é😀", "CHR$(195, 169, 240, 159, 152, 128)"),
        ]
        for page, text, expected in rows:
            with self.subTest(page):
                self.browser.open(PAGE)
                Select(self.box("code-page")).select_by_visible_text(page)
                self.box("upper").send_keys(text)
                self.click("encode")
                self.assertEqual(self.value("lower"), expected)
                self.set_box("upper", "")
                self.click("decode")
                self.assertEqual(self.value("upper"), text)
        self.set_box("lower", "CHR$(97, 255)")
        self.click("decode")
        self.assertEqual(self.status(), "Code 2 of the lower box: byte 255 (0xFF) is not valid UTF-8")

    # --- nothing changed without a word ---------------------------------------

    def selection(self, name):
        return self.browser.js("const b = document.getElementById(arguments[0]);"
                               "return [document.activeElement.id, b.selectionStart, b.selectionEnd]", name)

    def emulate(self, width, height, scale=1, mobile=False):
        self.d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                               {"width": width, "height": height, "deviceScaleFactor": scale, "mobile": mobile})
        self.addCleanup(self.d.execute_cdp_cmd, "Emulation.clearDeviceMetricsOverride", {})

    def in_view(self, element_id):
        rect = self.browser.js("return document.getElementById(arguments[0]).getBoundingClientRect().toJSON()",
                               element_id)
        height = self.browser.js("return window.innerHeight")
        return rect["height"] > 0 and rect["top"] >= 0 and rect["bottom"] <= height

    def test_lenient_reading_says_what_it_passed_over(self):
        # Each row: what the default notation reads, what it gives, and the
        # place (line:column) of the first thing it passed over.
        rows = [
            ("blank missing after a comma", "CHR$(72,105)", "H", "1:8: "),
            ("lower-case name", "chr$(72, 105)", "\ti", "1:1: "),
            ("another language", "Chr(72) & Chr(105)", "\t", "1:2: "),
            ("entities", "&#72;&#105;", "\t", "1:1: "),
            ("over 255", "CHR$(300)", "\u00ff", "1:6: "),
        ]
        for name, notation_text, text, place in rows:
            with self.subTest(name):
                self.set_box("lower", notation_text)
                self.click("decode")
                self.assertEqual(self.value("upper"), text)
                self.assertTrue(self.status().startswith("Decoded, passing over: " + place), self.status())
                self.assertFalse(self.box("status-details").get_property("hidden"))
        # The notes in full on demand, and "detect" offered where another notation reads the box.
        self.set_box("lower", "CHR$(65) + CHR$(66)")
        self.click("decode")
        self.box("status-details").find_element("css selector", "summary").click()
        full = self.box("status-notes").text.split("\n")
        self.assertEqual(full[0][:6], "1:10: ")
        self.assertGreaterEqual(len(full), 2)
        self.run_command(lambda: self.box("read-detected").click())
        self.assertEqual((self.value("upper"), self.status()), ("AB", "Read as basic."))
        # A held file's notes too, read from the file again.
        self.choose_notation("chr$")
        self.open_file("lower", b"CHR$(72, 105)," * 12000)
        self.assertTrue(self.box("lower").get_property("readOnly"))
        self.click("decode")
        self.assertTrue(self.status().startswith("Decoded, passing over: 1:14: "), self.status())
        # Notation as written says nothing.
        self.box("lower").send_keys(Keys.ESCAPE)
        self.set_box("lower", "CHR$(72, 105)")
        self.click("decode")
        self.assertEqual((self.value("upper"), self.status()), ("Hi", ""))

    def test_bytes_below_9_are_refused_before_anything_is_overwritten(self):
        self.set_box("lower", "kept")
        self.set_box("upper", "ab\ncd\x01e")
        self.click("encode")
        # In glyphmill-cli's words (encode --codepage), the place in the box's.
        self.assertEqual(self.status(), "Upper box, line 2, column 3: character U+0001 becomes byte 1, "
                         "and no notation brings a byte below 9 back (it decodes as 9)")
        self.assertEqual(self.value("lower"), "kept")
        self.assertEqual(self.selection("upper"), ["upper", 5, 6])
        # A file's bytes too: "Text to CHR$" then "CHR$ to Text" would give 9 for 0.
        self.open_file("upper", b"\x00binary\x08")
        self.click("encode")
        self.assertEqual(self.status(), "Upper box, line 1, column 1: character U+0000 becomes byte 0, "
                         "and no notation brings a byte below 9 back (it decodes as 9)")
        self.assertEqual(self.value("lower"), "kept")
        # A notation that reads codes exactly gives them back, so it takes them.
        self.choose_notation("hex")
        self.click("encode")
        self.assertEqual((self.value("lower"), self.status()), ("00 62 69 6e 61 72 79 08", ""))
        self.set_box("upper", "")
        self.click("decode")
        self.click("upper-save")
        self.assertEqual(self.saved("text.txt"), b"\x00binary\x08")

    def test_copy_gives_the_characters_the_box_stands_for(self):
        self.set_box("lower", "CHR$(111, 110, 101, 10, 116, 119, 111, 13, 120, 13, 10, 121)")
        self.click("decode")
        self.click("upper-copy")
        self.assertEqual(self.browser.clipboard(), "one\ntwo\rx\r\ny")
        # A held text too: every byte as its character.
        data = b"x\n\r" * 50000 + b"\x80\r"
        self.open_file("upper", data)
        self.assertTrue(self.box("upper").get_property("readOnly"))
        self.click("upper-copy")
        self.assertEqual(self.browser.clipboard(), data.decode("cp1252"))

    def test_lone_line_feed_is_a_line_break_marked_apart_from_cr_lf(self):
        self.set_box("lower", "CHR$(102, 105, 114, 115, 116, 10, 115, 101, 99, 111, 110, 100, 13, 10, 116)")
        self.click("decode")
        self.assertEqual(self.value("upper"), "first\u240a\nsecond\nt")
        # Shown as three lines, as tall as three typed ones.
        shown = self.browser.js("return document.getElementById('upper').scrollHeight")
        self.set_box("upper", "first\nsecond\nt")
        self.assertEqual(self.browser.js("return document.getElementById('upper').scrollHeight"), shown)
        self.set_box("upper", "first\u240a\nsecond\nt")
        self.set_box("lower", "")
        self.click("encode")
        self.assertEqual(self.value("lower"), "CHR$(102, 105, 114, 115, 116, 10, 115, 101, 99, 111, 110, 100, 13, 10, 116)")
        # Deleting its line break leaves the symbol, still a lone LF.
        self.set_box("upper", "a\u240ab")
        self.click("encode")
        self.assertEqual(self.value("lower"), "CHR$(97, 10, 98)")
        # Pasted line breaks are CR LF, as typed ones.
        self.set_box("upper", "")
        self.d.execute_async_script("navigator.clipboard.writeText('x\\ny').then(arguments[0])")
        self.box("upper").send_keys(Keys.CONTROL, "v")
        self.click("encode")
        self.assertEqual(self.value("lower"), "CHR$(120, 13, 10, 121)")

    def test_a_refusal_stands_next_to_its_button_and_selects_the_character(self):
        for name, width, height, scale in (("phone", 390, 844, 3), ("zoom", 640, 400, 2)):
            with self.subTest(name):
                self.browser.open(PAGE)
                self.emulate(width, height, scale, mobile=name == "phone")
                Select(self.box("code-page")).select_by_visible_text("ISO-8859-1")
                self.set_box("upper", "ab\ncd€")
                self.box("encode").location_once_scrolled_into_view
                self.click("encode")
                self.assertTrue(self.status().startswith("Upper box, line 2, column 3: "), self.status())
                self.assertTrue(self.in_view("status-text"), name)
                self.assertEqual(self.selection("upper"), ["upper", 5, 6])
                self.screenshot(f"web-refusal-{name}.png")
                self.choose_notation("vb")
                self.set_box("lower", "Chr(104) &\nChr(x)")
                self.box("decode").location_once_scrolled_into_view
                self.click("decode")
                self.assertTrue(self.status().startswith("Lower box, line 2, column 5: "), self.status())
                self.assertTrue(self.in_view("status-text"), name)
                self.assertEqual(self.selection("lower"), ["lower", 15, 16])

    def test_an_opened_file_is_read_again_in_another_code_page(self):
        self.open_file("upper", "Café €".encode("utf-8"))
        self.assertEqual(self.value("upper"), "CafÃ© â‚¬")
        self.assertIn("UTF-8", self.status())
        self.run_command(lambda: self.box("read-utf8").click())
        self.assertEqual(Select(self.box("code-page")).first_selected_option.text, "UTF-8")
        self.assertEqual(self.value("upper"), "Café €")
        self.click("encode")
        self.assertEqual(self.value("lower"), "CHR$(67, 97, 102, 195, 169, 32, 226, 130, 172)")
        # Back to Windows-1252 by the chooser: read again, as that code page shows it.
        self.run_command(lambda: Select(self.box("code-page")).select_by_visible_text("Windows-1252"))
        self.assertEqual(self.value("upper"), "CafÃ© â‚¬")
        # Once edited, the box is the user's: another code page leaves it.
        self.box("upper").send_keys(Keys.END, "!")
        Select(self.box("code-page")).select_by_visible_text("ISO-8859-1")
        self.assertEqual(self.value("upper"), "CafÃ© â‚¬!")

    def test_an_office_document_opened_as_notation_is_refused(self):
        self.set_box("lower", "kept")
        for magic in (b"PK\x03\x04", b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1"):
            self.open_file("lower", magic + bytes(range(256)) * 4)
            self.assertIn("glyphmill-cli macros", self.status())
            self.assertIn("error", self.box("status").get_attribute("class"))
            self.assertEqual(self.value("lower"), "kept")
        # As text to encode, the same bytes are bytes like any others.
        self.open_file("upper", b"PK\x03\x04abc")
        self.assertTrue(self.value("upper").startswith("PK"))

    def test_one_undo_step_brings_back_what_a_conversion_replaced(self):
        self.set_box("upper", "kept text")
        self.set_box("lower", "CHR$(72, 105)")
        self.click("decode")
        self.assertEqual(self.value("upper"), "Hi")
        self.box("upper").send_keys(Keys.CONTROL, "z")
        self.assertEqual(self.value("upper"), "kept text")
        self.box("upper").send_keys(Keys.CONTROL, "y")
        self.assertEqual(self.value("upper"), "Hi")
        # A held text comes back whole.
        data = bytes(range(32, 127)) * 2000
        self.open_file("upper", data)
        self.click("decode")
        self.assertEqual(self.value("upper"), "Hi")
        self.box("upper").send_keys(Keys.CONTROL, "z")
        self.assertTrue(self.box("upper").get_property("readOnly"))
        self.click("upper-save")
        self.assertEqual(self.saved("text.txt"), data)

    def drag(self, event, element_id, name="dropped.txt", content="CHR$(79, 75)"):
        """Sends a drag event with one file at the middle of the element; whether the page took it."""
        return self.browser.js(
            "const [type, id, name, content] = arguments;"
            "const target = document.getElementById(id);"
            "const r = target.getBoundingClientRect();"
            "const files = new DataTransfer();"
            "files.items.add(new File([content], name));"
            "const event = new DragEvent(type, {dataTransfer: files, bubbles: true, cancelable: true,"
            "  clientX: (r.left + r.right) / 2, clientY: (r.top + r.bottom) / 2});"
            "target.dispatchEvent(event);"
            "return event.defaultPrevented;", event, element_id, name, content)

    def test_a_file_dropped_anywhere_on_the_page_goes_to_a_box(self):
        # Over the lower box's buttons: the lower box is highlighted and takes it.
        self.assertTrue(self.drag("dragover", "decode"))
        self.assertEqual(self.browser.js("return [...document.querySelectorAll('.drop-target')].map(e => e.id)"),
                         ["lower-area"])
        self.run_command(lambda: self.assertTrue(self.drag("drop", "decode")))
        self.assertEqual(self.value("lower"), "CHR$(79, 75)")
        self.assertEqual(self.browser.js("return document.querySelectorAll('.drop-target').length"), 0)
        # Over the title, beside both: the browser does not open the file in
        # place of the page; the nearer box takes it.
        self.assertTrue(self.drag("dragover", "title"))
        self.run_command(lambda: self.assertTrue(self.drag("drop", "title", content="near the top")))
        self.assertEqual(self.value("upper"), "near the top")

    def test_copy_of_a_text_too_large_refuses_and_offers_save(self):
        data = b"\xc8" * (1800 * 1024)  # "200, " for each: over 8 MiB of notation
        self.open_file("upper", data)
        self.click("encode")
        self.set_box("upper", "")
        self.d.execute_async_script("navigator.clipboard.writeText('before').then(arguments[0])")
        self.click("lower-copy")
        self.assertTrue(self.status().startswith("Too large to copy: "), self.status())
        self.assertIn("error", self.box("status").get_attribute("class"))
        self.assertEqual(self.browser.clipboard(), "before")
        self.click("save-instead")
        self.assertEqual(self.saved("chr.txt"), notation(data).encode())

    def test_screenshots_with_messages_in_view(self):
        # A desktop window, a phone and 200% zoom (a 1280x800 window at scale 2).
        for name, width, height, scale, mobile in (("1280x800", 1280, 800, 1, False),
                                                   ("390x844", 390, 844, 1, True),
                                                   ("zoom-200", 640, 400, 2, False)):
            with self.subTest(name):
                self.browser.open(PAGE)
                self.emulate(width, height, scale, mobile)
                self.set_box("upper", "Hello")
                self.set_box("lower", "CHR$(72,105) + CHR$(33)")
                self.box("decode").location_once_scrolled_into_view
                self.click("decode")
                self.assertTrue(self.status().startswith("Decoded, passing over: 1:8: "), self.status())
                self.assertTrue(self.in_view("status-text"), name)
                self.assertTrue(self.in_view("decode"), name)
                overflow = self.browser.js("return document.documentElement.scrollWidth - window.innerWidth")
                self.assertLessEqual(overflow, 0, name)
                self.screenshot(f"web-{name}.png")

    def test_a_long_command_shows_progress_and_can_be_cancelled(self):
        self.set_box("lower", "kept")
        self.open_file("upper", b"\xc8" * (32 << 20))
        # Cancel is pressed the moment it shows, which is while the command runs.
        self.browser.js(
            "new MutationObserver((changes, observer) => {"
            "  const cancel = document.getElementById('cancel');"
            "  if (cancel) { observer.disconnect(); window.cancelSeen = true; cancel.click(); }"
            "}).observe(document.getElementById('status'), {childList: true, subtree: true});")
        self.click("encode")
        self.assertTrue(self.browser.js("return window.cancelSeen === true"))
        self.assertEqual(self.status(), "Cancelled; both boxes are as they were.")
        self.assertEqual(self.value("lower"), "kept")
        # The next command runs on a fresh converter.
        self.box("upper").send_keys(Keys.ESCAPE)
        self.set_box("upper", "ok")
        self.click("encode")
        self.assertEqual(self.value("lower"), "CHR$(111, 107)")

    def test_a_description_an_icon_and_buttons_a_finger_can_hit(self):
        self.assertTrue(self.browser.js("return document.querySelector('meta[name=description]').content.length > 40"))
        self.assertTrue(self.browser.js("return document.querySelector('link[rel=icon]').href.startsWith('data:image/')"))
        self.assertTrue(self.box("tagline").text)
        self.emulate(390, 844, 1, mobile=True)
        self.d.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 1})
        self.addCleanup(self.d.execute_cdp_cmd, "Emulation.setTouchEmulationEnabled", {"enabled": False})
        self.browser.open(PAGE)
        heights = self.browser.js(
            "return [...document.querySelectorAll('button, select')].filter(b => b.offsetParent)"
            ".map(b => [b.id || b.textContent, b.getBoundingClientRect().height])")
        self.assertTrue(heights)
        for name, height in heights:
            self.assertGreaterEqual(height, 32, name)

    # --- notations ------------------------------------------------------------

    def choose_notation(self, value):
        Select(self.box("notation")).select_by_value(value)

    def test_chosen_notation_writes_and_reads_the_boxes(self):
        # Bytes notations count the text's bytes in the code page (Windows-1252);
        # the others its UTF-16 units or code points, whatever the code page.
        rows = [
            ("js", "ab\n", "String.fromCharCode(97, 98, 13, 10)"),
            ("vb", "hé\u240a\n", "Chr(104) & Chr(233) & Chr(10)"),
            ("vb utf16", "a€", "ChrW(97) & ChrW(8364)"),
            ("python codepoints", "é😀", "chr(233) + chr(128512)"),
            ("html", "<😀", "&#60;&#128512;"),
            ("hex", "Hi€", "48 69 80"),
            ("sql", "\u240d!", "CHAR(13) + CHAR(33)"),
        ]
        for value, text, expected in rows:
            with self.subTest(value):
                self.browser.open(PAGE)
                self.choose_notation(value)
                self.set_box("upper", text)
                self.click("encode")
                self.assertEqual((self.value("lower"), self.status()), (expected, ""))
                self.set_box("upper", "")
                self.click("decode")
                self.assertEqual((self.value("upper"), self.status()), (text, ""))

    def test_detect_reads_the_notation_it_finds_and_names_it(self):
        self.choose_notation("detect")
        rows = [
            ("Chr(104) & Chr(105)", "hi", "Read as vb."),
            ("String.fromCharCode(0x30 + 56, 0x69)", "hi", "Read as js."),
            ("CHR$(72, 105)", "Hi", "Read as chr$."),
            # What the default reads passing over nothing, as the default reads it.
            ("CHR$(72, 105", "Hi", "Read as chr$."),
            ("", "", "Read as chr$."),
            ("CHR$(65) + CHR$(66)", "AB", "Read as basic."),
        ]
        for notation_text, text, said in rows:
            with self.subTest(notation_text):
                self.set_box("lower", notation_text)
                self.alt("c")
                self.assertEqual((self.value("upper"), self.status()), (text, said))
        self.set_box("lower", "/etc/passwd")
        self.click("decode")
        self.assertTrue(self.status().startswith("Lower box, line 1, column 1: "), self.status())
        self.assertEqual(self.value("upper"), "AB")
        # Encoding with detect writes the core's own notation.
        self.click("encode")
        self.assertEqual(self.value("lower"), "CHR$(65, 66)")
        self.assertEqual(self.status(), 'Wrote chr$: "detect" chooses only what decoding reads.')

    def test_a_notation_of_characters_takes_what_the_code_page_cannot_hold(self):
        Select(self.box("code-page")).select_by_visible_text("ISO-8859-1")
        self.set_box("upper", "€")
        self.choose_notation("vb")
        self.click("encode")
        self.assertEqual(self.status(), "Upper box, line 1, column 1: character U+20AC cannot be written in ISO-8859-1")
        self.assertEqual(self.value("lower"), "")
        self.choose_notation("vb utf16")
        self.click("encode")
        self.assertEqual((self.value("lower"), self.status()), ("ChrW(8364)", ""))

    def test_a_refused_notation_says_where_and_changes_no_box(self):
        self.set_box("upper", "kept")
        self.choose_notation("vb")
        self.set_box("lower", "Chr(104) &\nChr(x)")
        self.click("decode")
        # The place, then the core's reason as it gives it, nothing of the page's between.
        self.assertRegex(self.status(), r"^Lower box, line 2, column 5: (?!vb reader)")
        self.assertNotRegex(self.status(), r"\bbyte \d")
        self.assertEqual(self.value("upper"), "kept")
        self.choose_notation("js")
        self.set_box("lower", "String.fromCharCode(0xD800)")
        self.click("decode")
        self.assertRegex(self.status(), r"^Lower box, line 1, column \d+: (?!js reader)")
        self.assertEqual(self.value("upper"), "kept")

    def test_labels_follow_the_notation_and_width_and_literals_shape_it(self):
        self.choose_notation("js")
        labels = [self.box(i).text for i in ("encode", "decode", "lower-label")]
        self.assertEqual(labels, ["Text to JS", "JS to Text", "JS notation"])
        # glyphmill-cli encode --notation vb --literals --width 20 writes these
        # lines, ended by a lone LF each, which the box marks.
        self.choose_notation("vb")
        self.set_box("upper", "Hello, world!\nabc")
        self.box("width").clear()
        self.box("width").send_keys("20")
        self.box("literals").click()
        self.click("encode")
        self.assertEqual(self.value("lower"), 's = "Hello, wor" & _\u240a\n    "ld!" & _\u240a\n    Chr(13) & _\u240a\n'
                                              '    Chr(10) & _\u240a\n    "abc"')
        self.set_box("upper", "")
        self.click("decode")
        self.assertEqual(self.value("upper"), "Hello, world!\nabc")
        # A notation without literals says so, and leaves the lower box.
        self.choose_notation("chr$")
        self.click("encode")
        self.assertRegex(self.status(), r"^--(width|literals): chr\$ ")
        self.assertIn("error", self.box("status").get_attribute("class"))
        self.assertTrue(self.value("lower").startswith('s = "Hello'))

    def test_keyboard_reaches_and_changes_the_notation(self):
        self.box("upper").send_keys("A")
        ActionChains(self.d).send_keys(Keys.TAB, Keys.TAB).perform()
        self.assertEqual(self.browser.js("return document.activeElement.id"), "notation")
        self.assertEqual(self.box("notation").accessible_name, "Notation")
        self.assertEqual(self.box("notation-hint").text, '"ab" is CHR$(97, 98)')
        ActionChains(self.d).send_keys(Keys.DOWN).perform()
        self.assertEqual(self.box("notation").get_property("value"), "basic")
        self.assertEqual(self.box("notation-hint").text, '"ab" is CHR$(97) + CHR$(98)')
        self.alt("t")
        self.assertEqual(self.value("lower"), "CHR$(65)")
        ActionChains(self.d).send_keys(Keys.DOWN).perform()
        self.alt("t")
        self.assertEqual(self.value("lower"), "Chr(65)")

    def test_a_held_file_goes_from_its_code_page_to_a_notation_of_characters(self):
        # Bytes of Windows-1251, too many to show whole: js reads them as the
        # characters they are in that code page (0xC6 is U+0416).
        Select(self.box("code-page")).select_by_visible_text("Windows-1251")
        self.choose_notation("js")
        count = 150 * 1024
        self.open_file("upper", b"\xc6" * count + b"\r\n")
        self.assertTrue(self.box("upper").get_property("readOnly"))
        self.click("encode")
        # At most 4096 codes to a call, as JavaScript engines take arguments.
        codes = ["1046"] * count + ["13", "10"]
        expected = " + ".join("String.fromCharCode(" + ", ".join(codes[i:i + 4096]) + ")"
                              for i in range(0, len(codes), 4096))
        self.click("lower-save")
        self.assertEqual(self.saved("chr.txt"), expected.encode())
        # And back: a decoded text too large to show is held as text, and
        # saved in the code page.
        self.box("upper").send_keys(Keys.ESCAPE)
        self.click("decode")
        self.assertTrue(self.box("upper").get_property("readOnly"))
        self.assertEqual(self.value("upper")[:3], "ЖЖЖ")
        self.click("upper-save")
        self.assertEqual(self.saved("text.txt"), b"\xc6" * count + b"\r\n")

    # --- files ----------------------------------------------------------------

    def test_opened_and_dropped_files_fill_a_box(self):
        self.open_file("upper", b"Hi\r\n\x80")
        self.assertEqual(self.value("upper"), "Hi\n€")
        self.click("encode")
        self.assertEqual(self.value("lower"), "CHR$(72, 105, 13, 10, 128)")
        self.run_command(lambda: self.browser.js(
            "const box = document.getElementById('lower');"
            "const files = new DataTransfer();"
            "files.items.add(new File(['CHR$(79, 75)'], 'dropped.txt'));"
            "box.dispatchEvent(new DragEvent('drop', {dataTransfer: files, bubbles: true, cancelable: true}));"))
        self.assertEqual(self.value("lower"), "CHR$(79, 75)")
        self.click("decode")
        self.assertEqual(self.value("upper"), "OK")

    def test_save_writes_the_box_bytes(self):
        self.box("upper").send_keys("é", Keys.ENTER, "x")
        self.click("upper-save")
        self.assertEqual(self.saved("text.txt"), b"\xe9\r\nx")
        self.click("encode")
        self.click("lower-save")
        self.assertEqual(self.saved("chr.txt"), b"CHR$(233, 13, 10, 120)")

    def test_a_large_text_is_held_whole_and_shown_in_part(self):
        rng = random.Random(7)
        data = bytes(rng.randrange(9, 256) for _ in range(3 * 1024 * 512))  # Copy takes its notation
        self.open_file("upper", data)
        self.assertTrue(self.box("upper").get_property("readOnly"))
        self.assertLess(len(self.value("upper")), 70000)
        self.click("encode")
        self.assertIn(f"{len(notation(data)):,} bytes", self.box("lower-note").text)
        self.screenshot("web-large.png")
        self.click("lower-save")
        self.assertEqual(self.saved("chr.txt"), notation(data).encode())
        self.click("lower-copy")
        self.assertEqual(self.browser.clipboard(), notation(data))
        self.box("upper").send_keys(Keys.ESCAPE)
        self.assertEqual(self.value("upper"), "")
        self.click("decode")
        self.click("upper-save")
        self.assertEqual(self.saved("text.txt"), data)

    def test_a_large_paste_is_held_with_the_box_text_around_it(self):
        pasted = "é€\n" * 100000
        self.d.execute_async_script("navigator.clipboard.writeText(arguments[0]).then(arguments[1])", pasted)
        self.box("upper").send_keys("<>", Keys.LEFT)
        self.box("upper").send_keys(Keys.CONTROL, "v")
        self.browser.wait_for("document.getElementById('upper').readOnly")
        self.click("encode")
        expected = notation(("<" + pasted + ">").replace("\n", "\r\n").encode("cp1252"))
        self.assertIn(f"{len(expected):,} bytes", self.box("lower-note").text)
        self.click("lower-save")
        self.assertEqual(self.saved("chr.txt"), expected.encode())
        self.click("upper-save")
        self.assertEqual(self.saved("text.txt"), ("<" + pasted + ">").replace("\n", "\r\n").encode("cp1252"))

    # --- looks ----------------------------------------------------------------

    def test_readable_at_200_percent_zoom(self):
        # A 1000-pixel window at 200% lays the page out in 500 CSS pixels.
        self.d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                               {"width": 500, "height": 700, "deviceScaleFactor": 2, "mobile": False})
        self.addCleanup(self.d.execute_cdp_cmd, "Emulation.clearDeviceMetricsOverride", {})
        self.box("upper").send_keys("Zoomed")
        self.alt("t")
        overflow = self.browser.js("return document.documentElement.scrollWidth - window.innerWidth")
        self.assertLessEqual(overflow, 0)
        for control in ("encode", "decode", "info", "code-page", "notation", "notation-hint", "upper", "lower",
                        "upper-copy", "lower-save"):
            rect = self.browser.js("return document.getElementById(arguments[0]).getBoundingClientRect().toJSON()",
                                   control)
            self.assertGreaterEqual(rect["left"], 0, control)
            self.assertLessEqual(rect["right"], 500, control)
        self.screenshot("web-zoom-200.png")

    def test_works_from_a_static_server_too(self):
        handler = functools.partial(QuietHandler, directory=os.path.dirname(PAGE))
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        self.addCleanup(server.server_close)
        self.addCleanup(server.shutdown)
        self.d.get(f"http://127.0.0.1:{server.server_port}/{os.path.basename(PAGE)}")
        self.browser.wait_for("document.body.dataset.ready === 'true'")
        self.box("upper").send_keys("web")
        self.alt("t")
        self.assertEqual(self.value("lower"), "CHR$(119, 101, 98)")

    def test_screenshot_of_the_page_in_use(self):
        self.box("upper").send_keys("Hello, world!", Keys.ENTER, "Euro: €")
        self.alt("t")
        self.screenshot("web-page.png")
        self.assertEqual(self.value("lower"),
                         "CHR$(72, 101, 108, 108, 111, 44, 32, 119, 111, 114, 108, 100, 33, 13, 10, "
                         "69, 117, 114, 111, 58, 32, 128)")


if __name__ == "__main__":
    PAGE = sys.argv[1]
    SHOTS = sys.argv[2] if len(sys.argv) > 2 else None
    if SHOTS:
        os.makedirs(SHOTS, exist_ok=True)
    result = unittest.main(argv=[sys.argv[0], "-v"], exit=False).result
    failed = len(result.failures) + len(result.errors)
    print(f"page: {result.testsRun - failed} passed, {failed} failed")
    sys.exit(0 if result.wasSuccessful() else 1)
