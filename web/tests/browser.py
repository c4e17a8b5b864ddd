"""Headless Chromium driven by Selenium, for the page's tests and benchmark.

Chromium is found on PATH (or in GLYPHMILL_CHROMIUM), ChromeDriver likewise
(GLYPHMILL_CHROMEDRIVER); nothing is downloaded. Every wait is for a
condition in the page, never for a fixed time.
"""
import os
import shutil
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.support.ui import WebDriverWait

# Long enough for a loaded two-core machine; a wait ends as soon as its condition holds.
TIMEOUT = 120

# Without the background-networking flags Chromium keeps trying to reach
# hosts, which a machine without network refuses.
FLAGS = [
    "--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--disable-default-apps", "--mute-audio",
]


def find_program(setting, *names):
    for candidate in [os.environ.get(setting)] + [shutil.which(n) for n in names]:
        if candidate:
            return candidate
    raise RuntimeError(f"no {names[0]} found: install it, or name it in {setting}")


class Browser:
    def __init__(self, width=1000, height=700):
        self.profile = tempfile.mkdtemp(prefix="glyphmill-chromium-")
        self.downloads = tempfile.mkdtemp(prefix="glyphmill-downloads-")
        options = Options()
        options.binary_location = find_program("GLYPHMILL_CHROMIUM", "chromium", "chromium-browser")
        for flag in FLAGS + [f"--user-data-dir={self.profile}", f"--window-size={width},{height}"]:
            options.add_argument(flag)
        if os.geteuid() == 0:
            # Chromium refuses to start as root with its sandbox on.
            options.add_argument("--no-sandbox")
        options.add_experimental_option("prefs", {"download.default_directory": self.downloads,
                                                  "download.prompt_for_download": False})
        service = Service(find_program("GLYPHMILL_CHROMEDRIVER", "chromedriver"))
        self.driver = webdriver.Chrome(service=service, options=options)
        self.driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                                    {"behavior": "allow", "downloadPath": self.downloads})
        self.driver.execute_cdp_cmd("Browser.grantPermissions",
                                    {"permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})

    def open(self, page_path):
        self.driver.get("file://" + os.path.abspath(page_path))
        self.wait_for("document.body.dataset.ready === 'true'")

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def wait_for(self, condition, *args):
        """Waits until the JavaScript expression `condition` is true."""
        WebDriverWait(self.driver, TIMEOUT).until(lambda d: d.execute_script(f"return {condition}", *args))

    def finished(self):
        return int(self.js("return Number(document.body.dataset.finished || 0)"))

    def wait_finished(self, before):
        """Waits until the command started after `before` commands has ended."""
        self.wait_for("Number(document.body.dataset.finished || 0) > arguments[0]", before)

    def clipboard(self):
        return self.driver.execute_async_script(
            "const done = arguments[0];"
            "navigator.clipboard.readText().then(done, (e) => done('clipboard: ' + e));")

    def close(self):
        self.driver.quit()
        shutil.rmtree(self.profile, ignore_errors=True)
        shutil.rmtree(self.downloads, ignore_errors=True)
