"""What the end-to-end tests share: a temporary home with the user's
folders, the real application under WebKitWebDriver, and small helpers to
find and operate page elements, the native file chooser and the trash."""

import base64
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from webdriver import Driver, WebDriverError, environment_for, start_app  # noqa: E402

APP = os.path.abspath(os.environ.get("LARKHOLD_APP", "build/src/shell/larkhold"))
HERE = os.path.dirname(os.path.abspath(__file__))
CHOOSER = os.path.join(HERE, "chooser.py")
# pyatspi lives in the system interpreter's packages.
SYSTEM_PYTHON = "/usr/bin/python3"

# The data folder's name under $XDG_DATA_HOME.
DATA_FOLDER = "com.fernwood.larkhold"
# The scan options the Home page starts with.
DEFAULT_SCAN_OPTS = {"skip_system": True, "skip_hidden": True, "skip_temp": True, "extra_exclude": []}

# WebDriver key codes (the protocol's table of special keys).
KEY = {
    "Delete": "\ue017",
    "Escape": "\ue00c",
    "Enter": "\ue007",
    "Control": "\ue009",
    "Shift": "\ue008",
    "Meta": "\ue03d",
    "Backspace": "\ue003",
    "Tab": "\ue004",
    "ArrowRight": "\ue014",
}


def write_file(path, data=b""):
    """Creates `path` (and its folders) holding `data` (bytes or text)."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data.encode() if isinstance(data, str) else data)
    return path


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def set_mtime(path, seconds):
    os.utime(path, (seconds, seconds))


def record_url_handlers(home, schemes_by_handler):
    """Makes the desktop open the URLs of the given schemes with recording
    stand-ins, one per handler name ({"files": ("trash",)}), so "open with
    the system" is observable without a desktop session. Answers each
    handler's log of the URLs it was given, by name."""
    apps = os.path.join(home, ".local/share/applications")
    os.makedirs(apps, exist_ok=True)
    logs, defaults = {}, []
    for name, schemes in schemes_by_handler.items():
        log = os.path.join(home, f"opened-by-{name}.txt")
        script = os.path.join(home, f"record-{name}")
        with open(script, "w") as f:
            f.write(f'#!/bin/sh\necho "$1" >> "{log}"\n')
        os.chmod(script, 0o755)
        entry = f"larkhold-test-{name}.desktop"
        with open(os.path.join(apps, entry), "w") as f:
            mime = "".join(f"x-scheme-handler/{s};" for s in schemes)
            f.write(f"[Desktop Entry]\nType=Application\nName={name}\nExec={script} %u\nMimeType={mime}\n")
        defaults += [f"x-scheme-handler/{s}={entry}\n" for s in schemes]
        logs[name] = log
    config = os.path.join(home, ".config")
    os.makedirs(config, exist_ok=True)
    with open(os.path.join(config, "mimeapps.list"), "w") as f:
        f.write("[Default Applications]\n" + "".join(defaults))
    return logs


def write_user_dirs(home):
    """The desktop's record of the user's folders, as a session has it."""
    config = os.path.join(home, ".config")
    os.makedirs(config, exist_ok=True)
    with open(os.path.join(config, "user-dirs.dirs"), "w") as f:
        f.write('XDG_DOWNLOAD_DIR="$HOME/Downloads"\n')


class AppTestCase(unittest.TestCase):
    """One application per test class, in a home of its own."""

    # The executable under test (a class may set another, e.g. an installed copy).
    app_path = APP

    @classmethod
    def setUpClass(cls):
        cls.home = tempfile.mkdtemp(prefix="larkhold-e2e-")
        for folder in ("Desktop", "Documents", "Downloads", "Pictures"):
            os.makedirs(os.path.join(cls.home, folder), exist_ok=True)
        cls.data_home = os.path.join(cls.home, ".local/share")
        cls.prepare_home()
        cls.driver = Driver(environment_for(cls.home))
        cls.app = start_app(cls.driver, cls.app_path)
        cls.wait_for_page(cls.app)

    @classmethod
    def prepare_home(cls):
        """Runs before the application starts, with the home made."""

    @classmethod
    def tearDownClass(cls):
        cls.app.close()
        cls.driver.close()
        shutil.rmtree(cls.home, ignore_errors=True)

    @staticmethod
    def wait_for_page(app):
        app.wait_for("return document.readyState === 'complete' && !!document.querySelector('#root > *')", 30)

    def restart(self):
        type(self).app.close()
        type(self).app = start_app(self.driver, self.app_path)
        self.wait_for_page(self.app)

    # Navigation
    def go_to(self, route):
        """Switches the page to a route ("/dashboard") the way a link does."""
        self.app.execute("location.hash = arguments[0];", "#" + route)
        self.app.wait_for("return location.hash === arguments[0];", 10, "#" + route)

    # Elements
    def find_text(self, text, selector="button, [role='button'], a, [role='tab'], [role='menuitem'], li",
                  timeout=20, exact=True):
        """The first showing element matching `selector` whose text is `text`."""
        script = (
            "const [sel, want, exact] = arguments;"
            "for (const el of document.querySelectorAll(sel)) {"
            "  const t = (el.innerText || el.textContent || '').trim();"
            "  if ((exact ? t === want : t.includes(want)) && el.getClientRects().length) return el;"
            "}"
            "return null;"
        )
        return self.app.wait_for(script, timeout, selector, text, exact)

    def click_text(self, text, **kw):
        element = self.find_text(text, **kw)
        self.app.click(next(iter(element.values())))

    def page_text(self):
        return self.app.execute("return document.body.innerText;")

    def main_text(self):
        """The text of the page's own part, without the frame around it."""
        return self.app.execute("return document.querySelector('main').innerText;")

    def wait_for_text(self, text, timeout=20):
        return self.app.wait_for("return document.body.innerText.includes(arguments[0]);", timeout, text)

    def press(self, *keys):
        """Presses keys on whatever has the focus; modifiers first, released last."""
        down = [{"type": "keyDown", "value": KEY.get(k, k)} for k in keys]
        up = [{"type": "keyUp", "value": KEY.get(k, k)} for k in reversed(keys)]
        self.app.perform_keys(down + up)

    def screenshot(self, path):
        with open(path, "wb") as f:
            f.write(base64.b64decode(self.app.screenshot()))

    # Native dialogs
    def answer_chooser(self, path, replace=False):
        """Answers the open GTK file chooser (folder or Save) with `path`."""
        args = [SYSTEM_PYTHON, CHOOSER] + (["--replace"] if replace else []) + [path]
        subprocess.run(args, check=True, timeout=90)

    def cancel_chooser(self):
        subprocess.run([SYSTEM_PYTHON, CHOOSER, "--cancel"], check=True, timeout=90)

    def wait_for_chooser(self):
        """Returns once a file chooser shows."""
        subprocess.run([SYSTEM_PYTHON, CHOOSER, "--wait"], check=True, timeout=90)

    def no_chooser_within(self, seconds):
        """True when no file chooser shows during `seconds`."""
        return subprocess.run([SYSTEM_PYTHON, CHOOSER, "--none", str(seconds)], timeout=90 + seconds).returncode == 0

    # Journeys
    def pick_folder_on_home(self, folder):
        """Home's "Pick Folder", answered in the real chooser with `folder`:
        the scan starts."""
        self.go_to("/")
        self.click_text("Pick Folder")
        try:
            self.answer_chooser(folder)
        except subprocess.CalledProcessError:
            # The accessibility client can die on a very busy machine; the
            # dialog is still open then, and a second try answers it.
            self.answer_chooser(folder)

    def scan_from_home(self, folder):
        """Scans `folder` as a user does: Home's "Pick Folder", the real
        chooser, then the Dashboard the scan leads to."""
        self.pick_folder_on_home(folder)
        self.app.wait_for("return location.hash === '#/dashboard';", 60)

    # Files
    def trashed_names(self):
        """Names in the trash of the test's home."""
        folder = os.path.join(self.data_home, "Trash", "files")
        return sorted(os.listdir(folder)) if os.path.isdir(folder) else []

    def data_file(self, name):
        """A file in the application's data folder."""
        return os.path.join(self.data_home, DATA_FOLDER, name)

    def undo_log(self):
        path = self.data_file("undo.jsonl")
        if not os.path.exists(path):
            return ""
        with open(path, encoding="utf-8") as f:
            return f.read()


def wait_until(fn, timeout=20, what="a condition"):
    deadline = time.monotonic() + timeout
    while True:
        value = fn()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(0.1)


__all__ = ["APP", "AppTestCase", "DATA_FOLDER", "DEFAULT_SCAN_OPTS", "Driver", "KEY", "WebDriverError", "read_bytes",
           "record_url_handlers", "set_mtime", "start_app", "wait_until", "write_file", "write_user_dirs"]
